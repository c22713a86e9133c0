// Scoring one RST tree against another the way parser papers do: RST-Parseval (Marcu) over
// every node but the root, and original Parseval (Morey et al. 2017) over the inner nodes,
// each counting agreement on span, nuclearity, relation and both.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

namespace tessmark::evaluate {

// A node of a tree to score, as the .dis writers lay it out: a segment (`segment` >= 0, its
// 0-based place among the text's segments) or a group of children in text order. `satellite` and
// `relation` say how the node stands to its parent ("span" for the nucleus of a span).
struct tree_node {
  int segment = -1;
  bool satellite = false;
  std::string relation;
  std::vector<int> children;  // indexes into scored_tree::nodes
};

// One annotation's tree and the texts of all its segments in text order, also those the tree
// leaves out (a title without a relation), so that two annotations align on their whole texts.
struct scored_tree {
  std::vector<tree_node> nodes;
  int root = -1;
  std::vector<std::string> segment_texts;
};

// A tree that cannot be scored: a node with more than two children that is neither a
// multinuclear group nor one nucleus with satellites. `node` is its index.
class unscorable_tree : public std::runtime_error {
 public:
  unscorable_tree(int node, const std::string& what) : std::runtime_error(what), node_(node) {}
  int node() const { return node_; }

 private:
  int node_;
};

// Two texts whose words differ: the 1-based number of the first token that differs and the
// two tokens ("" past the end of a text).
class token_mismatch : public std::runtime_error {
 public:
  token_mismatch(std::size_t token, std::string gold, std::string predicted);
  std::size_t token() const { return token_; }
  const std::string& gold() const { return gold_; }
  const std::string& predicted() const { return predicted_; }

 private:
  std::size_t token_;
  std::string gold_, predicted_;
};

// Items of one metric and how many of them agree.
struct metric_counts {
  long gold = 0, predicted = 0;
  long span = 0, nuclearity = 0, relation = 0, full = 0;  // S, N, R, F matches
  metric_counts& operator+=(const metric_counts& other);
};

struct document_score {
  metric_counts rst_parseval, original_parseval;
};

// One item of a metric: its span in key units (segments or tokens), what the metric compares
// besides it, and the node of its tree that gives it.
struct scored_item {
  int first = 0, last = 0;
  std::string nuclearity;  // "N" or "S"; for original Parseval "NS", "SN" or "NN"
  std::string relation;    // after the relation classes
  int node = -1;           // index into scored_tree::nodes
};

// The items of both metrics on both sides of one pair.
struct pair_items {
  std::vector<scored_item> gold_rst_parseval, predicted_rst_parseval;
  std::vector<scored_item> gold_original, predicted_original;
};

// Relation names mapped before comparing (e.g. to the 18 RST-DT classes); names not listed
// stay as they are.
using relation_classes = std::unordered_map<std::string, std::string>;

// The segments under each node, first and last (0-based), by node index; {-1, -1} for the
// nodes the root does not reach.
std::vector<std::pair<int, int>> extents(const scored_tree& tree);

// Makes every node binary: a node with one nucleus and several satellites takes the satellites
// on the left of the nucleus first, from the nucleus outward, then those on the right, each
// step a new nucleus "span" node, so S1 S2 N S3 becomes ((S1 (S2 N)) S3). Throws
// unscorable_tree for any other node with more than two children.
void binarise_satellites(scored_tree& tree);

// Scores `predicted` against `gold` (both binary; see binarise_satellites). Spans are segment
// ranges when both trees have the same segments, else token ranges (segment texts split on
// white space), so that segmentation differences cost what they should; throws token_mismatch
// when the token sequences differ.
document_score score_trees(const scored_tree& gold, const scored_tree& predicted,
                           const relation_classes& classes);

// The items that score_trees counts, with the same spans; throws token_mismatch alike.
pair_items collect_items(const scored_tree& gold, const scored_tree& predicted,
                         const relation_classes& classes);

// The matches among the items of a pair, metric by metric.
document_score count_matches(const pair_items& items);

// F1, precision and recall in percent; 0 items on both sides give no figure.
struct figures {
  bool defined = false;
  double f1 = 0, precision = 0, recall = 0;
};
figures percentages(long matches, long gold, long predicted);

}  // namespace tessmark::evaluate
