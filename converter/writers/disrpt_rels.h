// The rows of a document in the DISRPT .rels file: one per relation between two units, read
// off the RST dependencies of the tree as read.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "converter/exchange/exchange_tree.h"
#include "converter/readers/rs3_signals.h"
#include "converter/writers/disrpt.h"
#include "converter/writers/disrpt_conllu.h"

namespace tessmark {

// A segment's words in the conllu, [first, end) over the document; none for a segment
// without words.
struct word_span {
  std::size_t first = 0;
  std::size_t end = 0;
};

// The rows of document `name`, 15 tab-separated columns each, LF line ends. `segments` gives
// each numbered segment's words ([number - 1]).
std::string disrpt_rows(const std::string& name, const exchange_tree& as_read,
                        const rs3_relation_notes* notes, const std::vector<word_span>& segments,
                        const conllu_document& conllu, const disrpt_settings& settings);

}  // namespace tessmark
