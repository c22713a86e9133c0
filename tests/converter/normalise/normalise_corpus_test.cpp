// Every RS3 annotation of the shared corpora, read and normalised: the fast passes against the
// literal ones, and the tree against the relations the annotation holds.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>

#include "converter/normalise/normalise.h"
#include "converter/nuclearity.h"
#include "converter/readers/readers.h"
#include "literal_normalise.h"
#include "normalise_support.h"

namespace tessmark::testing {
namespace {

namespace fs = std::filesystem;

// Relations of the table as read once made binary: one per satellite, and one fewer than the
// members of each multinuclear group.
int binarised_relations(const tessmark_state& state) {
  int relations = 0;
  std::map<int, int> members;
  for (int id = 1; id <= max_nodes; ++id) {
    const node_vector& node = state.nodes[id];
    if (!node.declared || node.parent < 1 || node.parent > max_nodes || node.relation == "span") {
      continue;
    }
    const node_vector& parent = state.nodes[node.parent];
    if (parent.declared && parent.multinuc && is_multinuclear(state, node.relation)) {
      ++members[node.parent];
    } else {
      ++relations;
    }
  }
  for (const auto& [group, count] : members) relations += count - 1;
  return relations;
}

int internal_nodes(const node_tree* root) {
  int count = 0;
  std::vector<const node_tree*> pending{root};
  while (!pending.empty()) {
    const node_tree* t = pending.back();
    pending.pop_back();
    if (t == nullptr || !t->left) continue;
    ++count;
    pending.push_back(t->left.get());
    pending.push_back(t->right.get());
  }
  return count;
}

std::vector<fs::path> corpus_rs3_files() {
  std::vector<fs::path> files;
  for (const char* folder : {"gum-rs3", "pcc-rs3", "misc-rs3", "gum-rs4"}) {
    const fs::path dir = fs::path(CORPUS_DIR) / folder;
    if (!fs::exists(dir)) return {};
    for (const auto& entry : fs::directory_iterator(dir)) files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

// The relation records, the exchange formats and --check take a node's nuclearity from one
// rule: what the reader marks (for the exchange formats) and what the check's rule says of
// the table as read agree with the records, which make a node that keeps its relation
// through the repairs a satellite ("sn") unless it became a member ("nn").
TEST(normalise_corpus, records_exchange_formats_and_check_agree_on_nuclearity) {
  std::vector<fs::path> files = corpus_rs3_files();
  if (files.empty()) GTEST_SKIP() << "corpus not found at " << CORPUS_DIR;
  // The check's fixtures show every use the corpora lack.
  for (const auto& entry :
       fs::directory_iterator(fs::path(TEST_ROOT_DIR) / "converter/check/fixture")) {
    const std::string extension = entry.path().extension().string();
    if (extension == ".rs3" || extension == ".rs4") files.push_back(entry.path());
  }
  recording_ui ui;
  conversion_log log(ui);
  tessmark_state state;
  int compared = 0;
  for (const fs::path& file : files) {
    SCOPED_TRACE(file.string());
    reset_for_file(state);
    try {
      read_rs3(state, log, file.string());
    } catch (const std::exception&) {
      continue;  // the fixtures of errors that end a file
    }
    const std::vector<node_vector> read = state.nodes;
    normalise_tree(state, log);
    for (int id = 1; id <= max_nodes; ++id) {
      const node_vector& node = read[id];
      if (!node.declared || node.parent < 1 || node.parent > max_nodes) continue;
      const bool parent_multinuc = read[node.parent].declared && read[node.parent].multinuc;
      const nuclearity_role role = nuclearity_of(state, node.relation, parent_multinuc);
      EXPECT_EQ(node.satellite, role == nuclearity_role::satellite) << "node " << id;
      const node_vector& repaired = state.nodes[id];
      // A multinuclear group that is itself a member has its flag cleared when its own
      // members are relinked, and its record says "ns" or "sn"; that is left as the records have
      // always written it.
      if (role == nuclearity_role::span || !repaired.declared ||
          repaired.relation != node.relation ||
          (node.multinuc && role == nuclearity_role::member)) {
        continue;
      }
      EXPECT_EQ(!repaired.multinuc, role == nuclearity_role::satellite) << "node " << id;
      ++compared;
    }
    free_tree(state);
  }
  EXPECT_GT(compared, 40000);
}

TEST(normalise_corpus, every_rs3_file_becomes_a_tree_or_reports_its_real_fault) {
  // Faults of the annotations themselves, checked by reading the files: two have two roots.
  const std::map<std::string, std::string> expected_errors = {
      // Segment 40 (14 in file order) hangs off 18, a member of a multinuclear group, not off
      // a span.
      {"maz-00001.rs3", "Error: problems in transforming into tree the node 14!"},
      {"maz-12666.rs3", "Error: more than one root found for the discourse tree! Nodes 5032 5040 "},
      {"maz-14813.rs3",
       "Error: more than one root found for the discourse tree! Nodes 5031 10000 "},
  };
  const std::vector<fs::path> files = corpus_rs3_files();
  if (files.empty()) GTEST_SKIP() << "corpus not found at " << CORPUS_DIR;

  recording_ui ui;
  conversion_log log(ui);
  tessmark_state state;
  auto literal_state = std::make_unique<tessmark_state>();
  std::map<std::string, std::string> errors;
  int trees = 0;
  for (const fs::path& file : files) {
    SCOPED_TRACE(file.string());
    reset_for_file(state);
    state.warnings_enabled = true;
    read_rs3(state, log, file.string());
    const int relations = binarised_relations(state);
    literal_state = copy_input(state);
    recording_ui literal_ui;
    conversion_log literal_log(literal_ui);
    log.clear();
    ui.messages.clear();
    normalise_tree(state, log);
    literal_normalise_tree(*literal_state, literal_log);
    EXPECT_EQ(describe_table(state), describe_table(*literal_state));
    EXPECT_EQ(describe_tree(state.root.get()), describe_tree(literal_state->root.get()));
    EXPECT_EQ(log.lines(), literal_log.lines());

    if (state.root) {
      ++trees;
      EXPECT_EQ(internal_nodes(state.root.get()), relations);
    } else {
      ASSERT_EQ(ui.messages.size(), 1u);
      errors[file.filename().string()] = ui.messages[0];
    }
    free_tree(state);
  }
  EXPECT_EQ(trees + static_cast<int>(errors.size()), static_cast<int>(files.size()));
  for (const auto& [name, message] : errors) {
    SCOPED_TRACE(name + ": " + message);
    const auto expected = expected_errors.find(name);
    ASSERT_NE(expected, expected_errors.end());
    EXPECT_EQ(message, expected->second);
  }
  EXPECT_EQ(errors.size(), expected_errors.size());
}

}  // namespace
}  // namespace tessmark::testing
