/*
 * Checks what a state loses and keeps between two files of a run, and that its tree can be
 * released. The tests fill a fresh state by hand, call reset_for_file or free_tree on it and look
 * at the fields afterwards. What belongs to one file must return to its starting value, while
 * lists set for the whole run must survive.
 */
#include "converter/model.h"

#include <gtest/gtest.h>

#include <memory>

#include "converter/readers/readers.h"

namespace {

using tessmark::max_nodes;
using tessmark::node_tree;
using tessmark::tessmark_state;

TEST(ModelTest, ResetForFileClearsEverythingAFileLeaves) {
  auto state = std::make_unique<tessmark_state>();
  state->nodes[1] = {true, 5001, "old text", "span", false};
  // The last entry of both tables is set, so a clearing loop that stops one short is noticed.
  state->nodes[max_nodes].declared = true;
  state->tree_nodes[7].used = true;
  state->tree_nodes[max_nodes].used = true;
  state->node_count = 42;
  state->root_id = 7;
  state->leaf_limit = 12;
  state->multinuc_relations = {"joint", "list"};
  state->root = std::make_unique<node_tree>();

  tessmark::reset_for_file(*state);

  for (int id = 1; id <= max_nodes; ++id) {
    ASSERT_FALSE(state->nodes[id].declared) << id;
    ASSERT_FALSE(state->tree_nodes[id].used) << id;
  }
  EXPECT_EQ(state->node_count, 0);
  EXPECT_EQ(state->root_id, -1);
  EXPECT_EQ(state->root, nullptr);
  EXPECT_EQ(state->leaf_limit, 5000);
  EXPECT_TRUE(state->multinuc_relations.empty());
  EXPECT_FALSE(tessmark::is_multinuclear(*state, "joint"));
}

TEST(ModelTest, ResetKeepsRunWideLists) {
  auto state = std::make_unique<tessmark_state>();
  state->dis_relations = {"cause"};
  state->shapes.entries.push_back({"sn", "span", 1});
  tessmark::reset_for_file(*state);
  EXPECT_EQ(state->dis_relations.size(), 1u);
  EXPECT_EQ(state->shapes.entries.size(), 1u);
}

TEST(ModelTest, FreeTreeWithoutTreeDoesNothing) {
  auto state = std::make_unique<tessmark_state>();
  tessmark::free_tree(*state);
  EXPECT_EQ(state->root, nullptr);
}

// A right-leaning chain as deep as the table allows is released without deep recursion.
TEST(ModelTest, FreeTreeReleasesADeepChain) {
  auto state = std::make_unique<tessmark_state>();
  state->root = std::make_unique<node_tree>();
  node_tree* node = state->root.get();
  // Left to the destructors of unique_ptr, a chain of 200000 right children would nest one call
  // per level and could exhaust the stack, so free_tree has to take it apart in a loop.
  for (int depth = 0; depth < 200000; ++depth) {
    node->left = std::make_unique<node_tree>();
    node->right = std::make_unique<node_tree>();
    node = node->right.get();
  }
  tessmark::free_tree(*state);
  EXPECT_EQ(state->root, nullptr);
}

}  // namespace
