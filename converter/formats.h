// The sources Tessmark reads and the outputs it writes, one row each. The run, the command
// line (its options, --help and errors) and the window (radio buttons, filters, check boxes)
// are all drawn from these rows, so a new format is its reader or writer file plus one row.
#pragma once

#include <string>
#include <vector>

#include "converter/conversion_log.h"
#include "converter/model.h"
#include "converter/options.h"

namespace tessmark {

// One entry of the window's file filter list.
struct file_filter {
  std::string label;    // "RS3"
  std::string pattern;  // "*.rs3"
};

// A tool's annotation files, read into the node table of the current file.
struct source_format {
  std::string name;   // --source NAME
  std::string help;   // what the files are, for --help
  std::string label;  // the window's radio button
  std::vector<file_filter> filters;
  // Whether the run reads the multinuclear relation list file for it (the window enables
  // the list's box only then).
  bool uses_multinuc_list = false;
  // Whether choosing it in the window switches the file filter to its first filter. The
  // first two sources leave the filter as the user set it, as they always have.
  bool selects_filter = false;
  void (*read)(tessmark_state& state, conversion_log& log, const conversion_options& options,
               const std::string& path) = nullptr;
};

// One thing a run can write.
struct output_format {
  std::string option;   // --OPTION, and the name in conversion_options::outputs
  std::string help;     // for --help; lines after the first are indented by the printer
  std::string caption;  // the window's check box
  // Written from each file's binary tree. When no chosen output needs a tree, the files are
  // not converted and only the per-file steps of the others run.
  bool needs_tree = false;
  // What the per-file step writes beside each input (path + suffix); empty for none. A tree
  // output with its own file excludes the outputs that need no tree, in the window.
  std::string file_suffix;
  void (*per_file)(tessmark_state& state, conversion_log& log, const conversion_options& options,
                   const std::string& path) = nullptr;
  // The run-wide file written into the run directory once all files are done; empty for none.
  std::string run_file;
  void (*per_run)(tessmark_state& state, const conversion_options& options) = nullptr;
};

// In the order the command line lists them; the first source is the default.
const std::vector<source_format>& sources();
// In the order each file's outputs are written and listed.
const std::vector<output_format>& outputs();

// The row of that name, or null.
const source_format* find_source(const std::string& name);
const output_format* find_output(const std::string& option);

}  // namespace tessmark
