// Tree-shape statistics: how often each relation has each pair of children, over a run,
// written as Prolog facts.
#include <string>
#include <unordered_map>
#include <vector>

#include "common/number_format.h"
#include "converter/writers/output_file.h"
#include "converter/writers/writers.h"

namespace tessmark {

namespace {
// Counts how often a relation name occurs with each combination of its two children's kinds and
// statuses, then turns the counts into shares per parent relation. tally_tree_shapes walks a tree
// and add_tree_shapes merges another tally; both go through add_shape, which keeps entries in
// order of first appearance. write_tree_statistics reads the tally and saves the shares.
std::string lower_ascii(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

const std::string& kind_of(const node_tree& child) {
  static const std::string leaf = "leaf";
  return child.id != -1 ? leaf : child.relation;
}

void add_shape(shape_tally& tally, std::string parent, std::string pattern, int count) {
  // The NUL keeps parent and pattern from running together into the key of another pair.
  std::string key = parent;
  key += '\0';
  key += pattern;
  // The tally keeps growing past any fixed size: a long run loses no combination.
  auto [it, added] = tally.index.try_emplace(std::move(key), tally.entries.size());
  if (added) {
    tally.entries.push_back({std::move(pattern), std::move(parent), count});
  } else {
    tally.entries[it->second].count += count;
  }
}
}  // namespace

void tally_tree_shapes(shape_tally& tally, const node_tree* node) {
  std::vector<const node_tree*> stack{node};
  while (!stack.empty()) {
    const node_tree* n = stack.back();
    stack.pop_back();
    // A relation lacking a child is skipped with everything below it; a null root ends here too.
    if (n == nullptr || n->id != -1 || !n->left || !n->right) continue;
    std::string pattern = lower_ascii(kind_of(*n->left) + "," + n->left->status + "," +
                                      kind_of(*n->right) + "," + n->right->status);
    add_shape(tally, lower_ascii(n->relation), std::move(pattern), 1);
    // Right is pushed first so that left is popped first; this pre-order decides the order of new
    // entries.
    stack.push_back(n->right.get());
    stack.push_back(n->left.get());
  }
}

void add_tree_shapes(shape_tally& tally, const shape_tally& more) {
  for (const shape_entry& e : more.entries) add_shape(tally, e.parent_relation, e.pattern, e.count);
}

void write_tree_statistics(const shape_tally& tally, const std::filesystem::path& directory) {
  std::unordered_map<std::string, long long> sums;  // per parent relation
  for (const shape_entry& e : tally.entries) sums[e.parent_relation] += e.count;
  std::string out;
  for (const shape_entry& e : tally.entries) {
    // Counts of 3 and 1 under one parent give 0.75 and 0.25.
    double probability =
        static_cast<double>(e.count) / static_cast<double>(sums[e.parent_relation]);
    out += "p(";
    out += e.parent_relation;
    out += ',';
    out += e.pattern;
    out += ',';
    out += record_format::format_general15(probability);
    out += ") :- !.\r\n";
  }
  // The cut ends the search at the first matching clause, so this catch-all has to stay last.
  out += "p(_,_,_,_,_,0.000001) :- !.\r\n";
  write_whole_file((directory / "statistics.pl").string(), out);
}

}  // namespace tessmark
