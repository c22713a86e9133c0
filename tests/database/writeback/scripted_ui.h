// A lorvan_ui that answers questions from a script and records everything shown.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "database/ui_port.h"

namespace lorvan::testing {

class scripted_ui : public lorvan_ui {
 public:
  explicit scripted_ui(std::deque<bool> answers = {}) : answers_(std::move(answers)) {}

  // Warnings of an import (a From that names no file, or another file) are kept apart.
  void show_message(const std::string& text) override {
    (text.starts_with("Warning: ") ? warnings : messages).push_back(text);
  }
  std::vector<std::string> warnings;
  bool ask_yes_no(const std::string& title, const std::string& question) override {
    return answer("yes/no " + title + ": " + question);
  }
  bool ask_yes_no_default_no(const std::string& title, const std::string& question) override {
    return answer("yes/NO " + title + ": " + question);
  }
  bool ask_ok_cancel(const std::string& title, const std::string& question) override {
    return answer("ok/cancel " + title + ": " + question);
  }
  void set_caption(const std::string& text) override { captions.push_back(text); }

  std::vector<std::string> questions, messages, captions;

 private:
  bool answer(std::string question) {
    questions.push_back(std::move(question));
    if (answers_.empty()) {
      ADD_FAILURE() << "unexpected question: " << questions.back();
      return false;
    }
    bool a = answers_.front();
    answers_.pop_front();
    return a;
  }
  std::deque<bool> answers_;
};

}  // namespace lorvan::testing
