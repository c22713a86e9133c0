// Placeholder until the run lands.
#include "converter/run.h"

namespace tessmark {
run_outcome run_conversion(tessmark_state&, conversion_log&, const conversion_options&) {
  throw run_failure("not built yet");
}
}  // namespace tessmark
