/*
 * Scores pairs of trees, each side being either a document already in memory or a file on disk.
 * Both sides of a pair are read through one shared state, matched item by item, and added to
 * running sums. A pair that fails with run_failure becomes one line in left_out and the loop goes
 * on. The text tables are formatted once, after the last pair.
 */
#include "python/src/scores.h"

#include "converter/conversion_log.h"
#include "converter/evaluate/evaluation.h"
#include "converter/evaluate/relation_report.h"
#include "converter/model.h"
#include "python/src/outputs.h"

namespace tessmark::python {

namespace {

evaluate::scored_tree scored_tree_of(tessmark_state& state, const scored_item& item) {
  conversion_options options;
  // A set doc wins: the item's own path, source and multinuc_list are then ignored.
  if (item.doc == nullptr) {
    options.source = item.source;
    options.multinuc_list_path = item.multinuc_list;
    return evaluate::read_scored_tree(state, item.path, options);
  }
  // A document is read again from its own bytes, so it is scored as its file would be.
  scratch_folder folder;
  // The folder must outlive the read below, since its destructor removes the copy.
  options = scratch_copy(*item.doc, folder);
  try {
    return evaluate::read_scored_tree(state, options.files.front(), options);
  } catch (const run_failure& failure) {
    // Named by the document's path rather than the copy's.
    std::string message = failure.what();
    const std::string& copy = options.files.front();
    // The search resumes after the inserted path, so a document path that itself contains the
    // copy's path is not replaced again without end.
    for (std::size_t at = message.find(copy); at != std::string::npos;
         at = message.find(copy, at + item.doc->path.size())) {
      message.replace(at, copy.size(), item.doc->path);
    }
    throw run_failure(message);
  }
}

const std::string& path_of(const scored_item& item) {
  return item.doc != nullptr ? item.doc->path : item.path;
}

}  // namespace

score_result score_pairs(const std::vector<scored_pair>& pairs,
                         const evaluate::relation_classes& classes) {
  score_result result;
  tessmark_state state;
  for (const scored_pair& pair : pairs) {
    try {
      const evaluate::scored_tree gold = scored_tree_of(state, pair.gold);
      const evaluate::scored_tree predicted = scored_tree_of(state, pair.predicted);
      evaluate::pair_items items;
      try {
        items = evaluate::collect_items(gold, predicted, classes);
      } catch (const evaluate::token_mismatch& mismatch) {
        // Rethrown as run_failure so that the outer handler leaves out this pair alone.
        throw run_failure(path_of(pair.gold) + ": the texts differ at token " +
                          std::to_string(mismatch.token()) + ": \"" + mismatch.gold() +
                          "\" in the gold file, \"" + mismatch.predicted() + "\" in " +
                          path_of(pair.predicted));
      }
      const evaluate::document_score score = evaluate::count_matches(items);
      // Reached only once both sides are read and their tokens agree, so a left-out pair adds
      // nothing to the sums.
      result.relations += evaluate::tally_relations(items);
      result.total.rst_parseval += score.rst_parseval;
      result.total.original_parseval += score.original_parseval;
      result.rows.push_back({pair.name, score});
    } catch (const run_failure& failure) {
      result.left_out.push_back(failure.what());
    }
    free_tree(state);
  }
  // With five pairs and one left out, the counts passed are 4 and 1.
  result.summary = evaluate::format_summary(result.rows.size(), result.left_out.size(), result.total);
  result.per_document = evaluate::format_per_document(result.rows);
  result.per_relation = evaluate::format_per_relation(result.relations);
  result.confusion = evaluate::format_confusion(result.relations);
  return result;
}

}  // namespace tessmark::python
