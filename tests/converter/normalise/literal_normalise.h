// The repair passes and the tree construction as literally defined: children found by
// scanning the table, the last two passes starting again from id 1 after every removal,
// recursive tree building. Slow on purpose; the tests hold the fast normaliser against it.
#pragma once

#include "converter/model.h"
#include "converter/run.h"

namespace tessmark::testing {

// Same effects on state and log as normalise_tree.
void literal_normalise_tree(tessmark_state& state, conversion_log& log);

}  // namespace tessmark::testing
