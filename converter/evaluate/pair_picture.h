// The pictures of a scored pair for the score page: the gold and the predicted tree as they
// were scored, each node whose span has no partner on the other side marked, and each node
// whose partner differs in nuclearity or relation marked and labelled with both values.
#pragma once

#include <string>
#include <vector>

#include "common/tree_picture.h"
#include "converter/evaluate/tree_score.h"

namespace tessmark::evaluate {

// A node marked in the pictures: its segments on each side ("3-5", "3"; empty on the side
// that has no node of its span) and what each side says there ("elaboration NS", "segment").
struct pair_difference {
  std::string gold_segments, predicted_segments;
  std::string gold_label, predicted_label;
};

struct pair_pictures {
  tree_picture::picture gold, predicted;
  std::vector<pair_difference> differences;  // in the order of their spans in the text
};

// Draws both trees of a pair. `items` are those of collect_items for the same trees: their
// spans (segments or tokens) pair the nodes, their labels are the relations shown. Segments
// keep their numbers among all segments of their own text.
pair_pictures draw_pair(const scored_tree& gold, const scored_tree& predicted,
                        const pair_items& items);

}  // namespace tessmark::evaluate
