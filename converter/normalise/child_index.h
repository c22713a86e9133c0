// The children of every node id in increasing id order, kept in step with the node table, so
// the repair passes can ask for the children of a node without scanning all entries.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "converter/model.h"

namespace tessmark {

// Children are the declared nodes whose `parent` names an id, whether or not that id is itself
// declared: a node created later under such an id finds them already attached.
class child_index {
 public:
  // Indexes the declared entries of the table as they stand.
  explicit child_index(tessmark_state& state);

  // The declared nodes whose parent is `id`, in increasing order.
  const std::set<int>& children(int id) const { return children_[id]; }

  // Sets the parent of a declared node.
  void set_parent(int id, int parent);
  // Marks a declared node undeclared; nodes that name it as parent keep doing so.
  void remove(int id);
  // Writes a whole new entry: declared, no text, not multinuclear.
  void create(int id, int parent, const std::string& relation);

  // Parents outside the table name no entry, so they hold no children.
  static bool in_table(int id) { return id >= 1 && id <= max_nodes; }

 private:
  tessmark_state& state_;
  std::vector<std::set<int>> children_;
};

}  // namespace tessmark
