#include "converter/model.h"

namespace tessmark {

node_tree::~node_tree() {
  // Detach children onto an explicit stack so that destruction never recurses deeply.
  std::vector<std::unique_ptr<node_tree>> pending;
  if (left) pending.push_back(std::move(left));
  if (right) pending.push_back(std::move(right));
  while (!pending.empty()) {
    std::unique_ptr<node_tree> node = std::move(pending.back());
    pending.pop_back();
    if (node->left) pending.push_back(std::move(node->left));
    if (node->right) pending.push_back(std::move(node->right));
  }
}

void reset_for_file(tessmark_state& state) {
  state.node_count = 0;
  state.root_id = -1;
  for (int id = 1; id <= max_nodes; ++id) {
    state.nodes[id].declared = false;
    state.tree_nodes[id].used = false;
  }
  state.multinuc_relations.clear();
  state.file_signals.reset();
  state.root.reset();
  state.leaf_limit = 5000;
}

void free_tree(tessmark_state& state) { state.root.reset(); }

bool is_multinuclear(const tessmark_state& state, const std::string& name) {
  for (const std::string& listed : state.multinuc_relations) {
    if (listed == name) return true;
  }
  return false;
}

}  // namespace tessmark
