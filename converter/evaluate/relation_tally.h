// What the figures per relation and the confusion matrices count: the RST-Parseval items of
// each relation label, and the labels that the two trees give the spans they share.
#pragma once

#include <map>
#include <string>
#include <utility>

#include "converter/evaluate/tree_score.h"

namespace tessmark::evaluate {

// Items of one relation label on each side, and how many of them match on span and relation.
struct relation_counts {
  long gold = 0, predicted = 0, matched = 0;
};

// Counts of (gold value, predicted value) over the items whose span is in both trees.
using confusion_counts = std::map<std::pair<std::string, std::string>, long>;

// The relation figures of one pair, or of several added up.
struct relation_tally {
  std::map<std::string, relation_counts> relations;  // by label, in byte order
  confusion_counts relation_confusion;
  confusion_counts nuclearity_confusion;
  relation_tally& operator+=(const relation_tally& other);
};

// Counts the RST-Parseval items of one pair. Each item pairs at most once, also where a span
// is repeated on a side (a segment without words among token-keyed spans); in the matrices,
// items of a span that agree on nuclearity and relation pair first.
relation_tally tally_relations(const pair_items& items);

}  // namespace tessmark::evaluate
