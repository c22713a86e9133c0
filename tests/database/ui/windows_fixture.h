// A real database file in a temporary folder, relation record files beside it, and the
// program started over them with scripted answers in place of message boxes and dialogs.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <array>
#include <deque>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/relation_record.h"
#include "database/import.h"
#include "database/ui/message_boxes.h"
#include "database/ui/start.h"

namespace lorvan::ui::testing {

namespace fs = std::filesystem;

// Records every message and question; answers questions from a queue (No / Cancel when it
// runs dry, so a forgotten answer never writes anything).
class scripted_ui : public lorvan_ui {
 public:
  // Warnings of an import (a From that names no file, or another file) are kept apart.
  void show_message(const std::string& text) override {
    (text.starts_with("Warning: ") ? warnings : messages).push_back(text);
  }
  std::vector<std::string> warnings;
  bool ask_yes_no(const std::string& title, const std::string& question) override {
    return answer(title, question);
  }
  bool ask_ok_cancel(const std::string& title, const std::string& question) override {
    return answer(title, question);
  }
  bool ask_yes_no_default_no(const std::string& title, const std::string& question) override {
    return answer("(No) " + title, question);
  }
  void set_caption(const std::string& text) override { captions.push_back(text); }

  std::deque<bool> answers;
  std::vector<std::string> messages, questions, captions;

 private:
  bool answer(const std::string& title, const std::string& question) {
    questions.push_back(title + ": " + question);
    if (answers.empty()) return false;
    const bool a = answers.front();
    answers.pop_front();
    return a;
  }
};

// Gives `answer` for a file to write and `table_answer` for a table to read; counts both.
class scripted_chooser : public file_chooser {
 public:
  std::optional<std::string> choose_save_file() override {
    ++asked;
    return answer;
  }
  std::optional<std::string> choose_table_file() override {
    ++asked;
    return table_answer;
  }
  std::optional<std::string> answer, table_answer;
  int asked = 0;
};

// One relation record line's fields; the defaults make a plain unmarked relation.
struct record_line {
  std::string relation = "Elaboration", order = "NS", span1 = "first span", span2 = "second span";
  int l1 = 1, h1 = 1, l2 = 2, h2 = 2;
  std::string marker1, marker2, comments;
};

inline std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

class windows_test : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = fs::temp_directory_path() /
           ("lorvan_windows_" + std::string(info->test_suite_name()) + "_" + info->name() + "_" +
            std::to_string(QCoreApplication::applicationPid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    previous_dir_ = QDir::currentPath();
  }
  void TearDown() override {
    if (program_ && program_->main_form) {
      ui_.answers.clear();  // close without writing anything
      program_->main_form->hide();
    }
    program_.reset();
    QDir::setCurrent(previous_dir_);
    fs::remove_all(dir_);
  }

  // Writes a relation record file whose From fields name the file itself.
  fs::path write_records(const std::string& name, const std::vector<record_line>& lines) {
    const fs::path path = dir_ / name;
    std::ofstream out(path, std::ios::binary);
    for (const record_line& l : lines) {
      out << record_format::format_record(
          {l.relation, "False", "False", "---", l.order, l.span1, std::to_string(l.l1),
           std::to_string(l.h1), l.span2, std::to_string(l.l2), std::to_string(l.h2), path.string(),
           "0", l.marker1, "", l.marker2, "", l.comments});
    }
    return path;
  }

  // Puts the files into the database before the program starts, through the core.
  void fill(const std::vector<fs::path>& files) {
    lorvan_state state;
    state.table = std::make_unique<relation_table>(db());
    for (const fs::path& f : files) ImportRecordFile(state, ui_, f);
    ui_.messages.clear();
  }

  TMainForm& start() {
    program_ = start_lorvan(db(), &ui_, &chooser_);
    program_->main_form->show();
    return *program_->main_form;
  }

  fs::path db() const { return dir_ / "Lorvan.db"; }
  relation_table& table() { return *program_->state.table; }
  lorvan_state& state() { return program_->state; }

  template <class T>
  T* control(const char* name) {
    T* widget = program_->main_form->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(widget, nullptr) << name;
    return widget;
  }
  QString shown(const char* name) {
    if (auto* edit = program_->main_form->findChild<QLineEdit*>(QString::fromLatin1(name)))
      return edit->text();
    if (auto* memo = program_->main_form->findChild<QPlainTextEdit*>(QString::fromLatin1(name)))
      return memo->toPlainText();
    if (auto* box = program_->main_form->findChild<QComboBox*>(QString::fromLatin1(name)))
      return box->currentText();
    ADD_FAILURE() << "no control " << name;
    return {};
  }

  fs::path dir_;
  QString previous_dir_;
  scripted_ui ui_;
  scripted_chooser chooser_;
  std::unique_ptr<lorvan_program> program_;
};

}  // namespace lorvan::ui::testing
