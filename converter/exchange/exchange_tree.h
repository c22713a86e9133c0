// The tree of the field's exchange formats (.dis trees, RST dependencies, tree scores), built
// from the node table as the reader filled it, before the repair passes: the annotation's
// own groups with their nuclearity, numbered segments and extents, then reshaped as .dis
// trees print it. The repaired binary tree of the other outputs plays no part.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "converter/model.h"

namespace tessmark {

// One node: a segment or a group, as read or as the .dis reshaping left it.
struct exchange_node {
  int table_id = 0;  // in the node table; 0 for a node the reshaping added
  bool segment = false;
  int number = 0;          // a segment's number, 1..n in file order
  bool satellite = false;  // the root is neither; it counts as a nucleus
  bool multinuc = false;   // a multinuclear group
  std::string relation;    // to the parent: "span", a multinuclear name or a satellite's
  int start = 0;           // the extent, in segment numbers
  int end = 0;
  int parent = -1;            // index into the tree's nodes; -1 for the root
  std::vector<int> children;  // indices; in text order once reshaped
};

struct exchange_tree {
  std::vector<exchange_node> nodes;  // may hold nodes the reshaping took out of the tree
  int root = -1;
  std::vector<int> segments;  // [number - 1]: the segment's index in `nodes`
};

// The tree as read, or why the annotation is not one tree.
struct exchange_reading {
  std::optional<exchange_tree> tree;
  // "several roots (groups 12 and 40)", "a cycle (groups 3 and 4)", ...; empty with a tree.
  std::string problem;
  // Segments with neither a parent nor children, which no tree holds (node table ids).
  std::vector<int> left_out;
};

// The annotation as one tree: every node keeps its parent and its relation; a node is a
// satellite where the file makes it one; segments with neither parent nor children are left
// out (unless the text is that one segment) and the others numbered 1..n in file order. A
// segment spans its number; a group spans its segments, leaving out the subtrees of the
// satellites attached to the group itself. Children stay in node table order.
exchange_reading read_exchange_tree(const tessmark_state& state);

// The tree of a .dis file, from the tree as read: a new root above a root group with a
// satellite of its own; satellites of a "span" node hang from its parent; a segment still
// holding satellites becomes a group over itself and them; nodes with one child (but the
// root) give way to it; children in text order (start ascending, end descending). `binary`
// also turns multinuclear groups of more than two children into right-branching chains.
exchange_tree dis_tree(const exchange_tree& as_read, bool binary);

}  // namespace tessmark
