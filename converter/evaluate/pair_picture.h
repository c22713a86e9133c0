// The pictures of a scored pair for the score page: the gold and the predicted tree as they
// were scored, each node whose span has no partner on the other side marked, and each node
// whose partner differs in nuclearity or relation marked and labelled with both values.
#pragma once

#include "common/tree_picture.h"
#include "converter/evaluate/tree_score.h"

namespace tessmark::evaluate {

struct pair_pictures {
  tree_picture::picture gold, predicted;
};

// Draws both trees of a pair. `items` are those of collect_items for the same trees: their
// spans (segments or tokens) pair the nodes, their labels are the relations shown. Segments
// keep their numbers among all segments of their own text.
pair_pictures draw_pair(const scored_tree& gold, const scored_tree& predicted,
                        const pair_items& items);

}  // namespace tessmark::evaluate
