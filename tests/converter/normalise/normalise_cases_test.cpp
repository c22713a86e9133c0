// The repair passes and the tree construction on small tables whose outcome is worked out by
// hand: resulting tree, log lines and message boxes, with warnings on and off.
#include <gtest/gtest.h>

#include "converter/normalise/normalise.h"
#include "normalise_support.h"

namespace tessmark::testing {
namespace {

// One table and what normalising it must give. In the tree text an inner node is written as
// relation, nuclearity, span and its two children in brackets, and each child is followed by its
// status: "(cause sn 1-2 1s 2n)" is satellite 1 before nucleus 2 under the relation cause.
struct normalise_case {
  const char* name;
  // An entry gives id, parent, relation, the multinuc flag and the text, the last two being
  // optional; parent -1 marks a root.
  std::vector<node_entry> nodes;
  // Names are compared exactly: with "list" here, members related by "List" stay ordinary
  // satellites and the group is not taken apart as multinuclear.
  std::vector<std::string> multinuc;
  std::string tree;                   // describe_tree of the result
  std::vector<std::string> log;       // with warnings enabled
  // These also appear in the log, each after a tab, so they are not repeated in the field above.
  std::vector<std::string> messages;  // message boxes
};

// The expected ids follow from new span nodes being numbered from 10000 downwards. In the last
// case root 2 has a satellite and needs a span node, but 10000 is declared, so the work stops
// before any warning is logged. In the case of a nucleus that is no span child, node 1 is elab of
// 5001, so its satellite 2 finds no span node above and is named in the error. The list is built
// once and serves both runs of the test.
const std::vector<normalise_case>& cases() {
  static const std::vector<normalise_case> all = {
      {"isolated segment",
       {{1, -1, ""}},
       {},
       "none",
       {"\tWarning: 1 isolated nodes were removed from the RST tree! Nodes 1 "},
       {}},
      {"root segment with a satellite gets a span node",
       {{2, -1, ""}, {1, 2, "cause"}},
       {},
       "(cause sn 1-2 1s 2n)",
       {"\tWarning: extra span nodes added to the structure! Nodes 2 "},
       {}},
      {"multinuclear list group becomes a nested pair",
       {{5001, -1, "", true}, {1, 5001, "list"}, {2, 5001, "list"}, {3, 5001, "list"}},
       {"list"},
       "(list nn 1-3 (list nn 1-2 1n 2n)n 3n)",
       {"\tWarning: extra span nodes added to the structure! Nodes 5001 ",
        "\tWarning: non-binary non-span relations were transformed in binary relations! Nodes 1 ",
        "\tWarning: 1 extra span nodes were removed from the RST tree! Nodes 5001 "},
       {}},
      {"nucleus with satellites before and after binds the preceding ones first",
       {{5010, -1, ""}, {5, 5010, "span"}, {3, 5, "a"}, {4, 5, "b"}, {7, 5, "c"}},
       {},
       "(c ns 5-7 (a sn 3-5 3s (b sn 4-5 4s 5n)n)n 7s)",
       {"\tWarning: non-binary non-span relations were transformed in binary relations! Nodes 5 "},
       {}},
      {"one satellite on each side: the preceding one stays",
       {{5001, -1, ""}, {2, 5001, "span"}, {1, 2, "a"}, {3, 2, "b"}},
       {},
       "(b ns 2-3 (a sn 1-2 1s 2n)n 3s)",
       {"\tWarning: non-binary non-span relations were transformed in binary relations! Nodes 2 "},
       {}},
      {"several span children climb a chain",
       {{5001, -1, ""}, {1, 5001, "span"}, {2, 5001, "span"}, {3, 2, "a"}, {4, 1, "b"}},
       {},
       "none",
       {"\tWarning: non-binary span relations were transformed in binary relations! Nodes 5001 "},
       {"Error: problems in transforming into tree the node 5001!"}},
      {"satellite after its nucleus is swapped into text order",
       {{5001, -1, ""}, {1, 5001, "span"}, {2, 1, "cause"}},
       {},
       "(cause ns 1-2 1n 2s)",
       {},
       {}},
      {"satellite before its nucleus keeps its place",
       {{5001, -1, ""}, {2, 5001, "span"}, {1, 2, "cause"}},
       {},
       "(cause sn 1-2 1s 2n)",
       {},
       {}},
      {"span group over a single segment gives way to the segment",
       {{5001, -1, ""}, {5002, 5001, "span"}, {1, 5002, "span"}, {2, 5002, "elab"}},
       {},
       "(elab ns 1-2 1n 2s)",
       {"\tWarning: 1 extra span nodes over single segments were removed from the RST tree! "
        "Nodes 5002 "},
       {}},
      {"two unconnected relations",
       {{5001, -1, ""},
        {1, 5001, "span"},
        {2, 1, "a"},
        {5003, -1, ""},
        {3, 5003, "span"},
        {4, 3, "b"}},
       {},
       "none",
       {},
       {"Error: more than one root found for the discourse tree! Nodes 5001 5003 "}},
      {"satellite whose nucleus is not a span child",
       {{5001, -1, ""}, {1, 5001, "elab"}, {2, 1, "cause"}},
       {},
       "none",
       {"\tWarning: extra span nodes added to the structure! Nodes 5001 "},
       {"Error: problems in transforming into tree the node 2!"}},
      {"members differing in case from the list are not multinuclear",
       {{5001, -1, "", true}, {1, 5001, "List"}, {2, 5001, "List"}},
       {"list"},
       "none",
       {"\tWarning: extra span nodes added to the structure! Nodes 5001 ",
        "\tWarning: non-binary non-span relations were transformed in binary relations! Nodes "
        "5001 "},
       {"Error: problems in transforming into tree the node 5001!"}},
      {"a new node may not overwrite a node of the annotation",
       {{2, -1, ""}, {1, 2, "cause"}, {10000, -1, ""}, {3, 10000, "span"}, {4, 3, "x"}},
       {},
       "none",
       {},
       {"Error: new span node 10000 would overwrite a node of the RST tree!"}},
  };
  return all;
}

// The parameter is the value given to warnings_enabled.
class normalise_cases : public ::testing::TestWithParam<bool> {};

// Runs the whole table with a fresh state, log and message recorder per case, so nothing carries
// over. Switching warnings off may change only the log: the tree and the message boxes must be the
// same in both runs.
TEST_P(normalise_cases, tree_log_and_messages) {
  const bool warnings = GetParam();
  for (const normalise_case& c : cases()) {
    SCOPED_TRACE(c.name);
    recording_ui ui;
    conversion_log log(ui);
    tessmark_state state;
    reset_for_file(state);
    declare_nodes(state, c.nodes);
    // Has to follow reset_for_file, which empties this list.
    state.multinuc_relations = c.multinuc;
    state.warnings_enabled = warnings;
    normalise_tree(state, log);
    EXPECT_EQ(describe_tree(state.root.get()), c.tree);
    std::vector<std::string> expected_log;
    for (const std::string& line : c.log) {
      if (warnings || line.rfind("\tWarning: ", 0) != 0) expected_log.push_back(line);
    }
    // Errors come after the warnings because they end the work on the table, so appending them
    // gives the order of the log.
    for (const std::string& message : c.messages) expected_log.push_back("\t" + message);
    EXPECT_EQ(log.lines(), expected_log);
    EXPECT_EQ(ui.messages, c.messages);
  }
}

// The last argument names the two runs "on" and "off" in place of the index that the test library
// would use.
INSTANTIATE_TEST_SUITE_P(warnings, normalise_cases, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "on" : "off"; });

// load starts from a reset state, so a test sets leaf_limit or multinuc_relations after calling
// it. It leaves ui and log alone; a test that loads several tables clears them itself.
class normalise_fixture : public ::testing::Test {
 protected:
  void load(const std::vector<node_entry>& nodes) {
    reset_for_file(state);
    declare_nodes(state, nodes);
    state.warnings_enabled = true;
  }
  // Declared before log, which is constructed from it; members are initialised in the order of
  // their declaration.
  recording_ui ui;
  conversion_log log{ui};
  tessmark_state state;
};

// With its only node removed the table yields no tree entry, so root_id keeps its reset value and
// nothing is reported as an error.
TEST_F(normalise_fixture, isolated_node_leaves_count_and_no_tree) {
  load({{1, -1, "", false, "Hello"}});
  normalise_tree(state, log);
  EXPECT_EQ(state.node_count, 0);
  EXPECT_FALSE(state.nodes[1].declared);
  EXPECT_EQ(state.root_id, -1);
  EXPECT_EQ(state.root, nullptr);
}

// Node 5 has satellites 3 and 4 before it and 7 after it. The nearest preceding one, 4, stays;
// 10000 is put above 5 to take 3, and 9999 above 10000 to take 7. The chain ends under 5010, the
// former parent of 5.
TEST_F(normalise_fixture, chain_of_new_span_nodes_is_linked_as_described) {
  load({{5010, -1, ""}, {5, 5010, "span"}, {3, 5, "a"}, {4, 5, "b"}, {7, 5, "c"}});
  normalise_tree(state, log);
  EXPECT_EQ(state.nodes[4].parent, 5);
  EXPECT_EQ(state.nodes[5].parent, 10000);
  EXPECT_EQ(state.nodes[3].parent, 10000);
  EXPECT_EQ(state.nodes[10000].parent, 9999);
  EXPECT_EQ(state.nodes[7].parent, 9999);
  EXPECT_EQ(state.nodes[9999].parent, 5010);
  EXPECT_EQ(state.nodes[9999].relation, "span");
  EXPECT_EQ(state.nodes[10000].relation, "span");
  EXPECT_EQ(state.nodes[10000].text, "");
  EXPECT_EQ(state.node_count, 5);  // created nodes are not counted
  EXPECT_EQ(state.root_id, 5010);
}

// Root 2 has a satellite, so 10000 is added above it and holds the relation. In the tree that node
// has no status, as no parent gives it one, and neither the id nor the label of a leaf. A segment
// with empty text still gets its number as label.
TEST_F(normalise_fixture, root_satellite_gets_new_root_and_leaves_carry_labels) {
  load({{2, -1, "", false, "nucleus"}, {1, 2, "cause", false, ""}});
  normalise_tree(state, log);
  EXPECT_TRUE(state.nodes[10000].declared);
  EXPECT_EQ(state.nodes[10000].parent, -1);
  EXPECT_EQ(state.nodes[10000].relation, "");
  EXPECT_EQ(state.nodes[2].parent, 10000);
  EXPECT_EQ(state.nodes[2].relation, "span");
  ASSERT_NE(state.root, nullptr);
  EXPECT_EQ(state.root->status, "");
  EXPECT_EQ(state.root->id, -1);
  EXPECT_EQ(state.root->label, "");
  EXPECT_EQ(state.root->left->label, "<1> ");
  EXPECT_EQ(state.root->right->label, "<2> nucleus");
  EXPECT_EQ(state.root->right->text, "nucleus");
}

// First 10000 is put above the root 5001. Member 1 becomes its span child with 2 and 3 as
// satellites, and 9999 is added between 5001 and 1 to take 3. Now 5001 has only the span child
// 9999, so it is removed and 9999 moves up to 10000.
TEST_F(normalise_fixture, multinuclear_group_members_are_relinked_to_the_first) {
  load({{5001, -1, "", true}, {1, 5001, "list"}, {2, 5001, "list"}, {3, 5001, "list"}});
  state.multinuc_relations = {"list"};
  normalise_tree(state, log);
  EXPECT_EQ(state.nodes[1].relation, "span");
  EXPECT_EQ(state.nodes[2].parent, 1);
  EXPECT_TRUE(state.nodes[2].multinuc);
  EXPECT_TRUE(state.nodes[3].multinuc);
  EXPECT_EQ(state.nodes[3].relation, "list");
  EXPECT_FALSE(state.nodes[5001].declared);  // removed as a span node without satellite
  EXPECT_EQ(state.nodes[9999].parent, 10000);
  // Four nodes were loaded and one was removed; 10000 and 9999 do not count.
  EXPECT_EQ(state.node_count, 3);
}

// Each fatal stop, provoked by leaving only two ids above the segment ids.
TEST_F(normalise_fixture, running_out_of_new_ids_ends_the_program) {
  struct fatal_case {
    std::vector<node_entry> nodes;
    std::string message;
  };
  // In each table the third request for an id fails. Roots 1 and 3 take 10000 and 9999, and 5 gets
  // none. Of the satellites of node 1, 2 stays, 3 and 4 get a span node each, and 5 does not. Of
  // the span children of 9000, 4 stays, 3 and 2 get one each, and 1 does not.
  const std::vector<fatal_case> fatal_cases = {
      {{{1, -1, ""}, {2, 1, "a"}, {3, -1, ""}, {4, 3, "a"}, {5, -1, ""}, {6, 5, "a"}},
       "Error: lacking too many span relations! Nodes 1 3 5 "},
      {{{9000, -1, ""}, {1, 9000, "span"}, {2, 1, "a"}, {3, 1, "a"}, {4, 1, "a"}, {5, 1, "a"}},
       "Error: too many non-binary non-span relations! Nodes 1 "},
      {{{9000, -1, ""}, {1, 9000, "span"}, {2, 9000, "span"}, {3, 9000, "span"}, {4, 9000, "span"}},
       "Error: too many non-binary span relations! Nodes 9000 "},
  };
  for (const fatal_case& c : fatal_cases) {
    ui.messages.clear();
    log.clear();
    load(c.nodes);
    // Set after load, whose reset puts the limit back to 5000. Only 9999 and 10000 are left above
    // it.
    state.leaf_limit = 9998;
    state.warnings_enabled = false;
    EXPECT_THROW(normalise_tree(state, log), fatal_stop);
    EXPECT_EQ(ui.messages, std::vector<std::string>{c.message});
    EXPECT_EQ(log.lines(), std::vector<std::string>{"\t" + c.message});
  }
}

// Calls build_binary_tree directly on the loaded table, since the repair passes would change these
// shapes before the construction saw them.
TEST_F(normalise_fixture, construction_errors_on_tables_the_passes_cannot_produce) {
  struct build_case {
    std::vector<node_entry> nodes;
    std::string message;
  };
  // In the first table 5001 has three children. In the second, nucleus 1 is a span but a root, so
  // no group is there to hold the relation. In the third, nucleus 3 hangs on 2, which is a segment
  // and cannot hold one either.
  const std::vector<build_case> build_cases = {
      {{{5001, -1, ""}, {1, 5001, "a"}, {2, 5001, "b"}, {3, 5001, "span"}},
       "Error: non-binary structure detected for node 5001!"},
      {{{1, -1, "span"}, {2, 1, "cause"}}, "Error: problems in transforming into tree the node 2!"},
      {{{5001, -1, ""}, {1, 5001, "span"}, {2, 1, "cause"}, {3, 2, "span"}, {4, 3, "elab"}},
       "Error: problems in transforming into tree the node 4!"},
  };
  for (const build_case& c : build_cases) {
    ui.messages.clear();
    log.clear();
    load(c.nodes);
    build_binary_tree(state, log);
    EXPECT_EQ(state.root, nullptr);
    EXPECT_EQ(ui.messages, std::vector<std::string>{c.message});
    EXPECT_EQ(log.lines(), std::vector<std::string>{"\t" + c.message});
  }
}

// A right-leaning chain of 4999 relations over 5000 segments: building, ordering and freeing
// the tree must not recurse once per level.
TEST_F(normalise_fixture, chain_of_five_thousand_segments) {
  // Group 5001 holds satellite 1 and group 5002, 5002 holds 2 and 5003, and so on down to 9999,
  // which holds segments 4999 and 5000. Satellite i hangs on its sibling group 5001 + i, except
  // that 4999 hangs on segment 5000. The table is binary already, so no pass has anything to
  // repair and the log must stay empty.
  std::vector<node_entry> nodes = {{5001, -1, ""}, {5000, 9999, "span"}};
  for (int i = 2; i <= 4999; ++i) nodes.push_back({5000 + i, 5000 + i - 1, "span"});
  for (int i = 1; i <= 4999; ++i) nodes.push_back({i, i == 4999 ? 5000 : 5001 + i, "elab"});
  load(nodes);
  normalise_tree(state, log);
  EXPECT_TRUE(log.lines().empty());
  ASSERT_NE(state.root, nullptr);
  int internal = 0;
  int next_leaf = 1;
  std::vector<const node_tree*> pending{state.root.get()};
  while (!pending.empty()) {
    const node_tree* t = pending.back();
    pending.pop_back();
    if (t->left) {
      ++internal;
      // The right child is pushed first so that the left one is popped first; the leaves then come
      // in text order and can be checked against a running number.
      pending.push_back(t->right.get());
      pending.push_back(t->left.get());
    } else {
      EXPECT_EQ(t->id, next_leaf++);
    }
  }
  EXPECT_EQ(internal, 4999);
  // 4999 binary nodes have 5000 leaves, and the counter ends one past the last.
  EXPECT_EQ(next_leaf, 5001);
  // Released here explicitly, so that freeing the deep chain is part of the test and the state is
  // destroyed without a tree.
  free_tree(state);
}

}  // namespace
}  // namespace tessmark::testing
