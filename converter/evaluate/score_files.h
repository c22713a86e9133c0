// The files a run of --evaluate writes besides its figures on standard output, each whole or
// not at all: one row per file, which the command line, its help and the run all read.
#pragma once

#include <string>
#include <vector>

#include "converter/evaluate/evaluation.h"

namespace tessmark::evaluate {

// Where each table or page goes; an empty path writes nothing.
struct score_files {
  std::string per_document, per_relation, confusion, html;
};

// One file: its option (without "--"), its help text, where its path is kept and what it holds.
struct score_file_row {
  std::string option;
  std::string help;
  std::string score_files::*path;
  std::string (*format)(const evaluation& result);
  bool needs_pictures;  // the scored pairs are drawn for it
};

// The rows in the order the files are written.
const std::vector<score_file_row>& score_file_rows();

// The row of an option name, or nullptr.
const score_file_row* find_score_file(const std::string& option);

// Whether any file asked for needs the pictures of the scored pairs.
bool wants_pictures(const score_files& files);

// Writes the files asked for, in row order. Throws run_failure naming a file that cannot be
// written; the files before it stay written.
void write_score_files(const score_files& files, const evaluation& result);

}  // namespace tessmark::evaluate
