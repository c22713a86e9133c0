// The score page of --html: one self-contained HTML page, without scripts and fetching
// nothing, that shows the figures of both metrics, the documents worst first, the figures per
// relation, the confusion matrices shaded by count, the pairs left out with their reasons,
// and each scored pair's trees side by side in a closed section of its own.
#pragma once

#include <string>
#include <vector>

#include "converter/evaluate/evaluation.h"

namespace tessmark::evaluate {

// The order of the documents on the page: by RST-Parseval F, worst first, documents without
// items last, ties by name in byte order. Indexes into `rows`.
std::vector<std::size_t> worst_first(const std::vector<document_row>& rows);

// The id of each scored document's section, by scored row: its name with every character
// other than a letter, a digit, '.', '-' or '_' made '_', and "-2", "-3", ... after a name
// taken already (also by the page's own sections).
std::vector<std::string> section_ids(const std::vector<document_row>& rows);

// The page of a run; `result.drawn` holds the pictures of every scored pair.
std::string format_score_page(const evaluation& result);

}  // namespace tessmark::evaluate
