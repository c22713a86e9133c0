// What --evaluate prints and writes: the micro-averaged figures on standard output and the
// per-document table of counts.
#pragma once

#include <string>
#include <vector>

#include "converter/evaluate/tree_score.h"

namespace tessmark::evaluate {

// One scored pair: the gold file's name and its counts.
struct document_row {
  std::string document;
  document_score score;
};

// "126 documents scored, 0 left out", then a line of F1 figures per metric (label padded to 19
// characters, figures "%5.2f"), each followed by precision and recall lines when the metric's
// gold and predicted item counts differ.
std::string format_summary(std::size_t scored, std::size_t left_out, const document_score& total);

// The TAB-separated table: a header, two rows per document, two rows "all" with the sums.
std::string format_per_document(const std::vector<document_row>& rows);

}  // namespace tessmark::evaluate
