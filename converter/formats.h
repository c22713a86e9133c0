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
  std::string pattern;  // "*.rs3 *.rs4": masks, one or more, apart by spaces
};

struct rs3_relation_notes;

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
  // What the file says about its relations beside the tree (signals, secondary edges), read
  // against the node table as `read` left it; null for tools whose files say nothing.
  rs3_relation_notes (*read_relation_notes)(const tessmark_state& state,
                                            const std::string& path) = nullptr;
};

// What an output is written from.
enum class output_input {
  // Nothing converted: when no chosen output reads the annotations, the files are not read
  // and only the per-file steps of these outputs run.
  none,
  // The node table as the reader filled it, before the repair passes change it.
  annotation,
  // The binary tree that the repair passes build.
  tree,
};

// A choice that refines one output (--spans-in-structure for the logical structure). The
// command line's option, its usage errors and --help, and the window's control are drawn from
// it, as they are from its output.
struct sub_option {
  std::string option;    // --OPTION
  std::string argument;  // its argument in --help ("TYPES"); empty for a switch
  // What a missing argument lacks, for the usage error: "--signals needs a list of ...".
  std::string argument_wanted;
  std::string help;  // for --help; lines after the first are indented by the printer
  // The window's control: a check box with `caption`, or, with `off_caption` as well, two
  // radio buttons (the "off" one first) that choose between two ways of writing the output.
  // Such a choice always holds one of them and is read as it stands; a check box asks for
  // more work and counts only while it is enabled (its output chosen, its source allowed).
  std::string caption;
  std::string off_caption;
  std::string window_argument;       // what the window's control passes ("dm")
  std::vector<std::string> sources;  // the sources that allow it; empty for all
  bool with_check = false;           // --check takes it too
  // Stores the argument ("" for a switch) into the options; returns a usage error, or "".
  std::string (*take)(conversion_options& options, const std::string& argument) = nullptr;
  // Whether the options hold it.
  bool (*given)(const conversion_options& options) = nullptr;

  // Whether `source` allows it.
  bool allows(const std::string& source) const;
};

// One thing a run can write.
struct output_format {
  std::string option;   // --OPTION, and the name in conversion_options::outputs
  std::string help;     // for --help; lines after the first are indented by the printer
  std::string caption;  // the window's check box
  output_input input = output_input::none;
  // What the per-file step writes beside each input (path + suffix); empty for none. An
  // output with its own file beside each input excludes those of output_input::none, in the
  // window.
  std::string file_suffix;
  void (*per_file)(tessmark_state& state, conversion_log& log, const conversion_options& options,
                   const std::string& path) = nullptr;
  // The run-wide file written into the run directory once all files are done; empty for none.
  std::string run_file;
  void (*per_run)(tessmark_state& state, const conversion_options& options) = nullptr;
  // The choices that refine it, in the order they are listed under it.
  std::vector<sub_option> sub_options = {};
  // An argument that the option itself takes ("PREFIX"), empty for a switch; what a missing
  // one lacks, for the usage error; and how it is stored (returns a usage error, or "").
  std::string argument = {};
  std::string argument_wanted = {};
  std::string (*take)(conversion_options& options, const std::string& argument) = nullptr;
  // Whether the window offers it; a command-line-only output has no box there.
  bool in_window = true;

  // Whether the run reads (converts) the files for it.
  bool reads_files() const { return input != output_input::none; }
};

// In the order the command line lists them; the first source is the default.
const std::vector<source_format>& sources();
// In the order they are listed. A file's outputs of the annotation as read are written
// first, then those of the tree, each kind in this order.
const std::vector<output_format>& outputs();

// The row of that name, or null.
const source_format* find_source(const std::string& name);
const output_format* find_output(const std::string& option);

// A sub-option with the output it refines.
struct sub_option_row {
  const output_format* output = nullptr;
  const sub_option* sub = nullptr;
};
// The sub-option of that name, or nulls.
sub_option_row find_sub_option(const std::string& option);

}  // namespace tessmark
