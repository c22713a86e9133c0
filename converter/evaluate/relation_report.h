// The relation tables of --evaluate: figures per relation label (--per-relation) and the
// confusion matrices of relation and nuclearity (--confusion), TAB-separated with LF ends.
#pragma once

#include <string>
#include <vector>

#include "converter/evaluate/relation_tally.h"

namespace tessmark::evaluate {

// A figure of the relation tables: "%.2f" percent, or "n/a" when its count is 0.
std::string percent_or_na(long matches, long count);

// The header "relation gold predicted matched precision recall F", a row per label in byte
// order, then "all" with the sums, whose F is the R figure of RST-Parseval. Precision is n/a
// without predicted items, recall without gold items; F is 2 x matched / (gold + predicted).
std::string format_per_relation(const relation_tally& tally);

// The same table as fields: the header first, then the rows.
std::vector<std::vector<std::string>> per_relation_rows(const relation_tally& tally);

// One confusion matrix: labels as rows (gold) and columns (predicted); `labels` in the order
// shown.
struct confusion_matrix {
  std::vector<std::string> labels;
  std::vector<std::vector<long>> cells;  // [gold][predicted]
};

// The relation matrix over every label seen on either side, in byte order.
confusion_matrix relation_matrix(const relation_tally& tally);
// The nuclearity matrix, always over N and S.
confusion_matrix nuclearity_matrix(const relation_tally& tally);

// Both matrices, each headed by "gold\predicted" and the column labels, an empty line between.
std::string format_confusion(const relation_tally& tally);

}  // namespace tessmark::evaluate
