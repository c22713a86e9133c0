// The tree as read, shared by the exchange outputs of one file.
#include <memory>

#include "converter/writers/exchange_outputs.h"

namespace tessmark {

// Returns the tree, or null when it could not be built. The reading is kept in `state` even when
// it failed, so a second exchange output of the same file neither reads again nor repeats the
// warnings and the error.
const exchange_tree* file_exchange_tree(tessmark_state& state, conversion_log& log,
                                        const std::string& path) {
  if (!state.file_exchange) {
    auto reading = std::make_shared<exchange_reading>(read_exchange_tree(state));
    if (state.warnings_enabled) {
      for (int id : reading->left_out) {
        log.log_line("\tWarning: " + node_name(state, id) +
                     " has no parent and nothing attached to it; it is left out of the .dis "
                     "and .rsd outputs");
      }
    }
    if (!reading->tree) {
      log.file_error(path + ": " + reading->problem + ": no .dis or .rsd is written");
    }
    state.file_exchange = std::move(reading);
  }
  // Points into the reading that `state` holds, so it must not outlive that.
  return state.file_exchange->tree ? &*state.file_exchange->tree : nullptr;
}

}  // namespace tessmark
