// Small helpers for the reader tests: a scratch folder, files written into it, and a user
// interface that records what the readers show and log.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "converter/model.h"
#include "converter/run.h"

namespace tessmark_test {

class recording_ui : public tessmark::run_ui {
 public:
  void show_message(const std::string& text) override { messages.push_back(text); }
  void set_caption(const std::string& text) override { captions.push_back(text); }
  void set_busy(bool busy) override { busy_changes.push_back(busy); }
  void log_cleared() override { ++clears; }
  void log_added(const std::string&) override {}

  std::vector<std::string> messages;
  std::vector<std::string> captions;
  std::vector<bool> busy_changes;
  int clears = 0;
};

// A fresh folder per test, removed afterwards.
class scratch_test : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "_" + info->name();
    for (char& c : name) {
      if (c == '/') c = '_';
    }
    dir_ = std::filesystem::temp_directory_path() / ("tessmark_test_" + name);
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // Writes `content` byte for byte and returns the file's path.
  std::string write(const std::string& name, const std::string& content) {
    std::filesystem::path path = dir_ / name;
    std::ofstream(path, std::ios::binary) << content;
    return path.string();
  }

  std::string read(const std::string& name) const {
    std::ifstream in(dir_ / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  using reader = void (*)(tessmark::tessmark_state&, tessmark::conversion_log&, const std::string&);

  // Reads `path` and checks how it ends: a fatal stop shown and logged with exactly
  // `message`, or a run failure whose text is the path followed by `message`.
  void expect_reader_error(reader read, const std::string& path, bool fatal,
                           const std::string& message) {
    if (fatal) {
      EXPECT_THROW(read(*state_, log_, path), tessmark::fatal_stop);
      EXPECT_EQ(ui_.messages, std::vector<std::string>{message});
      EXPECT_EQ(log_.lines(), std::vector<std::string>{"\t" + message});
    } else {
      try {
        read(*state_, log_, path);
        FAIL() << "no failure";
      } catch (const tessmark::run_failure& failure) {
        EXPECT_EQ(failure.what(), path + message);
      }
      EXPECT_TRUE(ui_.messages.empty());
    }
  }

  std::filesystem::path dir_;
  recording_ui ui_;
  tessmark::conversion_log log_{ui_};
  std::unique_ptr<tessmark::tessmark_state> state_ = std::make_unique<tessmark::tessmark_state>();
};

// What a test expects of one declared entry.
struct expected_node {
  int id;
  int parent;
  std::string relation;
  std::string text;
  bool multinuc;
};

// Every declared entry of the table, in id order.
inline std::vector<expected_node> declared_nodes(const tessmark::tessmark_state& state) {
  std::vector<expected_node> out;
  for (int id = 1; id <= tessmark::max_nodes; ++id) {
    const tessmark::node_vector& n = state.nodes[id];
    if (n.declared) out.push_back({id, n.parent, n.relation, n.text, n.multinuc});
  }
  return out;
}

inline bool operator==(const expected_node& a, const expected_node& b) {
  return a.id == b.id && a.parent == b.parent && a.relation == b.relation && a.text == b.text &&
         a.multinuc == b.multinuc;
}

inline void PrintTo(const expected_node& n, std::ostream* os) {
  *os << "{" << n.id << ", " << n.parent << ", \"" << n.relation << "\", \"" << n.text << "\", "
      << (n.multinuc ? "multinuc" : "-") << "}";
}

}  // namespace tessmark_test
