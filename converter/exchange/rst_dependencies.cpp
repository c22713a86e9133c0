#include "converter/exchange/rst_dependencies.h"

#include <algorithm>

namespace tessmark {

namespace {

// The child that heads `node`: among those `eligible`, the one with the lowest start (the
// first in order on a tie); among all children when none is eligible.
template <typename Eligible>
int head_child(const exchange_tree& tree, const exchange_node& node, Eligible eligible) {
  int best = -1;
  for (bool any : {false, true}) {
    for (int c : node.children) {
      const exchange_node& child = tree.nodes[static_cast<std::size_t>(c)];
      if (!any && !eligible(child)) continue;
      if (best == -1 || child.start < tree.nodes[static_cast<std::size_t>(best)].start) best = c;
    }
    if (best != -1) break;
  }
  return best;
}

}  // namespace

dependency_structure rst_dependencies(const exchange_tree& as_read) {
  const exchange_tree& tree = as_read;
  const std::size_t count = tree.nodes.size();
  dependency_structure result;
  result.head.assign(count, 0);
  result.level.assign(count, 0);
  std::vector<int> heading(count, -1);  // [node]: its head child, -1 for a segment

  // Children follow their parents in the tree as read, so a backward pass sees them done.
  for (std::size_t k = count; k-- > 0;) {
    const exchange_node& node = tree.nodes[k];
    if (node.segment) {
      result.head[k] = node.number;
      continue;
    }
    const int c =
        node.multinuc
            ? head_child(tree, node, [](const exchange_node& n) { return !n.satellite; })
            : head_child(tree, node, [](const exchange_node& n) { return n.relation == "span"; });
    heading[k] = c;
    result.head[k] = result.head[static_cast<std::size_t>(c)];
    result.level[k] = result.level[static_cast<std::size_t>(c)] + 1;
  }

  result.rows.resize(tree.segments.size());
  std::vector<int> attachment(tree.segments.size(), 0);
  for (std::size_t k = 0; k < count; ++k) {
    const exchange_node& node = tree.nodes[k];
    const int number = result.head[k];
    dependency_row& row = result.rows[static_cast<std::size_t>(number) - 1];
    if (node.parent == -1) {
      row = {number, 0, "ROOT", 0, static_cast<int>(k)};
      continue;
    }
    const std::size_t parent = static_cast<std::size_t>(node.parent);
    if (heading[parent] == static_cast<int>(k)) continue;
    row = {number, result.head[parent], node.relation + (node.satellite ? "_r" : "_m"), 0,
           static_cast<int>(k)};
    attachment[static_cast<std::size_t>(number) - 1] =
        result.level[parent] + (node.satellite ? 1 : 0);
  }

  // Dense ranks of the attachment levels among the dependents of each head.
  std::vector<std::vector<int>> levels(tree.segments.size() + 1);
  for (const dependency_row& row : result.rows) {
    if (row.head > 0) {
      levels[static_cast<std::size_t>(row.head)].push_back(
          attachment[static_cast<std::size_t>(row.number) - 1]);
    }
  }
  for (std::vector<int>& list : levels) {
    std::sort(list.begin(), list.end());
    list.erase(std::unique(list.begin(), list.end()), list.end());
  }
  for (dependency_row& row : result.rows) {
    if (row.head == 0) continue;
    const std::vector<int>& list = levels[static_cast<std::size_t>(row.head)];
    row.rank =
        static_cast<int>(std::lower_bound(list.begin(), list.end(),
                                          attachment[static_cast<std::size_t>(row.number) - 1]) -
                         list.begin());
  }
  return result;
}

}  // namespace tessmark
