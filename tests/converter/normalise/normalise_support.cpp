/*
 * Turns short node lists into normaliser input, and normaliser output into text. A test fills a
 * table with declare_nodes or duplicates one with copy_input, runs a normaliser on it, then
 * compares the strings from describe_table and describe_tree. A field left out of those strings
 * goes uncompared.
 */
#include "normalise_support.h"

namespace tessmark::testing {

void declare_nodes(tessmark_state& state, const std::vector<node_entry>& nodes) {
  for (const node_entry& entry : nodes) {
    state.nodes[entry.id] =
        node_vector{true, entry.parent, entry.text, entry.relation, entry.multinuc};
    // Ids within the lists must differ: a repeated id overwrites its entry but is counted again.
    ++state.node_count;
  }
}

std::unique_ptr<tessmark_state> copy_input(const tessmark_state& state) {
  // The copy has no tree, since root is the tree's single owner, so it must be taken before
  // normalising.
  auto copy = std::make_unique<tessmark_state>();
  copy->nodes = state.nodes;
  copy->tree_nodes = state.tree_nodes;
  copy->node_count = state.node_count;
  copy->root_id = state.root_id;
  copy->leaf_limit = state.leaf_limit;
  copy->warnings_enabled = state.warnings_enabled;
  copy->multinuc_relations = state.multinuc_relations;
  return copy;
}

std::string describe_table(const tessmark_state& state) {
  std::string text =
      "count " + std::to_string(state.node_count) + " root " + std::to_string(state.root_id) + "\n";
  for (int id = 1; id <= max_nodes; ++id) {
    const node_vector& n = state.nodes[id];
    // An undeclared entry may hold stale fields of an earlier file, which must not show up as a
    // difference.
    if (!n.declared) continue;
    text += std::to_string(id) + " parent " + std::to_string(n.parent) + " [" + n.relation + "]" +
            (n.multinuc ? " multinuc" : "") + " [" + n.text + "]\n";
  }
  for (int id = 1; id <= max_nodes; ++id) {
    const node_tree_vector& e = state.tree_nodes[id];
    if (!e.used) continue;
    text += "tree " + std::to_string(id) + " [" + e.relation + "] " + e.nuclearity + " " +
            std::to_string(e.left) + " " + std::to_string(e.right) + " [" + e.text + "]\n";
  }
  return text;
}

std::string describe_tree(const node_tree* node) {
  if (node == nullptr) return "none";
  // Leaf 1 with status n gives "1n"; a list node over leaves 1 and 2 gives "(list nn 1-2 1n 2n)"
  // plus its own status.
  if (!node->left && !node->right) return std::to_string(node->id) + node->status;
  return "(" + node->relation + " " + node->nuclearity + " " + std::to_string(node->first) + "-" +
         std::to_string(node->last) + " " + describe_tree(node->left.get()) + " " +
         describe_tree(node->right.get()) + ")" + node->status;
}

}  // namespace tessmark::testing
