/*
 * Scores a predicted tree against a gold tree under two metrics. collect_items decides how spans
 * are keyed, walks both trees and turns nodes into items; count_matches then compares the item
 * lists, and percentages turns counts into figures. binarise_satellites is a separate step that
 * changes a tree in place, and it has to run before scoring where nodes may have more than two
 * children, because the original Parseval items come from nodes with exactly two. Walks use
 * explicit stacks, so deep trees do not exhaust the call stack.
 */
#include "converter/evaluate/tree_score.h"

#include <algorithm>
#include <string_view>
#include <tuple>

namespace tessmark::evaluate {

namespace {

// Splits the texts at ASCII whitespace into one running list and notes the first and last token of
// each text. "a b" and "c" give the ranges (0,1) and (2,2); a text without words gets an end one
// below its start, such as (2,1) after two tokens.
std::vector<std::string> tokens_of(const std::vector<std::string>& texts,
                                   std::vector<std::pair<int, int>>* ranges) {
  std::vector<std::string> tokens;
  for (const std::string& text : texts) {
    const int start = static_cast<int>(tokens.size());
    std::size_t at = 0;
    while (at < text.size()) {
      at = text.find_first_not_of(" \t\r\n\f\v", at);
      if (at == std::string::npos) break;
      std::size_t end = text.find_first_of(" \t\r\n\f\v", at);
      if (end == std::string::npos) end = text.size();
      tokens.emplace_back(text, at, end - at);
      at = end;
    }
    if (ranges != nullptr) ranges->push_back({start, static_cast<int>(tokens.size()) - 1});
  }
  return tokens;
}

// Segment ranges become key ranges: the segments themselves, or their tokens.
struct span_keys {
  // Empty means that segment numbers serve as keys directly; otherwise it is indexed by segment
  // number.
  std::vector<std::pair<int, int>> of_segment;
  std::pair<int, int> operator()(int first, int last) const {
    if (of_segment.empty()) return {first, last};
    return {of_segment[first].first, of_segment[last].second};
  }
};

// Returns a reference to one of its arguments, so both must outlive the result. A relation that
// the classes do not list stays as it is.
const std::string& mapped(const std::string& relation, const relation_classes& classes) {
  auto found = classes.find(relation);
  return found == classes.end() ? relation : found->second;
}

// Walks from the root and adds up to two items per node: one for RST-Parseval with the node's own
// role and relation, and one for the original metric that describes how its two children are
// joined.
void collect(const scored_tree& tree, const span_keys& keys, const relation_classes& classes,
             std::vector<scored_item>& rst_parseval, std::vector<scored_item>& original) {
  const std::vector<std::pair<int, int>> extent = extents(tree);
  std::vector<int> stack{tree.root};
  while (!stack.empty()) {
    const int k = stack.back();
    stack.pop_back();
    const tree_node& n = tree.nodes[k];
    const auto [first, last] = keys(extent[k].first, extent[k].second);
    // The root has no parent and hence no role or relation towards one.
    if (k != tree.root) {
      rst_parseval.push_back(
          {first, last, n.satellite ? "S" : "N", mapped(n.relation, classes), k});
    }
    if (n.children.size() == 2) {
      const tree_node& left = tree.nodes[n.children[0]];
      const tree_node& right = tree.nodes[n.children[1]];
      std::string nuclearity =
          std::string(left.satellite ? "S" : "N") + (right.satellite ? "S" : "N");
      // A nucleus beside a satellite carries "span", and the satellite names the relation. With
      // "span" on the left and "elaboration" on the right the item is NS, elaboration; between two
      // nuclei the left one's relation is taken.
      const std::string& relation = left.relation != "span" ? left.relation : right.relation;
      original.push_back({first, last, std::move(nuclearity), mapped(relation, classes), k});
    }
    for (int child : n.children) stack.push_back(child);
  }
}

// How many items of `a` find a partner in `b` that agrees on what `key` picks; each item
// pairs at most once.
template <typename Key>
long matches(const std::vector<scored_item>& a, const std::vector<scored_item>& b, Key key) {
  using key_type = decltype(key(a.front()));
  std::vector<key_type> left, right;
  for (const scored_item& i : a) left.push_back(key(i));
  for (const scored_item& i : b) right.push_back(key(i));
  std::sort(left.begin(), left.end());
  std::sort(right.begin(), right.end());
  long count = 0;
  auto l = left.begin();
  auto r = right.begin();
  while (l != left.end() && r != right.end()) {
    if (*l < *r) {
      ++l;
    } else if (*r < *l) {
      ++r;
    } else {
      ++count;
      ++l;
      ++r;
    }
  }
  return count;
}

metric_counts count(const std::vector<scored_item>& gold,
                    const std::vector<scored_item>& predicted) {
  metric_counts c;
  c.gold = static_cast<long>(gold.size());
  c.predicted = static_cast<long>(predicted.size());
  if (gold.empty() || predicted.empty()) return c;
  c.span = matches(gold, predicted,
                   [](const scored_item& i) { return std::make_pair(i.first, i.last); });
  c.nuclearity = matches(gold, predicted, [](const scored_item& i) {
    // The view avoids a copy of the string and points into the items, which outlive the keys made
    // from them.
    return std::make_tuple(i.first, i.last, std::string_view(i.nuclearity));
  });
  c.relation = matches(gold, predicted, [](const scored_item& i) {
    return std::make_tuple(i.first, i.last, std::string_view(i.relation));
  });
  c.full = matches(gold, predicted, [](const scored_item& i) {
    return std::make_tuple(i.first, i.last, std::string_view(i.nuclearity),
                           std::string_view(i.relation));
  });
  return c;
}

}  // namespace

std::vector<std::pair<int, int>> extents(const scored_tree& tree) {
  // Nodes that the root does not reach, such as those skipped by binarise_satellites, keep (-1,
  // -1).
  std::vector<std::pair<int, int>> extent(tree.nodes.size(), {-1, -1});
  std::vector<std::pair<int, bool>> stack{{tree.root, false}};
  while (!stack.empty()) {
    auto [k, children_done] = stack.back();
    stack.pop_back();
    const tree_node& n = tree.nodes[k];
    if (n.children.empty()) {
      extent[k] = {n.segment, n.segment};
      continue;
    }
    if (!children_done) {
      // The node goes back below its children, so it comes up again once all of their extents are
      // known.
      stack.push_back({k, true});
      for (int child : n.children) stack.push_back({child, false});
      continue;
    }
    // Starts from a real child, because the initial -1 would win every minimum.
    extent[k] = extent[n.children.front()];
    for (int child : n.children) {
      extent[k].first = std::min(extent[k].first, extent[child].first);
      extent[k].second = std::max(extent[k].second, extent[child].second);
    }
  }
  return extent;
}

token_mismatch::token_mismatch(std::size_t token, std::string gold, std::string predicted)
    : std::runtime_error("the texts differ at token " + std::to_string(token)),
      token_(token),
      gold_(std::move(gold)),
      predicted_(std::move(predicted)) {}

metric_counts& metric_counts::operator+=(const metric_counts& other) {
  gold += other.gold;
  predicted += other.predicted;
  span += other.span;
  nuclearity += other.nuclearity;
  relation += other.relation;
  full += other.full;
  return *this;
}

// Makes each node with more than two children binary by nesting its satellites around its single
// nucleus. It changes the tree node by node, so when it throws, nodes handled earlier are already
// rewritten.
void binarise_satellites(scored_tree& tree) {
  // A node with one child stands for that child, which keeps its own role.
  auto skip_single = [&](int k) {
    while (tree.nodes[k].children.size() == 1) k = tree.nodes[k].children[0];
    return k;
  };
  tree.root = skip_single(tree.root);
  // Nodes are appended while the loop runs; those are binary already.
  const std::size_t given = tree.nodes.size();
  for (std::size_t k = 0; k < given; ++k) {
    for (int& child : tree.nodes[k].children) child = skip_single(child);
    // A copy, because push_back below may move the nodes and leave a reference into them dangling.
    const std::vector<int> children = tree.nodes[k].children;
    if (children.size() <= 2) continue;
    auto is_nucleus = [&](int c) { return !tree.nodes[c].satellite; };
    const long nuclei = std::count_if(children.begin(), children.end(), is_nucleus);
    // The nesting needs one nucleus to start from; with none or several there is no single way to
    // do it.
    if (nuclei != 1) {
      throw unscorable_tree(static_cast<int>(k), "a node with " + std::to_string(children.size()) +
                                                     " children and " + std::to_string(nuclei) +
                                                     " nuclei cannot be made binary");
    }
    const std::size_t at = static_cast<std::size_t>(
        std::find_if(children.begin(), children.end(), is_nucleus) - children.begin());
    // The satellites on the left attach first, from the nucleus outward, then those on the
    // right; each step is a new nucleus "span" node, and the last pair becomes the node's own.
    std::vector<std::pair<int, int>> steps;  // (satellite on the left, or on the right)
    // For children s0 s1 n s3 the steps are s1, s0, s3. The new nodes are (s1 n) and (s0 (s1 n)),
    // and the node itself ends with the children (s0 (s1 n)) and s3, in text order.
    for (std::size_t j = at; j-- > 0;) steps.push_back({children[j], -1});
    for (std::size_t j = at + 1; j < children.size(); ++j) steps.push_back({-1, children[j]});
    int current = children[at];
    auto pair_with = [&](const std::pair<int, int>& step) {
      return step.first >= 0 ? std::vector<int>{step.first, current}
                             : std::vector<int>{current, step.second};
    };
    // Stops before the last step, which needs no new node, as the node at k takes that pair
    // itself.
    for (std::size_t s = 0; s + 1 < steps.size(); ++s) {
      tree_node span_node;
      span_node.relation = "span";
      span_node.children = pair_with(steps[s]);
      tree.nodes.push_back(std::move(span_node));
      current = static_cast<int>(tree.nodes.size()) - 1;
    }
    tree.nodes[k].children = pair_with(steps.back());
  }
}

document_score score_trees(const scored_tree& gold, const scored_tree& predicted,
                           const relation_classes& classes) {
  return count_matches(collect_items(gold, predicted, classes));
}

pair_items collect_items(const scored_tree& gold, const scored_tree& predicted,
                         const relation_classes& classes) {
  span_keys gold_keys, predicted_keys;
  // Equal segment texts let segment numbers be compared directly. If they differ, spans are keyed
  // by tokens, so that two segmentations of the same words remain comparable.
  if (gold.segment_texts != predicted.segment_texts) {
    const std::vector<std::string> a = tokens_of(gold.segment_texts, &gold_keys.of_segment);
    const std::vector<std::string> b =
        tokens_of(predicted.segment_texts, &predicted_keys.of_segment);
    const std::size_t common = std::min(a.size(), b.size());
    std::size_t k = 0;
    while (k < common && a[k] == b[k]) ++k;
    // Also catches a text that merely ends early: with 5 tokens against the same first 3, the
    // error names token 4 and an empty string for the shorter side. Token numbers in the error
    // start at 1.
    if (k < common || a.size() != b.size()) {
      throw token_mismatch(k + 1, k < a.size() ? a[k] : std::string(),
                           k < b.size() ? b[k] : std::string());
    }
  }
  pair_items items;
  collect(gold, gold_keys, classes, items.gold_rst_parseval, items.gold_original);
  collect(predicted, predicted_keys, classes, items.predicted_rst_parseval,
          items.predicted_original);
  return items;
}

document_score count_matches(const pair_items& items) {
  return {count(items.gold_rst_parseval, items.predicted_rst_parseval),
          count(items.gold_original, items.predicted_original)};
}

// F1 comes straight from the counts, as 2PR / (P + R) reduces to 2 * matches / (gold + predicted).
// For 6 matches, 8 gold and 12 predicted items, precision is 50, recall 75 and F1 60.
figures percentages(long matches, long gold, long predicted) {
  figures f;
  // Without items on either side there is nothing to divide by; callers look at defined before
  // they print.
  if (gold + predicted == 0) return f;
  f.defined = true;
  f.f1 = 200.0 * static_cast<double>(matches) / static_cast<double>(gold + predicted);
  // A single empty side counts as 0 and stays defined, since the other side has items that were
  // missed or added.
  f.precision =
      predicted == 0 ? 0 : 100.0 * static_cast<double>(matches) / static_cast<double>(predicted);
  f.recall = gold == 0 ? 0 : 100.0 * static_cast<double>(matches) / static_cast<double>(gold);
  return f;
}

}  // namespace tessmark::evaluate
