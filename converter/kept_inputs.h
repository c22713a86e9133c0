// A run never writes a run-wide output over one of its own inputs: a forgotten OUT
// ("--per-document gold/*.rs4") would otherwise replace the first gold file by the table. Each
// run-wide output is checked here, before anything is read.
#pragma once

#include <string>
#include <vector>

#include "converter/options.h"

namespace tessmark {

// A file a run writes once for the whole run, and what the user knows it by.
struct run_output {
  std::string label;  // "--per-document", "RST_log.txt", ...
  std::string path;
};

// The usage message naming the first output that is one of `inputs` (the same file by device
// and inode when both exist, else by path), or empty when none is.
std::string output_over_input(const std::vector<std::string>& inputs,
                              const std::vector<run_output>& outputs);

// What a conversion reads (its FILEs and the list of multinuclear relations) and the run-wide
// files it writes (RST_log.txt and the chosen outputs' files in the run directory).
std::vector<std::string> conversion_inputs(const conversion_options& options);
std::vector<run_output> conversion_outputs(const conversion_options& options);

}  // namespace tessmark
