// Repairs the node table of one file into binary form and builds the ordered binary tree.
#pragma once

#include <memory>

#include "converter/conversion_log.h"
#include "converter/model.h"

namespace tessmark {

// The seven repair passes, then build_binary_tree.
void normalise_tree(tessmark_state& state, conversion_log& log);

// Checks the table, fills tree_nodes, finds the root, builds and orders the tree under root.
void build_binary_tree(tessmark_state& state, conversion_log& log);
std::unique_ptr<node_tree> make_tree(const tessmark_state& state, int id);
void order_tree(node_tree* node);

}  // namespace tessmark
