// One conversion run over the rows of the formats table.
#pragma once

#include "converter/conversion_log.h"
#include "converter/model.h"
#include "converter/options.h"

namespace tessmark {

enum class run_outcome {
  done,              // reached "Done!"
  done_with_errors,  // reached "Done!", but some file had a file error (see conversion_log)
  no_action,  // "You must select at least one action to perform!"
  no_files,   // "You must select at least one SGML file!"
};

// Performs one run. Throws run_failure (after leaving the busy state) or fatal_stop.
run_outcome run_conversion(tessmark_state& state, conversion_log& log,
                           const conversion_options& options);

}  // namespace tessmark
