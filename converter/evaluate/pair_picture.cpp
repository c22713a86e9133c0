#include "converter/evaluate/pair_picture.h"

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
    for (std::size_t k = 0; k < nodes; ++k) {
      if (span_of[k]) node_of.emplace(*span_of[k], static_cast<int>(k));
    }
  }
};

// "elaboration / background (NS / SN)": this side's value first; a value both share once.
std::string both_values(const scored_item& mine, const scored_item& other) {
  std::string label = mine.relation;
  if (other.relation != mine.relation) label += " / " + other.relation;
  if (other.nuclearity != mine.nuclearity) {
    label += " (" + mine.nuclearity + " / " + other.nuclearity + ")";
  }
  return label;
}

tree_picture::picture draw_side(const scored_tree& tree, const side& mine, const side& other) {
  tree_picture::picture_tree picture;
  picture.root = tree.root;
  picture.nodes.resize(tree.nodes.size());
  for (std::size_t k = 0; k < tree.nodes.size(); ++k) {
    const tree_node& n = tree.nodes[k];
    tree_picture::picture_node& p = picture.nodes[k];
    if (n.children.size() == 2) {
      p.is_segment = false;
      p.left = n.children[0];
      p.right = n.children[1];
      p.order = std::string(tree.nodes[p.left].satellite ? "S" : "N") +
                (tree.nodes[p.right].satellite ? "S" : "N");
      if (mine.inner[k] != nullptr) p.name = mine.inner[k]->relation;
    } else {
      p.segment_id = n.segment + 1;
      if (n.segment >= 0) p.text = tree.segment_texts[static_cast<std::size_t>(n.segment)];
    }
    if (!mine.span_of[k]) continue;
    const auto partner = other.node_of.find(*mine.span_of[k]);
    if (partner == other.node_of.end()) {
      p.mark = tree_picture::node_mark::unmatched;
      continue;
    }
    const scored_item* theirs = other.inner[static_cast<std::size_t>(partner->second)];
    if (mine.inner[k] == nullptr || theirs == nullptr) continue;
    if (mine.inner[k]->nuclearity != theirs->nuclearity ||
        mine.inner[k]->relation != theirs->relation) {
      p.mark = tree_picture::node_mark::differs;
      p.name = both_values(*mine.inner[k], *theirs);
    }
  }
  return tree_picture::draw_tree(picture);
}

}  // namespace

pair_pictures draw_pair(const scored_tree& gold, const scored_tree& predicted,
                        const pair_items& items) {
  const side g(gold.nodes.size(), items.gold_rst_parseval, items.gold_original);
  const side p(predicted.nodes.size(), items.predicted_rst_parseval, items.predicted_original);
  return {draw_side(gold, g, p), draw_side(predicted, p, g)};
}

}  // namespace tessmark::evaluate
