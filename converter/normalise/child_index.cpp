/*
 * Mirrors the parent fields of declared nodes as child sets: one scan fills them, then each edit
 * updates field and set together.
 */
#include "converter/normalise/child_index.h"

namespace tessmark {

child_index::child_index(tessmark_state& state) : state_(state), children_(max_nodes + 1) {
  for (int id = 1; id <= max_nodes; ++id) {
    const node_vector& node = state_.nodes[id];
    if (node.declared && in_table(node.parent)) children_[node.parent].insert(id);
  }
}

void child_index::set_parent(int id, int parent) {
  node_vector& node = state_.nodes[id];
  // The old link is erased first, because overwriting parent loses the only record of it.
  if (in_table(node.parent)) children_[node.parent].erase(id);
  node.parent = parent;
  if (in_table(parent)) children_[parent].insert(id);
}

// The node's own child set stays, so a caller can still move those children afterwards.
void child_index::remove(int id) {
  node_vector& node = state_.nodes[id];
  if (in_table(node.parent)) children_[node.parent].erase(id);
  node.declared = false;
}

// The id must be undeclared, since no link to an earlier parent is erased here.
void child_index::create(int id, int parent, const std::string& relation) {
  node_vector& node = state_.nodes[id];
  node.declared = true;
  node.text.clear();
  node.relation = relation;
  node.multinuc = false;
  node.line = 0;
  node.parent = parent;
  if (in_table(parent)) children_[parent].insert(id);
}

}  // namespace tessmark
