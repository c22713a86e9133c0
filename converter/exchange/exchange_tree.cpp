#include "converter/exchange/exchange_tree.h"

#include <algorithm>
#include <utility>

namespace tessmark {

namespace {

bool in_table(int id) { return id >= 1 && id <= max_nodes; }

// The children of every node of the table, in id order, as one flat list.
struct child_lists {
  std::vector<int> first;  // [id]: where its children start in `ids`; [id + 1] where they end
  std::vector<int> ids;

  explicit child_lists(const tessmark_state& state) : first(max_nodes + 2, 0) {
    for (int id = 1; id <= max_nodes; ++id) {
      const node_vector& node = state.nodes[id];
      if (node.declared && in_table(node.parent)) ++first[node.parent + 1];
    }
    for (int id = 1; id <= max_nodes + 1; ++id) first[id] += first[id - 1];
    ids.resize(static_cast<std::size_t>(first[max_nodes + 1]));
    std::vector<int> next(first.begin(), first.end() - 1);
    for (int id = 1; id <= max_nodes; ++id) {
      const node_vector& node = state.nodes[id];
      if (node.declared && in_table(node.parent))
        ids[static_cast<std::size_t>(next[node.parent]++)] = id;
    }
  }
  bool empty(int id) const { return first[id] == first[id + 1]; }
  template <typename F>
  void each(int id, F f) const {
    for (int k = first[id]; k < first[id + 1]; ++k) f(ids[static_cast<std::size_t>(k)]);
  }
};

// The nodes of a parent chain that loops, starting from a node that no root reaches.
std::vector<int> cycle_from(const tessmark_state& state, int start) {
  std::vector<int> step(max_nodes + 1, -1);
  std::vector<int> path;
  int id = start;
  while (step[id] == -1) {
    step[id] = static_cast<int>(path.size());
    path.push_back(id);
    id = state.nodes[id].parent;
  }
  std::vector<int> cycle(path.begin() + step[id], path.end());
  std::sort(cycle.begin(), cycle.end());
  return cycle;
}

// The number the file writes for a parent that names no node (RS3 groups sit higher).
int written_parent(const tessmark_state& state, int parent) {
  if (state.naming == node_naming::segments_and_groups && parent > state.leaf_limit) {
    return parent - state.leaf_limit;
  }
  return parent;
}

// Lowest and highest segment numbers of the subtree under `top`.
std::pair<int, int> segment_range(const exchange_tree& tree, int top) {
  std::pair<int, int> range{-1, -1};
  std::vector<int> pending{top};
  while (!pending.empty()) {
    const exchange_node& node = tree.nodes[static_cast<std::size_t>(pending.back())];
    pending.pop_back();
    if (node.segment) {
      if (range.first == -1 || node.number < range.first) range.first = node.number;
      if (node.number > range.second) range.second = node.number;
    }
    pending.insert(pending.end(), node.children.begin(), node.children.end());
  }
  return range;
}

void replace_child(exchange_tree& tree, int parent, int old_child, int new_child) {
  if (parent == -1) {
    tree.root = new_child;
    return;
  }
  std::vector<int>& siblings = tree.nodes[static_cast<std::size_t>(parent)].children;
  *std::find(siblings.begin(), siblings.end(), old_child) = new_child;
}

void remove_child(exchange_tree& tree, int parent, int child) {
  std::vector<int>& siblings = tree.nodes[static_cast<std::size_t>(parent)].children;
  siblings.erase(std::find(siblings.begin(), siblings.end(), child));
}

int add_node(exchange_tree& tree, exchange_node node) {
  tree.nodes.push_back(std::move(node));
  return static_cast<int>(tree.nodes.size()) - 1;
}

// A new root above a root group that has a satellite of its own; the old root becomes its
// "span" nucleus, so that the satellite can move up beside it.
void add_root_above_satellites(exchange_tree& tree) {
  const exchange_node& root = tree.nodes[static_cast<std::size_t>(tree.root)];
  if (root.segment) return;
  const bool has_satellite = std::any_of(root.children.begin(), root.children.end(), [&](int c) {
    return tree.nodes[static_cast<std::size_t>(c)].satellite;
  });
  if (!has_satellite) return;
  exchange_node top;
  top.start = 1;
  top.end = static_cast<int>(tree.segments.size());
  top.children = {tree.root};
  const int old_root = tree.root;
  tree.root = add_node(tree, std::move(top));
  exchange_node& nucleus = tree.nodes[static_cast<std::size_t>(old_root)];
  nucleus.parent = tree.root;
  nucleus.relation = "span";
}

// A satellite of a "span" node belongs to the span group above that node.
void raise_satellites(exchange_tree& tree) {
  for (std::size_t i = 0; i < tree.nodes.size(); ++i) {
    const exchange_node& node = tree.nodes[i];
    if (!node.satellite || node.parent == -1) continue;
    const exchange_node& holder = tree.nodes[static_cast<std::size_t>(node.parent)];
    if (holder.relation != "span" || holder.parent == -1) continue;
    const int from = node.parent;
    const int to = holder.parent;
    remove_child(tree, from, static_cast<int>(i));
    tree.nodes[static_cast<std::size_t>(to)].children.push_back(static_cast<int>(i));
    tree.nodes[i].parent = to;
  }
}

// A leaf holds no children, so a segment that still has some becomes a group over itself
// (as the "span" nucleus) and them, in its place and with its relation.
void wrap_segments_with_children(exchange_tree& tree) {
  const std::size_t count = tree.nodes.size();
  for (std::size_t i = 0; i < count; ++i) {
    if (!tree.nodes[i].segment || tree.nodes[i].children.empty()) continue;
    exchange_node group;
    group.satellite = tree.nodes[i].satellite;
    group.relation = tree.nodes[i].relation;
    group.parent = tree.nodes[i].parent;
    group.children.push_back(static_cast<int>(i));
    group.children.insert(group.children.end(), tree.nodes[i].children.begin(),
                          tree.nodes[i].children.end());
    const int g = add_node(tree, std::move(group));
    exchange_node& segment = tree.nodes[i];
    segment.children.clear();
    segment.satellite = false;
    segment.relation = "span";
    replace_child(tree, segment.parent, static_cast<int>(i), g);
    for (int c : tree.nodes[static_cast<std::size_t>(g)].children) {
      tree.nodes[static_cast<std::size_t>(c)].parent = g;
    }
    std::tie(tree.nodes[static_cast<std::size_t>(g)].start,
             tree.nodes[static_cast<std::size_t>(g)].end) = segment_range(tree, g);
  }
}

// A node (but the root) with one child gives its place to that child. A nucleus is the node it
// fills, so it takes the node's relation and nuclearity: a satellite group over one "span"
// child would otherwise leave a second "span" nucleus beside its parent's. A lone satellite
// keeps its own.
void drop_single_child_nodes(exchange_tree& tree) {
  for (std::size_t i = 0; i < tree.nodes.size(); ++i) {
    exchange_node& node = tree.nodes[i];
    if (node.children.size() != 1 || node.parent == -1) continue;
    const int child = node.children.front();
    const int parent = node.parent;
    replace_child(tree, parent, static_cast<int>(i), child);
    exchange_node& moved = tree.nodes[static_cast<std::size_t>(child)];
    moved.parent = parent;
    if (!moved.satellite) {
      moved.relation = node.relation;
      moved.satellite = node.satellite;
    }
    node.children.clear();
    node.parent = -1;
  }
}

void order_children(exchange_tree& tree) {
  for (exchange_node& node : tree.nodes) {
    std::stable_sort(node.children.begin(), node.children.end(), [&](int a, int b) {
      const exchange_node& x = tree.nodes[static_cast<std::size_t>(a)];
      const exchange_node& y = tree.nodes[static_cast<std::size_t>(b)];
      return x.start != y.start ? x.start < y.start : x.end > y.end;
    });
  }
}

// M(c1, c2, ..., cn) becomes M(c1, X1(c2, X2(..., (cn-1, cn)))); each X is a nucleus with the
// relation of its first child.
void binarise_multinuclear_groups(exchange_tree& tree) {
  const std::size_t count = tree.nodes.size();
  for (std::size_t i = 0; i < count; ++i) {
    if (!tree.nodes[i].multinuc || tree.nodes[i].children.size() <= 2) continue;
    int current = static_cast<int>(i);
    while (tree.nodes[static_cast<std::size_t>(current)].children.size() > 2) {
      std::vector<int> rest(tree.nodes[static_cast<std::size_t>(current)].children.begin() + 1,
                            tree.nodes[static_cast<std::size_t>(current)].children.end());
      exchange_node chain;
      chain.multinuc = true;
      chain.relation = tree.nodes[static_cast<std::size_t>(rest.front())].relation;
      chain.start = tree.nodes[static_cast<std::size_t>(rest.front())].start;
      chain.end = tree.nodes[static_cast<std::size_t>(rest.back())].end;
      chain.parent = current;
      chain.children = rest;
      const int x = add_node(tree, std::move(chain));
      for (int c : rest) tree.nodes[static_cast<std::size_t>(c)].parent = x;
      std::vector<int>& children = tree.nodes[static_cast<std::size_t>(current)].children;
      children.resize(1);
      children.push_back(x);
      current = x;
    }
  }
}

// Keeps only the nodes under the root, in pre-order, so that the root is node 0.
exchange_tree compact(const exchange_tree& tree) {
  exchange_tree out;
  std::vector<int> index(tree.nodes.size(), -1);
  std::vector<int> pending{tree.root};
  while (!pending.empty()) {
    const int old = pending.back();
    pending.pop_back();
    index[static_cast<std::size_t>(old)] = static_cast<int>(out.nodes.size());
    out.nodes.push_back(tree.nodes[static_cast<std::size_t>(old)]);
    const std::vector<int>& children = tree.nodes[static_cast<std::size_t>(old)].children;
    pending.insert(pending.end(), children.rbegin(), children.rend());
  }
  for (exchange_node& node : out.nodes) {
    if (node.parent != -1) node.parent = index[static_cast<std::size_t>(node.parent)];
    for (int& c : node.children) c = index[static_cast<std::size_t>(c)];
  }
  out.root = 0;
  out.segments.reserve(tree.segments.size());
  for (int s : tree.segments) out.segments.push_back(index[static_cast<std::size_t>(s)]);
  return out;
}

}  // namespace

exchange_reading read_exchange_tree(const tessmark_state& state) {
  exchange_reading result;
  const std::vector<node_vector>& table = state.nodes;
  int declared = 0;
  bool any_relation = false;
  for (int id = 1; id <= max_nodes; ++id) {
    const node_vector& node = table[id];
    if (!node.declared) continue;
    ++declared;
    if (node.parent == -1) continue;
    any_relation = true;
    if (!in_table(node.parent) || !table[node.parent].declared) {
      result.problem = node_name(state, id) + " names parent " +
                       std::to_string(written_parent(state, node.parent)) +
                       ", which is no node of the file";
      return result;
    }
  }
  if (declared == 0) {
    result.problem = "no segments";
    return result;
  }
  const child_lists children(state);

  // A lone segment is the text when nothing else is; beside a tree it has no place in it.
  std::vector<int> roots;
  for (int id = 1; id <= max_nodes; ++id) {
    const node_vector& node = table[id];
    if (!node.declared || node.parent != -1) continue;
    if (any_relation && id <= state.leaf_limit && children.empty(id)) {
      result.left_out.push_back(id);
    } else {
      roots.push_back(id);
    }
  }
  if (roots.size() > 1) {
    result.problem = "several roots (" + node_names(state, roots) + ")";
    return result;
  }

  // Pre-order from the root; the nodes it does not reach hang in a cycle.
  std::vector<int> order;
  order.reserve(static_cast<std::size_t>(declared));
  if (!roots.empty()) {
    std::vector<int> pending{roots.front()};
    while (!pending.empty()) {
      const int id = pending.back();
      pending.pop_back();
      order.push_back(id);
      for (int k = children.first[id + 1] - 1; k >= children.first[id]; --k) {
        pending.push_back(children.ids[static_cast<std::size_t>(k)]);
      }
    }
  }
  if (order.size() + result.left_out.size() < static_cast<std::size_t>(declared)) {
    std::vector<bool> reached(max_nodes + 1, false);
    for (int id : order) reached[id] = true;
    for (int id : result.left_out) reached[id] = true;
    int start = 1;
    while (!table[start].declared || reached[start]) ++start;
    result.problem = "a cycle (" + node_names(state, cycle_from(state, start)) + ")";
    return result;
  }

  exchange_tree tree;
  std::vector<int> index(max_nodes + 1, -1);
  tree.nodes.resize(order.size());
  for (std::size_t k = 0; k < order.size(); ++k) index[order[k]] = static_cast<int>(k);
  std::vector<int> segment_ids;
  for (std::size_t k = 0; k < order.size(); ++k) {
    const int id = order[k];
    const node_vector& source = table[id];
    exchange_node& node = tree.nodes[k];
    node.table_id = id;
    node.segment = id <= state.leaf_limit;
    node.satellite = source.satellite && source.parent != -1;
    node.multinuc = !node.segment && source.multinuc;
    node.relation = source.relation;
    node.parent = source.parent == -1 ? -1 : index[source.parent];
    children.each(id, [&](int c) { node.children.push_back(index[c]); });
    if (node.segment) segment_ids.push_back(id);
  }
  // Numbered in the order the file gives them.
  std::sort(segment_ids.begin(), segment_ids.end(), [&](int a, int b) {
    return table[a].line != table[b].line ? table[a].line < table[b].line : a < b;
  });
  for (std::size_t n = 0; n < segment_ids.size(); ++n) {
    const int k = index[segment_ids[n]];
    tree.nodes[static_cast<std::size_t>(k)].number = static_cast<int>(n) + 1;
    tree.segments.push_back(k);
  }

  // Children come after their parents in pre-order, so a backward pass sees them done.
  std::vector<std::pair<int, int>> whole(order.size(), {-1, -1});
  auto widen = [](std::pair<int, int>& range, std::pair<int, int> by) {
    if (by.first == -1) return;
    if (range.first == -1 || by.first < range.first) range.first = by.first;
    if (by.second > range.second) range.second = by.second;
  };
  for (std::size_t k = order.size(); k-- > 0;) {
    exchange_node& node = tree.nodes[k];
    std::pair<int, int> own{-1, -1};
    if (node.segment) own = {node.number, node.number};
    std::pair<int, int> all = own;
    for (int c : node.children) {
      const std::pair<int, int> below = whole[static_cast<std::size_t>(c)];
      widen(all, below);
      if (!node.segment && !tree.nodes[static_cast<std::size_t>(c)].satellite) widen(own, below);
    }
    if (all.first == -1) {
      result.problem = node_name(state, node.table_id) + " has no segment below it";
      return result;
    }
    if (own.first == -1) own = all;  // a group of satellites only
    whole[k] = all;
    node.start = own.first;
    node.end = own.second;
  }
  tree.root = 0;
  result.tree = std::move(tree);
  return result;
}

exchange_tree dis_tree(const exchange_tree& as_read, bool binary) {
  exchange_tree tree = as_read;
  add_root_above_satellites(tree);
  raise_satellites(tree);
  wrap_segments_with_children(tree);
  drop_single_child_nodes(tree);
  order_children(tree);
  if (binary) binarise_multinuclear_groups(tree);
  return compact(tree);
}

}  // namespace tessmark
