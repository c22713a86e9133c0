// Tree scores between documents, with the figures of --evaluate.
#pragma once

#include <string>
#include <vector>

#include "converter/evaluate/relation_classes.h"
#include "converter/evaluate/relation_tally.h"
#include "converter/evaluate/score_report.h"
#include "converter/evaluate/tree_score.h"
#include "python/src/document.h"

namespace tessmark::python {

// One side of a pair: a document read already, or a file to read with `source`.
struct scored_item {
  const document* doc = nullptr;
  std::string path;
  std::string source;
  std::string multinuc_list;
};

struct scored_pair {
  std::string name;  // the gold file's name, as the per-document table gives it
  scored_item gold, predicted;
};

struct score_result {
  std::vector<evaluate::document_row> rows;
  evaluate::document_score total;
  evaluate::relation_tally relations;  // summed over the scored pairs
  std::vector<std::string> left_out;  // one line per pair left out, as --evaluate says it
  std::string summary;                // what --evaluate prints
  std::string per_document;           // the per-document table it writes
  std::string per_relation;           // its --per-relation table
  std::string confusion;              // its --confusion matrices
};

// Scores each pair as --evaluate scores a gold file and its prediction.
score_result score_pairs(const std::vector<scored_pair>& pairs,
                         const evaluate::relation_classes& classes);

}  // namespace tessmark::python
