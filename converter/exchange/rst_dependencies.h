// RST dependencies: each segment depends on the head segment of the node its relation
// attaches to, read off the tree as read (no rewiring, no binarising).
#pragma once

#include <string>
#include <vector>

#include "converter/exchange/exchange_tree.h"

namespace tessmark {

// One segment's dependency.
struct dependency_row {
  int number = 0;        // the segment's
  int head = 0;          // the segment it depends on; 0 for the head of the whole text
  std::string relation;  // "elaboration_r" (a satellite), "joint-list_m" (a nucleus) or "ROOT"
  int rank = 0;          // how high it attaches among the dependents of its head: 0, 1, ...
  int carrier = -1;      // the node whose relation this is (the root for "ROOT"), an index
};

struct dependency_structure {
  std::vector<dependency_row> rows;  // [number - 1]
  std::vector<int> head;             // [node index]: the head segment's number
  std::vector<int> level;            // [node index]: 0 for a segment, head child's + 1 above
};

// A segment heads itself; a group is headed by the head of its "span" child (a multinuclear
// group: of its nucleus) with the lowest first segment, or of its child with the lowest
// first segment when it has none. A child that is not its parent's head child depends on
// the parent's head; it attaches at the parent's level as a nucleus, one higher as a
// satellite, and `rank` is that level's dense rank among its head's dependents.
dependency_structure rst_dependencies(const exchange_tree& as_read);

}  // namespace tessmark
