#include "converter/writers/signal_markers.h"

#include <algorithm>
#include <cstddef>
#include <string_view>
#include <unordered_map>

#include "common/relation_record.h"

namespace tessmark {

namespace {

namespace field = record_format::field;

// The Marker and Position fields of side 0 or 1 of a record.
std::size_t marker_field(int side) { return side == 0 ? field::marker1 : field::marker2; }
std::size_t position_field(int side) { return side == 0 ? field::position1 : field::position2; }

using span_range = relation_spans::range;

bool holds_all(const relation_spans& spans, const span_range& span,
               const std::vector<int>& wanted) {
  return std::all_of(wanted.begin(), wanted.end(),
                     [&](int segment) { return spans.holds(span, segment); });
}

// 1 or 2 for the span whose segments hold `token`, 0 for neither.
int side_of(const rs3_signal_set& set, const relation_spans& spans,
            const std::array<span_range, 2>& record, int token) {
  if (!set.has_token(token)) return 0;
  int segment = set.token_segment[static_cast<std::size_t>(token) - 1];
  if (spans.holds(record[0], segment)) return 1;
  if (spans.holds(record[1], segment)) return 2;
  return 0;
}

// Tokens of nothing but ASCII punctuation (quotes, brackets, commas) do not count as the
// first or last word of a span; bytes of 128 and above belong to letters of other scripts.
bool is_word(std::string_view token) {
  for (char c : token) {
    auto b = static_cast<unsigned char>(c);
    if (b >= 128 || (b >= '0' && b <= '9') || (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z'))
      return true;
  }
  return false;
}

// The first and last word token of a span, or 0 when it has none.
std::pair<int, int> word_bounds(const rs3_signal_set& set, const std::vector<int>& segments) {
  int first = 0;
  int last = 0;
  for (int segment : segments) {
    if (segment < 1 || static_cast<std::size_t>(segment) >= set.first_token.size()) continue;
    for (int k = 0; k < set.token_count[segment]; ++k) {
      int token = set.first_token[segment] + k;
      if (!is_word(set.token_words[static_cast<std::size_t>(token) - 1])) continue;
      if (first == 0) first = token;
      last = token;
    }
  }
  return {first, last};
}

// The markers that the signals of one record give to one of its sides.
struct side_markers {
  std::vector<int> tokens;
  int signal_count = 0;  // signals with at least one token on this side
};

std::string marker_text(const rs3_signal_set& set, std::vector<int> tokens) {
  std::sort(tokens.begin(), tokens.end());
  tokens.erase(std::unique(tokens.begin(), tokens.end()), tokens.end());
  std::string text;
  for (std::size_t k = 0; k < tokens.size(); ++k) {
    if (k > 0) text += tokens[k] == tokens[k - 1] + 1 ? " " : " ... ";
    text += set.token_words[static_cast<std::size_t>(tokens[k]) - 1];
  }
  return record_format::flatten(text);
}

std::string position_of(const rs3_signal_set& set, const side_markers& side,
                        const std::vector<int>& segments) {
  if (side.signal_count >= 2) return "Multiple";
  auto [first, last] = word_bounds(set, segments);
  auto [low, high] = std::minmax_element(side.tokens.begin(), side.tokens.end());
  if (*low == first) return "Beginning";
  if (*high == last) return "End";
  return "Middle";
}

// Whether `word` is one of the words of a marker ("either ... or" has "either" and "or").
bool has_word(std::string_view marker, std::string_view word) {
  std::size_t at = 0;
  while (at <= marker.size()) {
    std::size_t end = marker.find(' ', at);
    if (end == std::string_view::npos) end = marker.size();
    if (marker.substr(at, end - at) == word) return true;
    at = end + 1;
  }
  return false;
}

}  // namespace

int record_for_signal(const rs3_signal& signal, const rs3_signal_set& set,
                      const std::vector<record_fields>& records, const relation_spans& spans) {
  if (signal.relation.empty() || signal.subtree.empty()) return -1;
  const std::string relation = record_format::flatten(signal.relation);
  int best = -1;
  std::size_t best_size = 0;
  for (std::size_t r = 0; r < records.size(); ++r) {
    if (records[r][field::relation] != relation) continue;
    const std::array<span_range, 2>& record = spans.records[r];
    if (!holds_all(spans, record[0], signal.subtree) &&
        !holds_all(spans, record[1], signal.subtree))
      continue;
    bool tokens_inside = std::all_of(signal.tokens.begin(), signal.tokens.end(), [&](int token) {
      return side_of(set, spans, record, token) != 0;
    });
    if (!tokens_inside) continue;
    std::size_t size = record[0].size() + record[1].size();
    if (best == -1 || size < best_size) {
      best = static_cast<int>(r);
      best_size = size;
    }
  }
  return best;
}

signal_placement place_signals(const rs3_signal_set& set, const std::vector<record_fields>& records,
                               const relation_spans& spans) {
  signal_placement placement;
  for (std::size_t k = 0; k < set.signals.size(); ++k) {
    const rs3_signal& signal = set.signals[k];
    const int r = record_for_signal(signal, set, records, spans);
    if (r < 0) {
      placement.unfit.push_back(k);
      continue;
    }
    signal_placement::placed placed{k, static_cast<std::size_t>(r), {}};
    for (int token : signal.tokens) {
      placed.tokens.emplace_back(token,
                                 side_of(set, spans, spans.records[placed.record], token) - 1);
    }
    placement.signals.push_back(std::move(placed));
  }
  return placement;
}

std::string unfit_signal_text(const rs3_signal& signal) {
  return signal.type + " signal of source " + signal.source + " (tokens " + signal.token_list +
         ") fits no relation record";
}

void log_unfit_signals(const signal_placement& placement, const rs3_signal_set& set,
                       conversion_log& log) {
  for (std::size_t k : placement.unfit) {
    const rs3_signal& signal = set.signals[k];
    log.log_line("\tWarning: line " + std::to_string(signal.line) + ": " +
                 unfit_signal_text(signal));
  }
}

void fill_signal_markers(const signal_placement& placement, const rs3_signal_set& set,
                         std::vector<record_fields>& records, const relation_spans& spans) {
  // What the records hold before any signal: a side holding anything was carried over.
  std::vector<std::array<bool, 2>> held(records.size(), {false, false});
  std::vector<std::size_t> holding;  // records with a side that holds something
  for (std::size_t r = 0; r < records.size(); ++r) {
    for (int side = 0; side < 2; ++side) {
      held[r][side] =
          !records[r][marker_field(side)].empty() || !records[r][position_field(side)].empty();
    }
    if (held[r][0] || held[r][1]) holding.push_back(r);
  }
  // Whether the signal's words stand as carried markers on a record of its relation, each on
  // the side that holds its token.
  auto already_marked = [&](const rs3_signal& signal) {
    const std::string relation = record_format::flatten(signal.relation);
    for (std::size_t r : holding) {
      if (records[r][field::relation] != relation) continue;
      const bool all = std::all_of(signal.tokens.begin(), signal.tokens.end(), [&](int token) {
        const int side = side_of(set, spans, spans.records[r], token) - 1;
        return side >= 0 && held[r][side] &&
               has_word(
                   records[r][marker_field(side)],
                   record_format::flatten(set.token_words[static_cast<std::size_t>(token) - 1]));
      });
      if (all) return true;
    }
    return false;
  };
  // Per record that takes a signal: the markers of its two sides.
  std::unordered_map<std::size_t, std::array<side_markers, 2>> marks;
  for (const signal_placement::placed& placed : placement.signals) {
    const rs3_signal& signal = set.signals[placed.signal];
    if (!holding.empty() && already_marked(signal)) continue;
    bool on_side[2] = {false, false};
    for (const auto& [token, side] : placed.tokens) {
      if (held[placed.record][side]) continue;
      marks[placed.record][side].tokens.push_back(token);
      on_side[side] = true;
    }
    for (int side = 0; side < 2; ++side)
      if (on_side[side]) ++marks[placed.record][side].signal_count;
  }
  for (auto& [r, sides] : marks) {
    record_fields& record = records[r];
    for (int side = 0; side < 2; ++side) {
      if (sides[side].tokens.empty()) continue;
      const span_range& span = spans.records[r][static_cast<std::size_t>(side)];
      std::vector<int> segments(spans.leaves.begin() + static_cast<std::ptrdiff_t>(span.begin),
                                spans.leaves.begin() + static_cast<std::ptrdiff_t>(span.end));
      std::sort(segments.begin(), segments.end());
      record[marker_field(side)] = marker_text(set, sides[side].tokens);
      record[position_field(side)] = position_of(set, sides[side], segments);
    }
  }
}

}  // namespace tessmark
