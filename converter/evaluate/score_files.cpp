/*
 * Drives the optional output files of an evaluation from one table of rows. A row ties an option
 * name and its help to a member of score_files and to the function that formats the contents, so
 * lookup, the check for pictures and the writing all loop over the same rows. A further output
 * needs a path member and a row here.
 */
#include "converter/evaluate/score_files.h"

#include "converter/evaluate/relation_report.h"
#include "converter/evaluate/score_page.h"
#include "converter/writers/output_file.h"

namespace tessmark::evaluate {

const std::vector<score_file_row>& score_file_rows() {
  // Built on the first call and kept until the program ends, so the pointers that find_score_file
  // returns stay valid.
  static const std::vector<score_file_row> rows = {
      {"per-document",
       "with --evaluate: write the counts of each FILE and their sums\n"
       "into OUT, a tab-separated table",
       &score_files::per_document,
       [](const evaluation& r) { return format_per_document(r.scored); }, false},
      {"per-relation",
       "with --evaluate: write the RST-Parseval items of each relation,\n"
       "their matches, precision, recall and F into OUT, a tab-separated\n"
       "table",
       &score_files::per_relation,
       [](const evaluation& r) { return format_per_relation(r.relations); }, false},
      {"confusion",
       "with --evaluate: write the confusion matrices of relation and of\n"
       "nuclearity over the spans in both trees into OUT, tab-separated",
       &score_files::confusion, [](const evaluation& r) { return format_confusion(r.relations); },
       false},
      {"html",
       "with --evaluate: write OUT, one HTML page with the figures, the\n"
       "documents worst first, the confusion matrix and each pair's\n"
       "trees side by side with their differences marked",
       &score_files::html, format_score_page, true},
  };
  return rows;
}

const score_file_row* find_score_file(const std::string& option) {
  for (const score_file_row& row : score_file_rows()) {
    if (row.option == option) return &row;
  }
  return nullptr;
}

bool wants_pictures(const score_files& files) {
  for (const score_file_row& row : score_file_rows()) {
    if (row.needs_pictures && !(files.*row.path).empty()) return true;
  }
  return false;
}

void write_score_files(const score_files& files, const evaluation& result) {
  for (const score_file_row& row : score_file_rows()) {
    // The member pointer picks this row's path out of files; row.path binds first, then the .*
    // applies it.
    const std::string& path = files.*row.path;
    // The text is formatted in full before write_whole_file is entered.
    if (!path.empty()) write_whole_file(path, row.format(result));
  }
}

}  // namespace tessmark::evaluate
