// --evaluate: each gold file paired with the file of the same name in the folder of
// predictions, both read with the same source, made into the binary tree of --dis-binary and
// scored. Nothing is converted or written but the per-document table.
#pragma once

#include <string>
#include <vector>

#include "converter/evaluate/score_report.h"
#include "converter/evaluate/tree_score.h"
#include "converter/model.h"
#include "converter/options.h"

namespace tessmark::evaluate {

struct evaluation {
  std::vector<document_row> scored;  // in the order the gold files were given
  document_score total;
  // One line per pair left out, naming the file and the reason (a reader's own
  // "file:line: ..." message where reading failed).
  std::vector<std::string> left_out;
};

// Reads one annotation with the source and multinuclear list of `options` and makes it the
// binary tree to score. Throws run_failure with the message that leaves its pair out.
scored_tree read_scored_tree(tessmark_state& state, const std::string& path,
                             const conversion_options& options);

// Scores every gold file against its prediction in `predictions` (a folder).
evaluation evaluate_files(const std::vector<std::string>& gold_files,
                          const std::string& predictions, const conversion_options& options,
                          const relation_classes& classes);

}  // namespace tessmark::evaluate
