/*
 * Counts how the labels of two trees agree, from the scored items that collect_items gathered.
 * tally_relations makes two separate passes over them: one counts matches per relation from span
 * and relation alone, the other pairs items by span to fill the two confusion matrices. operator+=
 * then adds the tally of one pair of trees to a running sum.
 */
#include "converter/evaluate/relation_tally.h"

#include <algorithm>
#include <map>
#include <tuple>
#include <vector>

namespace tessmark::evaluate {

namespace {

using span = std::pair<int, int>;

// The pointers lead into the caller's vector, which must stay unchanged while the map is in use.
// Items with equal spans share one list, in their original order.
std::map<span, std::vector<const scored_item*>> by_span(const std::vector<scored_item>& items) {
  std::map<span, std::vector<const scored_item*>> out;
  for (const scored_item& i : items) out[{i.first, i.last}].push_back(&i);
  return out;
}

// Pairs the items of each span found on both sides: those that agree on nuclearity and
// relation first, then the rest in their order.
template <typename Paired>
void pair_by_span(const pair_items& items, Paired paired) {
  auto predicted = by_span(items.predicted_rst_parseval);
  for (const auto& [s, gold_items] : by_span(items.gold_rst_parseval)) {
    const auto found = predicted.find(s);
    if (found == predicted.end()) continue;
    std::vector<const scored_item*>& others = found->second;
    std::vector<const scored_item*> rest;
    for (const scored_item* g : gold_items) {
      const auto same = std::find_if(others.begin(), others.end(), [&](const scored_item* p) {
        return p->nuclearity == g->nuclearity && p->relation == g->relation;
      });
      if (same == others.end()) {
        rest.push_back(g);
        continue;
      }
      paired(*g, **same);
      // Removing the partner keeps it from pairing a second time when the span is repeated.
      others.erase(same);
    }
    for (std::size_t k = 0; k < rest.size() && k < others.size(); ++k) paired(*rest[k], *others[k]);
  }
}

}  // namespace

relation_tally& relation_tally::operator+=(const relation_tally& other) {
  for (const auto& [label, c] : other.relations) {
    // A label seen for the first time gets a row of zeros here, so the sum covers the labels of
    // both tallies.
    relation_counts& mine = relations[label];
    mine.gold += c.gold;
    mine.predicted += c.predicted;
    mine.matched += c.matched;
  }
  for (const auto& [cell, n] : other.relation_confusion) relation_confusion[cell] += n;
  for (const auto& [cell, n] : other.nuclearity_confusion) nuclearity_confusion[cell] += n;
  return *this;
}

relation_tally tally_relations(const pair_items& items) {
  relation_tally tally;
  // Matched as R counts them: as many as the side with fewer items of a span and relation has.
  std::map<std::tuple<std::string, int, int>, std::pair<long, long>> keyed;
  for (const scored_item& i : items.gold_rst_parseval) {
    ++tally.relations[i.relation].gold;
    ++keyed[{i.relation, i.first, i.last}].first;
  }
  for (const scored_item& i : items.predicted_rst_parseval) {
    ++tally.relations[i.relation].predicted;
    ++keyed[{i.relation, i.first, i.last}].second;
  }
  for (const auto& [key, sides] : keyed) {
    // With 2 gold items and 1 predicted item under a key this adds 1; a key found on one side adds
    // 0.
    tally.relations[std::get<0>(key)].matched += std::min(sides.first, sides.second);
  }
  pair_by_span(items, [&](const scored_item& g, const scored_item& p) {
    ++tally.relation_confusion[{g.relation, p.relation}];
    ++tally.nuclearity_confusion[{g.nuclearity, p.nuclearity}];
  });
  return tally;
}

}  // namespace tessmark::evaluate
