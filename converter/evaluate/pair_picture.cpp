/*
 * Compares two scored trees by the spans of their nodes and draws both. draw_pair() builds a side
 * for each tree from the scored items; draw_side() looks up the spans of one side in the other to
 * mark its nodes, and differences() lists the mismatches by the same lookup. Both use differ(), so
 * pictures and list agree on what counts as a difference. The items must come from these same
 * trees, because their node numbers are used as indices.
 */
#include "converter/evaluate/pair_picture.h"

#include <algorithm>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace tessmark::evaluate {

namespace {

using span = std::pair<int, int>;

// What one side says of its nodes: the span of each node that has one (all but a root
// segment), and the nuclearity and relation of each inner node, as original Parseval reads them.
struct side {
  std::vector<std::optional<span>> span_of;
  // Points into the item vectors given to the constructor, which must outlive the side and stay
  // unchanged. Null for nodes without an original Parseval item.
  std::vector<const scored_item*> inner;
  std::map<span, int> node_of;  // the first node of each span

  side(std::size_t nodes, const std::vector<scored_item>& rst_parseval,
       const std::vector<scored_item>& original)
      : span_of(nodes), inner(nodes, nullptr) {
    for (const scored_item& i : rst_parseval) span_of[i.node] = span{i.first, i.last};
    for (const scored_item& i : original) {
      span_of[i.node] = span{i.first, i.last};
      inner[i.node] = &i;
    }
    // Goes by rising node number, and emplace() keeps an existing entry, so where nodes share a
    // span the lowest number stands for it.
    for (std::size_t k = 0; k < nodes; ++k) {
      if (span_of[k]) node_of.emplace(*span_of[k], static_cast<int>(k));
    }
  }
};

// "elaboration / background (NS / SN)": this side's value first; a value both share once.
std::string both_values(const scored_item& mine, const scored_item& other) {
  // With "elaboration" on both sides but NS here and SN there, the result is "elaboration (NS /
  // SN)".
  std::string label = mine.relation;
  if (other.relation != mine.relation) label += " / " + other.relation;
  if (other.nuclearity != mine.nuclearity) {
    label += " (" + mine.nuclearity + " / " + other.nuclearity + ")";
  }
  return label;
}

// Two inner nodes of one span that say different things; a segment and a group over the same
// words have nothing to compare.
bool differ(const scored_item* mine, const scored_item* theirs) {
  return mine != nullptr && theirs != nullptr &&
         (mine->nuclearity != theirs->nuclearity || mine->relation != theirs->relation);
}

tree_picture::picture draw_side(const scored_tree& tree, const side& mine, const side& other) {
  tree_picture::picture_tree picture;
  picture.root = tree.root;
  picture.nodes.resize(tree.nodes.size());
  for (std::size_t k = 0; k < tree.nodes.size(); ++k) {
    const tree_node& n = tree.nodes[k];
    tree_picture::picture_node& p = picture.nodes[k];
    // Expects a binary tree: a node without exactly two children is drawn as a segment.
    if (n.children.size() == 2) {
      p.is_segment = false;
      p.left = n.children[0];
      p.right = n.children[1];
      // The nuclearity is stored on the children, so the order is read from them: a nucleus
      // followed by a satellite gives "NS".
      p.order = std::string(tree.nodes[p.left].satellite ? "S" : "N") +
                (tree.nodes[p.right].satellite ? "S" : "N");
      if (mine.inner[k] != nullptr) p.name = mine.inner[k]->relation;
    } else {
      // Segments are counted from 0 in the tree and from 1 in the picture; a node with segment -1
      // gets number 0 and no text.
      p.segment_id = n.segment + 1;
      if (n.segment >= 0) p.text = tree.segment_texts[static_cast<std::size_t>(n.segment)];
    }
    // A node without a span, such as a root segment, has nothing to compare and stays unmarked.
    if (!mine.span_of[k]) continue;
    const auto partner = other.node_of.find(*mine.span_of[k]);
    if (partner == other.node_of.end()) {
      p.mark = tree_picture::node_mark::unmatched;
      continue;
    }
    const scored_item* theirs = other.inner[static_cast<std::size_t>(partner->second)];
    if (differ(mine.inner[k], theirs)) {
      p.mark = tree_picture::node_mark::differs;
      // Replaces the plain relation set above. Both pointers can be followed here because differ()
      // is false when either is null.
      p.name = both_values(*mine.inner[k], *theirs);
    }
  }
  return tree_picture::draw_tree(picture);
}

// Extents count from 0 and include both ends: {2, 4} gives "3-5" and {2, 2} gives "3".
std::string segments(const std::vector<std::pair<int, int>>& extent, int node) {
  const auto [first, last] = extent[static_cast<std::size_t>(node)];
  return first == last ? std::to_string(first + 1)
                       : std::to_string(first + 1) + "-" + std::to_string(last + 1);
}

std::string label(const side& s, int node) {
  const scored_item* inner = s.inner[static_cast<std::size_t>(node)];
  return inner == nullptr ? "segment" : inner->relation + " " + inner->nuclearity;
}

// The marked nodes of both sides, a node in both trees once, ordered by span (wider first).
std::vector<pair_difference> differences(const scored_tree& gold, const side& g,
                                         const scored_tree& predicted, const side& p) {
  const auto gold_extent = extents(gold);
  const auto predicted_extent = extents(predicted);
  std::vector<std::pair<std::pair<int, int>, pair_difference>> found;
  // A node of -1 means that side has no node with this span; its strings then stay empty.
  auto add = [&](const span& at, int gold_node, int predicted_node) {
    pair_difference d;
    if (gold_node >= 0) {
      d.gold_segments = segments(gold_extent, gold_node);
      d.gold_label = label(g, gold_node);
    }
    if (predicted_node >= 0) {
      d.predicted_segments = segments(predicted_extent, predicted_node);
      d.predicted_label = label(p, predicted_node);
    }
    // The end is negated so that a plain ascending sort puts wider spans first: {0, 4} has the key
    // (0, -4), which comes before (0, -2) for {0, 2}.
    found.push_back({{at.first, -at.second}, std::move(d)});
  };
  for (const auto& [at, node] : g.node_of) {
    const auto partner = p.node_of.find(at);
    if (partner == p.node_of.end()) {
      add(at, node, -1);
    } else if (differ(g.inner[static_cast<std::size_t>(node)],
                      p.inner[static_cast<std::size_t>(partner->second)])) {
      add(at, node, partner->second);
    }
  }
  // Spans found on both sides were dealt with in the loop above, so only those missing from the
  // gold tree are added here.
  for (const auto& [at, node] : p.node_of) {
    if (g.node_of.count(at) == 0) add(at, -1, node);
  }
  // Compares the keys alone, as pair_difference has no order of its own.
  std::stable_sort(found.begin(), found.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<pair_difference> out;
  for (auto& [key, d] : found) out.push_back(std::move(d));
  return out;
}

}  // namespace

pair_pictures draw_pair(const scored_tree& gold, const scored_tree& predicted,
                        const pair_items& items) {
  const side g(gold.nodes.size(), items.gold_rst_parseval, items.gold_original);
  const side p(predicted.nodes.size(), items.predicted_rst_parseval, items.predicted_original);
  pair_pictures out{draw_side(gold, g, p), draw_side(predicted, p, g), {}};
  out.differences = differences(gold, g, predicted, p);
  return out;
}

}  // namespace tessmark::evaluate
