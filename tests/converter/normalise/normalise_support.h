// Small helpers shared by the normaliser tests: a user interface that records, node tables
// from short lists, and one-line descriptions of tables and trees to compare.
#pragma once

#include <string>
#include <vector>

#include "converter/model.h"
#include "converter/run.h"

namespace tessmark::testing {

// Keeps what the normaliser shows in message boxes.
class recording_ui : public run_ui {
 public:
  std::vector<std::string> messages;
  void show_message(const std::string& text) override { messages.push_back(text); }
  void set_caption(const std::string&) override {}
  void set_busy(bool) override {}
  void log_cleared() override {}
  void log_added(const std::string&) override {}
};

// One entry as a reader would declare it.
struct node_entry {
  int id;
  int parent;
  std::string relation;
  bool multinuc = false;
  std::string text = {};
};

// Declares the nodes in the current table, counting them as a reader does.
void declare_nodes(tessmark_state& state, const std::vector<node_entry>& nodes);

// A fresh state holding the same input table, list and settings as `state`.
std::unique_ptr<tessmark_state> copy_input(const tessmark_state& state);

// Declared node entries, used tree entries, counters: all a normaliser writes.
std::string describe_table(const tessmark_state& state);

// The tree in one line: a leaf is its id, an internal node
// "(relation nuclearity first-last left right)"; each child is followed by its status.
std::string describe_tree(const node_tree* node);

}  // namespace tessmark::testing
