// Repairs the node table of one file into binary form and builds the ordered binary tree.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "converter/conversion_log.h"
#include "converter/model.h"

namespace tessmark {

// What a repair pass did, for a check of the annotation to retell in the file's own terms.
// Ids are node table ids.
struct repair_note {
  enum class kind {
    isolated_node_removed,          // node
    span_added_above_root,          // node: the root that had satellites
    satellites_nested,              // node, count: satellites moved into new span nodes
    spans_nested,                   // node, count: span children moved into new span nodes
    span_over_segment_removed,      // node: the segment, other: the span node removed
    span_without_satellite_removed  // node
  };
  kind what;
  int node;
  int other = -1;
  int count = 0;
};

// The seven repair passes, then build_binary_tree.
void normalise_tree(tessmark_state& state, conversion_log& log);
// The same, with each repair also noted in `notes`; the log is the same either way.
void normalise_tree_noting(tessmark_state& state, conversion_log& log,
                           std::vector<repair_note>* notes);

// Checks the table, fills tree_nodes, finds the root, builds and orders the tree under root.
void build_binary_tree(tessmark_state& state, conversion_log& log);
std::unique_ptr<node_tree> make_tree(const tessmark_state& state, int id);
void order_tree(node_tree* node);

}  // namespace tessmark
