#include "converter/evaluate/evaluation.h"

#include <filesystem>

#include "converter/conversion_log.h"
#include "converter/exchange/exchange_text.h"
#include "converter/exchange/exchange_tree.h"
#include "converter/formats.h"

namespace tessmark::evaluate {

namespace {

namespace fs = std::filesystem;

scored_tree scored_from(const exchange_tree& tree, const tessmark_state& state) {
  scored_tree out;
  out.nodes.resize(tree.nodes.size());
  for (std::size_t k = 0; k < tree.nodes.size(); ++k) {
    const exchange_node& from = tree.nodes[k];
    tree_node& to = out.nodes[k];
    to.segment = from.segment ? from.number - 1 : -1;
    to.satellite = from.satellite;
    to.relation = from.relation;
    to.children = from.children;
  }
  out.root = tree.root;
  for (int index : tree.segments)
    out.segment_texts.push_back(exchange_text(state.nodes[tree.nodes[index].table_id].text));
  return out;
}

}  // namespace

scored_tree read_scored_tree(tessmark_state& state, const std::string& path,
                             const conversion_options& options) {
  const source_format* source = find_source(options.source);
  if (source == nullptr) throw run_failure("unknown source '" + options.source + "'");
  silent_ui quiet;
  conversion_log log(quiet);
  log.set_current_file(path);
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
  scored_tree tree = scored_from(binary, state);
  try {
    binarise_satellites(tree);
  } catch (const unscorable_tree& problem) {
    const int id = binary.nodes[problem.node()].table_id;
    throw run_failure(path + ": " + (id > 0 ? node_name(state, id) : "a node") + ": " +
                      problem.what());
  }
  return tree;
}

evaluation evaluate_files(const std::vector<std::string>& gold_files,
                          const std::string& predictions, const conversion_options& options,
                          const relation_classes& classes) {
  evaluation result;
  tessmark_state state;
  for (const std::string& gold_path : gold_files) {
    const std::string predicted_path =
        (fs::path(predictions) / fs::path(gold_path).filename()).string();
    try {
      std::error_code ec;
      if (!fs::exists(predicted_path, ec))
        throw run_failure(gold_path + ": no prediction (" + predicted_path + " does not exist)");
      const scored_tree gold = read_scored_tree(state, gold_path, options);
      const scored_tree predicted = read_scored_tree(state, predicted_path, options);
      document_score score;
      try {
        score = score_trees(gold, predicted, classes);
      } catch (const token_mismatch& mismatch) {
        throw run_failure(gold_path + ": the texts differ at token " +
                          std::to_string(mismatch.token()) + ": \"" + mismatch.gold() +
                          "\" in the gold file, \"" + mismatch.predicted() + "\" in " +
                          predicted_path);
      }
      result.total.rst_parseval += score.rst_parseval;
      result.total.original_parseval += score.original_parseval;
      result.scored.push_back({fs::path(gold_path).filename().string(), score});
    } catch (const run_failure& failure) {
      result.left_out.push_back(failure.what());
    }
    free_tree(state);
  }
  return result;
}

}  // namespace tessmark::evaluate
