/*
 * Turns a relation_tally into tables, both as fields and as tab-separated text. The text functions
 * are built on the functions that return rows or matrices, so both forms carry the same figures.
 * Nothing is stored between calls.
 */
#include "converter/evaluate/relation_report.h"

#include <algorithm>
#include <cstdio>
#include <set>

namespace tessmark::evaluate {

namespace {

// The labels must be sorted and must include all labels in counts: lower_bound() would otherwise
// give a wrong row or one past the end.
confusion_matrix matrix_of(const confusion_counts& counts, std::vector<std::string> labels) {
  confusion_matrix m;
  m.labels = std::move(labels);
  m.cells.assign(m.labels.size(), std::vector<long>(m.labels.size(), 0));
  auto place = [&](const std::string& label) {
    return static_cast<std::size_t>(std::lower_bound(m.labels.begin(), m.labels.end(), label) -
                                    m.labels.begin());
  };
  for (const auto& [cell, n] : counts) m.cells[place(cell.first)][place(cell.second)] += n;
  return m;
}

std::string matrix_text(const confusion_matrix& m) {
  std::string out = "gold\\predicted";
  for (const std::string& label : m.labels) out += "\t" + label;
  out += "\n";
  for (std::size_t row = 0; row < m.labels.size(); ++row) {
    out += m.labels[row];
    for (long n : m.cells[row]) out += "\t" + std::to_string(n);
    out += "\n";
  }
  return out;
}

}  // namespace

// The zero check avoids a division by zero; 2 of 3 gives "66.67".
std::string percent_or_na(long matches, long count) {
  if (count == 0) return "n/a";
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.2f",
                100.0 * static_cast<double>(matches) / static_cast<double>(count));
  return buffer;
}

std::vector<std::vector<std::string>> per_relation_rows(const relation_tally& tally) {
  std::vector<std::vector<std::string>> rows = {
      {"relation", "gold", "predicted", "matched", "precision", "recall", "F"}};
  // With 4 gold, 6 predicted and 3 matched items, precision is 50.00, recall 75.00 and F 2 x 3 /
  // 10, or 60.00.
  auto add = [&rows](const std::string& label, const relation_counts& c) {
    rows.push_back({label, std::to_string(c.gold), std::to_string(c.predicted),
                    std::to_string(c.matched), percent_or_na(c.matched, c.predicted),
                    percent_or_na(c.matched, c.gold),
                    percent_or_na(2 * c.matched, c.gold + c.predicted)});
  };
  // Sums the counts and not the percentages, so frequent relations weigh more in the last row.
  relation_counts all;
  for (const auto& [label, c] : tally.relations) {
    add(label, c);
    all.gold += c.gold;
    all.predicted += c.predicted;
    all.matched += c.matched;
  }
  add("all", all);
  return rows;
}

std::string format_per_relation(const relation_tally& tally) {
  std::string out;
  for (const std::vector<std::string>& row : per_relation_rows(tally)) {
    for (std::size_t k = 0; k < row.size(); ++k) out += (k == 0 ? "" : "\t") + row[k];
    out += "\n";
  }
  return out;
}

confusion_matrix relation_matrix(const relation_tally& tally) {
  std::set<std::string> seen;
  for (const auto& [cell, n] : tally.relation_confusion) {
    seen.insert(cell.first);
    seen.insert(cell.second);
  }
  // The set yields distinct labels in ascending order, as matrix_of() needs for its search.
  return matrix_of(tally.relation_confusion, {seen.begin(), seen.end()});
}

confusion_matrix nuclearity_matrix(const relation_tally& tally) {
  // Written in sorted order for the same search; keeping both labels fixed gives a 2 x 2 matrix
  // even for an empty tally.
  return matrix_of(tally.nuclearity_confusion, {"N", "S"});
}

std::string format_confusion(const relation_tally& tally) {
  return matrix_text(relation_matrix(tally)) + "\n" + matrix_text(nuclearity_matrix(tally));
}

}  // namespace tessmark::evaluate
