// Reads the repaired node table as relations (span node, nucleus, satellite), checks that they
// form one binary tree, builds it and puts the children of every node into text order.
#include <string>
#include <vector>

#include "converter/normalise/child_index.h"
#include "converter/normalise/normalise.h"

namespace tessmark {
namespace {

const std::string span = "span";

// The file stops here without a tree: what was found, with the one node it is about.
void stop_at(conversion_log& log, finding_code code, const std::string& text, int id) {
  finding found = make_finding(finding::level::error, {}, 0, text + std::to_string(id));
  found.code = code;
  found.nodes = {id};
  found.exclaimed = true;
  log.error(std::move(found));
}

void no_place_for(conversion_log& log, int id) {
  stop_at(log, finding_code::relation_without_place, "problems in transforming into tree the node ",
          id);
}

void set_leaf_entry(tessmark_state& state, int id) {
  node_tree_vector& entry = state.tree_nodes[id];
  entry.used = true;
  entry.text = state.nodes[id].text;
  entry.relation.clear();
  entry.nuclearity.clear();
  entry.left = -1;
  entry.right = -1;
}

std::unique_ptr<node_tree> make_node(const tessmark_state& state, int id) {
  const node_tree_vector& entry = state.tree_nodes[id];
  auto node = std::make_unique<node_tree>();
  if (id <= state.leaf_limit) {
    node->id = id;
    node->first = id;
    node->last = id;
    node->text = entry.text;
    // Appended piece by piece: the one-expression form trips a false -Wrestrict in GCC 12.
    std::string label(1, '<');
    label.append(std::to_string(id)).append("> ").append(entry.text);
    node->label = std::move(label);
  } else {
    node->relation = entry.relation;
    node->nuclearity = entry.nuclearity;
  }
  return node;
}

bool is_used(const tessmark_state& state, int id) {
  return child_index::in_table(id) && state.tree_nodes[id].used;
}

// Builds the tree under entry `id` without recursion, so a chain of thousands of relations
// cannot overflow the stack. When an internal entry names a child that has no used entry,
// returns none and sets `missing` to that child (the first one met, left before right).
std::unique_ptr<node_tree> build_subtree(const tessmark_state& state, int id, int& missing) {
  missing = 0;
  if (!is_used(state, id)) return nullptr;
  std::unique_ptr<node_tree> top = make_node(state, id);
  struct slot {
    std::unique_ptr<node_tree>* place;
    int id;
  };
  std::vector<node_tree*> internal_nodes;  // parents before their children
  std::vector<slot> pending;
  auto expand = [&](node_tree* node, int node_id) {
    if (node_id <= state.leaf_limit) return;
    internal_nodes.push_back(node);
    pending.push_back({&node->right, state.tree_nodes[node_id].right});
    pending.push_back({&node->left, state.tree_nodes[node_id].left});
  };
  expand(top.get(), id);
  while (!pending.empty()) {
    const slot next = pending.back();
    pending.pop_back();
    // Every entry is named by at most one other, so more nodes than entries means a cycle.
    if (!is_used(state, next.id) || internal_nodes.size() > static_cast<size_t>(max_nodes)) {
      missing = next.id;
      return nullptr;
    }
    *next.place = make_node(state, next.id);
    expand(next.place->get(), next.id);
  }
  // Children before parents, so each parent copies finished `first` and `last` values.
  for (auto it = internal_nodes.rbegin(); it != internal_nodes.rend(); ++it) {
    node_tree& node = **it;
    node.left->status = node.nuclearity.substr(0, 1);
    node.right->status = node.nuclearity.size() > 1 ? node.nuclearity.substr(1, 1) : "";
    node.first = node.left->first;
    node.last = node.right->last;
  }
  return top;
}

}  // namespace

std::unique_ptr<node_tree> make_tree(const tessmark_state& state, int id) {
  int missing = 0;
  return build_subtree(state, id, missing);
}

void order_tree(node_tree* node) {
  std::vector<node_tree*> pending{node};
  while (!pending.empty()) {
    node_tree* t = pending.back();
    pending.pop_back();
    if (t == nullptr || t->relation.empty() || !t->left || !t->right) continue;
    // A parent is ordered before its children, so it compares their values as built.
    if (t->left->first > t->right->first) {
      std::swap(t->left, t->right);
      std::swap(t->first, t->last);
      if (t->nuclearity == "sn") {
        t->nuclearity = "ns";
      } else if (t->nuclearity == "ns") {
        t->nuclearity = "sn";
      }
    }
    pending.push_back(t->right.get());
    pending.push_back(t->left.get());
  }
}

void build_binary_tree(tessmark_state& state, conversion_log& log) {
  state.root.reset();
  const std::vector<node_vector>& nodes = state.nodes;

  std::vector<int> child_count(max_nodes + 1, 0);
  for (int id = 1; id <= max_nodes; ++id) {
    const int parent = nodes[id].parent;
    if (nodes[id].declared && parent != id && child_index::in_table(parent)) ++child_count[parent];
  }
  for (int p = 1; p <= max_nodes; ++p) {
    if (nodes[p].declared && child_count[p] > 2) {
      stop_at(log, finding_code::node_with_many_children, "non-binary structure detected for node ",
              p);
      return;
    }
  }

  for (int q = 1; q <= max_nodes; ++q) {
    const node_vector& satellite = nodes[q];
    if (!satellite.declared || satellite.parent == -1 || satellite.relation == span) continue;
    const int v = satellite.parent;
    if (!child_index::in_table(v) || !nodes[v].declared || nodes[v].relation != span) {
      no_place_for(log, q);
      return;
    }
    const int b = nodes[v].parent;
    if (b <= state.leaf_limit || !child_index::in_table(b)) {
      no_place_for(log, q);
      return;
    }
    node_tree_vector& entry = state.tree_nodes[b];
    entry.used = true;
    entry.text.clear();
    entry.relation = satellite.relation;
    entry.nuclearity = satellite.multinuc ? "nn" : "sn";
    entry.left = q;
    entry.right = v;
    if (q <= state.leaf_limit) set_leaf_entry(state, q);
    if (v <= state.leaf_limit) set_leaf_entry(state, v);
  }

  std::vector<bool> named(max_nodes + 1, false);
  for (int k = 1; k <= max_nodes; ++k) {
    const node_tree_vector& entry = state.tree_nodes[k];
    if (!entry.used) continue;
    if (child_index::in_table(entry.left)) named[entry.left] = true;
    if (child_index::in_table(entry.right)) named[entry.right] = true;
  }
  std::vector<int> roots;
  bool root_found = false;
  for (int k = 1; k <= max_nodes; ++k) {
    if (!state.tree_nodes[k].used || named[k]) continue;
    roots.push_back(k);
    if (root_found) {
      finding found = make_finding(finding::level::error, {}, 0,
                                   "more than one root found for the discourse tree");
      found.code = finding_code::several_roots;
      found.nodes = std::move(roots);
      found.exclaimed = true;
      found.lists_nodes = true;
      log.error(std::move(found));
      return;
    }
    root_found = true;
    state.root_id = k;
  }
  if (!root_found) return;

  int missing = 0;
  std::unique_ptr<node_tree> tree = build_subtree(state, state.root_id, missing);
  if (!tree) {
    no_place_for(log, missing);
    return;
  }
  order_tree(tree.get());
  state.root = std::move(tree);
}

}  // namespace tessmark
