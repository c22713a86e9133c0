/*
 * Scores gold files against their predictions on several threads. evaluate_files() hands out the
 * pairs; score_pair() reads both trees through read_scored_tree(), matches their items and counts
 * them. A run_failure inside a pair becomes its left_out line, while other exceptions stop the
 * evaluation and are rethrown to the caller. A thread reuses one tessmark_state for all its pairs,
 * so trees are read one after the other within a thread.
 */
#include "converter/evaluate/evaluation.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>

#include "converter/conversion_log.h"
#include "converter/exchange/exchange_text.h"
#include "converter/exchange/exchange_tree.h"
#include "converter/formats.h"

namespace tessmark::evaluate {

namespace {

namespace fs = std::filesystem;

// The tree's segments are placed among all segments of the text, those the tree leaves out
// included, in the order the file gives them.
scored_tree scored_from(const exchange_reading& reading, const exchange_tree& tree,
                        const tessmark_state& state) {
  std::vector<int> ids = reading.left_out;
  for (int index : tree.segments) ids.push_back(tree.nodes[index].table_id);
  std::sort(ids.begin(), ids.end(), [&](int a, int b) {
    const int line_a = state.nodes[a].line, line_b = state.nodes[b].line;
    return line_a != line_b ? line_a < line_b : a < b;
  });
  std::unordered_map<int, int> place;
  scored_tree out;
  for (int id : ids) {
    place[id] = static_cast<int>(out.segment_texts.size());
    out.segment_texts.push_back(exchange_text(state.nodes[id].text));
  }
  out.nodes.resize(tree.nodes.size());
  for (std::size_t k = 0; k < tree.nodes.size(); ++k) {
    const exchange_node& from = tree.nodes[k];
    tree_node& to = out.nodes[k];
    // Relies on tree.segments listing all segment nodes: at() throws for an id that was not placed
    // above. Inner nodes get -1.
    to.segment = from.segment ? place.at(from.table_id) : -1;
    to.satellite = from.satellite;
    to.relation = from.relation;
    to.children = from.children;
  }
  out.root = tree.root;
  return out;
}

}  // namespace

scored_tree read_scored_tree(tessmark_state& state, const std::string& path,
                             const conversion_options& options) {
  const source_format* source = find_source(options.source);
  if (source == nullptr) throw run_failure("unknown source '" + options.source + "'");
  // The log is needed by the reader but shown to nobody. An error() logged there does not throw; a
  // file that gave no tree is caught by the check of reading.tree further down.
  silent_ui quiet;
  conversion_log log(quiet);
  log.set_current_file(path);
  // The state still holds what the previous file left in it, so it is reset before the reader
  // starts.
  reset_for_file(state);
  try {
    source->read(state, log, options, path);
  } catch (const fatal_stop& stop) {
    // Told as a failure of its pair, with the place a console shows in front of it.
    throw run_failure(stop.found());
  }
  const exchange_reading reading = read_exchange_tree(state);
  if (!reading.tree) throw run_failure(path + ": " + reading.problem + "; it is not one tree");
  const exchange_tree binary = dis_tree(*reading.tree, true);
  // scored_from() keeps the node numbers of the binary tree, and the handler below relies on this
  // when it looks up problem.node() in binary.nodes.
  scored_tree tree = scored_from(reading, binary, state);
  try {
    binarise_satellites(tree);
  } catch (const unscorable_tree& problem) {
    const int id = binary.nodes[problem.node()].table_id;
    throw run_failure(path + ": " + (id > 0 ? node_name(state, id) : "a node") + ": " +
                      problem.what());
  }
  return tree;
}

namespace {

// What became of one pair: scored (with its tally and, when asked, its pictures) or left out.
struct pair_outcome {
  // Empty for a pair left out; evaluate_files() decides by this field alone whether to add up the
  // pair or to report left_out.
  std::optional<document_row> row;
  relation_tally relations;
  std::optional<drawn_pair> drawn;
  std::string left_out;
};

pair_outcome score_pair(tessmark_state& state, const std::string& gold_path,
                        const std::string& predictions, const conversion_options& options,
                        const relation_classes& classes, bool pictures) {
  // Only the last part of the gold path is kept, extension included: "dev/a.rs3" is looked for as
  // "a.rs3" in the folder. Gold files of one name in different folders therefore share a
  // prediction.
  const std::string predicted_path =
      (fs::path(predictions) / fs::path(gold_path).filename()).string();
  pair_outcome outcome;
  try {
    // With an error code exists() does not throw for a path it cannot examine; it returns false,
    // and the pair is left out as having no prediction.
    std::error_code ec;
    if (!fs::exists(predicted_path, ec))
      throw run_failure(gold_path + ": no prediction (" + predicted_path + " does not exist)");
    // Both reads use the same state, and the second resets it, so the gold tree must not depend on
    // the state by then.
    const scored_tree gold = read_scored_tree(state, gold_path, options);
    const scored_tree predicted = read_scored_tree(state, predicted_path, options);
    pair_items items;
    try {
      items = collect_items(gold, predicted, classes);
    } catch (const token_mismatch& mismatch) {
      // Turned into a run_failure so that the outer handler leaves out this pair alone and the
      // evaluation goes on.
      throw run_failure(gold_path + ": the texts differ at token " +
                        std::to_string(mismatch.token()) + ": \"" + mismatch.gold() +
                        "\" in the gold file, \"" + mismatch.predicted() + "\" in " +
                        predicted_path);
    }
    outcome.row = document_row{fs::path(gold_path).filename().string(), count_matches(items)};
    outcome.relations = tally_relations(items);
    if (pictures) {
      outcome.drawn = drawn_pair{gold_path, predicted_path, draw_pair(gold, predicted, items)};
    }
  } catch (const run_failure& failure) {
    outcome.left_out = failure.what();
  }
  // Reached by scored pairs and by those left out, as the handler above ends the run_failure.
  free_tree(state);
  return outcome;
}

// hardware_concurrency() may return 0, hence the floor of 1. There are no more threads than pairs:
// 8 cores and 3 pairs give 3 threads, and an empty list gives 1.
unsigned threads_for(const conversion_options& options, std::size_t pairs) {
  const unsigned wanted =
      options.jobs > 0 ? options.jobs : std::max(1u, std::thread::hardware_concurrency());
  return static_cast<unsigned>(std::min<std::size_t>(wanted, std::max<std::size_t>(pairs, 1)));
}

}  // namespace

evaluation evaluate_files(const std::vector<std::string>& gold_files,
                          const std::string& predictions, const conversion_options& options,
                          const relation_classes& classes, bool pictures) {
  // Each thread takes the next pair not taken and keeps its outcome in the pair's place; the
  // outcomes are then added up in the given order, so that the threads change nothing.
  std::vector<pair_outcome> outcomes(gold_files.size());
  std::atomic<std::size_t> next{0};
  std::mutex failure_mutex;
  std::exception_ptr failure;
  auto work = [&] {
    try {
      // Made inside the try block because an exception that leaves a thread's function would
      // terminate the program.
      auto state = std::make_unique<tessmark_state>();
      // The atomic increment returns the old value, so no two threads get the same k.
      for (std::size_t k = next++; k < gold_files.size(); k = next++) {
        // Needs no lock: the threads write to different elements, and the vector keeps its size
        // while they run.
        outcomes[k] = score_pair(*state, gold_files[k], predictions, options, classes, pictures);
      }
    } catch (...) {
      // Anything but a pair left out (memory running out) ends the run after the threads.
      const std::lock_guard<std::mutex> lock(failure_mutex);
      if (!failure) failure = std::current_exception();
      // Makes the other threads stop once they finish the pair they are on. The first exception is
      // the one kept.
      next = gold_files.size();
    }
  };
  const unsigned threads = threads_for(options, gold_files.size());
  if (threads <= 1) {
    work();
  } else {
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < threads; ++t) pool.emplace_back(work);
    // After the joins, failure and outcomes can be read without the mutex.
    for (std::thread& thread : pool) thread.join();
  }
  if (failure) std::rethrow_exception(failure);

  evaluation result;
  for (pair_outcome& outcome : outcomes) {
    if (!outcome.row) {
      result.left_out.push_back(std::move(outcome.left_out));
      continue;
    }
    // The scores are added before the row is moved into result.scored below.
    result.total.rst_parseval += outcome.row->score.rst_parseval;
    result.total.original_parseval += outcome.row->score.original_parseval;
    result.relations += outcome.relations;
    result.scored.push_back(std::move(*outcome.row));
    if (outcome.drawn) result.drawn.push_back(std::move(*outcome.drawn));
  }
  return result;
}

}  // namespace tessmark::evaluate
