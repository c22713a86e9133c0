// --evaluate: each gold file paired with the file of the same name in the folder of
// predictions, both read with the same source, made into the binary tree of --dis-binary and
// scored, the pairs on as many threads as the options ask. Nothing is converted or written
// but the tables and the page.
#pragma once

#include <string>
#include <vector>

#include "converter/evaluate/pair_picture.h"
#include "converter/evaluate/relation_tally.h"
#include "converter/evaluate/score_report.h"
#include "converter/evaluate/tree_score.h"
#include "converter/model.h"
#include "converter/options.h"

namespace tessmark::evaluate {

// A scored pair drawn for the score page, with the files as they were named.
struct drawn_pair {
  std::string gold_file, predicted_file;
  pair_pictures pictures;
};

struct evaluation {
  std::vector<document_row> scored;  // in the order the gold files were given
  document_score total;
  relation_tally relations;  // summed over the scored pairs
  // One line per pair left out, naming the file and the reason (a reader's own
  // "file:line: ..." message where reading failed).
  std::vector<std::string> left_out;
  std::vector<drawn_pair> drawn;  // by scored pair, when pictures were asked for
};

// Reads one annotation with the source and multinuclear list of `options` and makes it the
// binary tree to score. Throws run_failure with the message that leaves its pair out.
scored_tree read_scored_tree(tessmark_state& state, const std::string& path,
                             const conversion_options& options);

// Scores every gold file against its prediction in `predictions` (a folder), options.jobs
// pairs at once (0: one per core); whatever the number, the result is that of one pair after
// the other. With `pictures`, each scored pair is also drawn.
evaluation evaluate_files(const std::vector<std::string>& gold_files,
                          const std::string& predictions, const conversion_options& options,
                          const relation_classes& classes, bool pictures = false);

}  // namespace tessmark::evaluate
