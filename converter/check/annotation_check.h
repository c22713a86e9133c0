// Checking annotations without converting them: the reader and the repair passes run as in
// a conversion, and what they find or repair is told as compiler-style diagnostics that
// name the file's lines and the annotation's own ids.
#pragma once

#include <string>
#include <vector>

#include "converter/model.h"
#include "converter/options.h"

namespace tessmark {

struct diagnostic {
  enum class level { warning, error };
  int line = 0;
  level severity = level::warning;
  std::string text;
};

// "file:line: warning: text"
std::string format_diagnostic(const std::string& file, const diagnostic& d);

// "213 files, 3 errors, 45 warnings"
std::string format_check_summary(int files, int errors, int warnings);

// Reads `path` with the reader of the options' source (SGML files with their multinuclear
// list), runs the repair passes and builds the tree, and writes nothing. With signal types
// (RS3 files), their signals are read and placed as a conversion with --signals would, and
// each one that would stop it or be left out is told. Diagnostics come in line order. `state` is
// reset first and may be reused.
std::vector<diagnostic> check_annotation(tessmark_state& state, const std::string& path,
                                         const conversion_options& options);

}  // namespace tessmark
