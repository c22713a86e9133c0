/*
 * Formats scores as plain text in two shapes: a short summary with percentages and a tab-separated
 * table with raw counts. The summary takes totals that are already summed, while the table adds up
 * its own from the rows it prints. Percentages come from percentages at the moment of printing, so
 * they rest on summed counts and are not averages of per-document figures.
 */
#include "converter/evaluate/score_report.h"

#include <cstdio>

namespace tessmark::evaluate {

namespace {

// The longest label, "Original Parseval", has 17 characters, which leaves two spaces before the
// figures.
constexpr std::size_t label_width = 19;

std::string padded(std::string label) {
  // A longer label is kept whole, as resize would otherwise cut it.
  if (label.size() < label_width) label.resize(label_width, ' ');
  return label;
}

// "%5.2f", or "  n/a" when there was nothing to score.
std::string figure(bool defined, double value) {
  if (!defined) return "  n/a";
  char buffer[32];
  // The width of 5 aligns values up to 99.99; 100.00 takes six characters and moves the rest of
  // the line by one.
  std::snprintf(buffer, sizeof buffer, "%5.2f", value);
  return buffer;
}

std::string figure_line(const std::string& label, const metric_counts& c, double figures::*which) {
  std::string line = padded(label);
  const std::pair<char, long> parts[] = {
      {'S', c.span}, {'N', c.nuclearity}, {'R', c.relation}, {'F', c.full}};
  for (std::size_t k = 0; k < 4; ++k) {
    const figures f = percentages(parts[k].second, c.gold, c.predicted);
    if (k > 0) line += "  ";
    line += parts[k].first;
    line += ' ';
    line += figure(f.defined, f.*which);
  }
  return line + "\n";
}

std::string metric_lines(const std::string& label, const metric_counts& c) {
  std::string out = figure_line(label, c, &figures::f1);
  // With equal item counts precision, recall and F1 coincide: 3 matches of 4 and 4 items give 200
  // * 3 / 8 = 75 and 100 * 3 / 4 = 75, so the extra lines would repeat the first.
  if (c.gold != c.predicted) {
    out += figure_line("  precision", c, &figures::precision);
    out += figure_line("  recall", c, &figures::recall);
  }
  return out;
}

std::string counts_row(const std::string& document, const char* metric, const metric_counts& c) {
  std::string row = document + "\t" + metric;
  // The order must match the header in format_per_document.
  for (long value : {c.gold, c.predicted, c.span, c.nuclearity, c.relation, c.full})
    row += "\t" + std::to_string(value);
  return row + "\n";
}

}  // namespace

std::string format_summary(std::size_t scored, std::size_t left_out, const document_score& total) {
  std::string out = std::to_string(scored) + (scored == 1 ? " document" : " documents") +
                    " scored, " + std::to_string(left_out) + " left out\n";
  out += metric_lines("RST-Parseval", total.rst_parseval);
  out += metric_lines("Original Parseval", total.original_parseval);
  return out;
}

std::string format_per_document(const std::vector<document_row>& rows) {
  std::string out = "document\tmetric\tgold\tpredicted\tS\tN\tR\tF\n";
  document_score total;
  for (const document_row& row : rows) {
    out += counts_row(row.document, "RST-Parseval", row.score.rst_parseval);
    out += counts_row(row.document, "Original-Parseval", row.score.original_parseval);
    total.rst_parseval += row.score.rst_parseval;
    total.original_parseval += row.score.original_parseval;
  }
  out += counts_row("all", "RST-Parseval", total.rst_parseval);
  out += counts_row("all", "Original-Parseval", total.original_parseval);
  return out;
}

}  // namespace tessmark::evaluate
