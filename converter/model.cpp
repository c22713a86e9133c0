/*
 * Resets the shared converter state between files, releases trees and turns ids into table ids or
 * message text. Names come from one helper as a kind word and a number, which the single and the
 * list form join differently.
 */
#include "converter/model.h"

#include <utility>

namespace tessmark {

node_tree::~node_tree() {
  // Detach children onto an explicit stack so that destruction never recurses deeply.
  std::vector<std::unique_ptr<node_tree>> pending;
  if (left) pending.push_back(std::move(left));
  if (right) pending.push_back(std::move(right));
  // A popped node gives up both children before it is destroyed, so its own destructor finds
  // nothing to push and nesting stays one level deep.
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
  // Only the flags are cleared; text, relation and parent keep the previous file's values until an
  // entry is filled again.
  for (int id = 1; id <= max_nodes; ++id) {
    state.nodes[id].declared = false;
    state.tree_nodes[id].used = false;
  }
  state.multinuc_relations.clear();
  state.declared_relations.clear();
  state.rs3_ids = rs3_numbering{};
  state.file_signals.reset();
  state.file_exchange.reset();
  state.root.reset();
  state.leaf_limit = 5000;
  state.naming = node_naming::node_ids;
}

void free_tree(tessmark_state& state) { state.root.reset(); }

bool is_multinuclear(const tessmark_state& state, const std::string& name) {
  for (const std::string& listed : state.multinuc_relations) {
    if (listed == name) return true;
  }
  return false;
}

int rs3_table_id(const tessmark_state& state, int file_id) {
  const rs3_numbering& ids = state.rs3_ids;
  if (ids.renumbered) {
    // Segments are looked up first, so an id held by both maps resolves to the segment.
    if (auto found = ids.segments.find(file_id); found != ids.segments.end()) return found->second;
    if (auto found = ids.groups.find(file_id); found != ids.groups.end()) return found->second;
    return -1;
  }
  if (file_id < 1 || file_id > state.leaf_limit) return -1;
  // With leaf_limit 5000, file id 12 gives 12 if entry 12 is declared, else 5012, so segments must
  // be declared before parents are resolved.
  return state.nodes[file_id].declared ? file_id : file_id + state.leaf_limit;
}

namespace {

// The kind word and the number of a node's name ("group", "12"); a .dis span has no number.
std::pair<std::string, std::string> name_parts(const tessmark_state& state, int id) {
  const bool segment = id <= state.leaf_limit;
  switch (state.naming) {
    case node_naming::segments_and_groups: {
      const std::string kind = segment ? "segment" : "group";
      // The size check must precede the index. An id without a file id falls through to
      // arithmetic: 5012 under leaf_limit 5000 becomes group 12.
      if (state.rs3_ids.renumbered && id >= 1 &&
          static_cast<std::size_t>(id) < state.rs3_ids.file_id.size() &&
          state.rs3_ids.file_id[id] != no_file_id) {
        return {kind, std::to_string(state.rs3_ids.file_id[id])};
      }
      return {kind, std::to_string(segment ? id : id - state.leaf_limit)};
    }
    case node_naming::leaves_and_spans:
      if (segment) return {"leaf", std::to_string(id)};
      return {"the span on line " + std::to_string(state.nodes[id].line), ""};
    case node_naming::node_ids:
      break;
  }
  return {"node", std::to_string(id)};
}

}  // namespace

std::string node_name(const tessmark_state& state, int id) {
  auto [kind, number] = name_parts(state, id);
  return number.empty() ? kind : kind + " " + number;
}

std::string node_names(const tessmark_state& state, const std::vector<int>& ids) {
  bool one_kind = true;
  for (int id : ids) {
    auto [kind, number] = name_parts(state, id);
    // One unnumbered span or one differing kind turns off the shared plural for the whole list.
    one_kind = one_kind && !number.empty() && kind == name_parts(state, ids.front()).first;
  }
  std::string out;
  if (one_kind && ids.size() > 1) {
    const std::string kind = name_parts(state, ids.front()).first;
    out = (kind == "leaf" ? std::string("leaves") : kind + "s") + " ";
  }
  // Segments 3, 4 and 7 give "segments 3, 4 and 7"; an empty list gives an empty string.
  for (std::size_t k = 0; k < ids.size(); ++k) {
    if (k > 0) out += k + 1 == ids.size() ? " and " : ", ";
    out += one_kind && ids.size() > 1 ? name_parts(state, ids[k]).second : node_name(state, ids[k]);
  }
  return out;
}

}  // namespace tessmark
