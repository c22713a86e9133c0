// Fills the marker fields of relation records from the signals of their file: each signal
// goes to the smallest record of its relation whose spans hold its node and its tokens.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "converter/conversion_log.h"
#include "converter/readers/rs3_signals.h"
#include "converter/writers/writers.h"

namespace tessmark {

// The index of the record that takes `signal`, or -1 when none does.
int record_for_signal(const rs3_signal& signal, const rs3_signal_set& set,
                      const std::vector<record_fields>& records, const relation_spans& spans);

// Where the signals of a file go in its records, as the tree gives it: found once per file,
// whatever the records carry over from an earlier file.
struct signal_placement {
  struct placed {
    std::size_t signal;  // in the set
    std::size_t record;
    std::vector<std::pair<int, int>> tokens;  // each token with its side, 0 or 1
  };
  std::vector<placed> signals;     // in the order of the set
  std::vector<std::size_t> unfit;  // signals that no record takes
};
signal_placement place_signals(const rs3_signal_set& set, const std::vector<record_fields>& records,
                               const relation_spans& spans);

// Logs a warning for each signal that no record takes.
void log_unfit_signals(const signal_placement& placement, const rs3_signal_set& set,
                       conversion_log& log);
// "dm signal of source 12 (tokens 3) fits no relation record"
std::string unfit_signal_text(const rs3_signal& signal);

// Sets Marker and Position of each side of a record that takes a signal, where both are still
// empty; a side holding anything (carried over from an earlier file) keeps it, and so does
// Comments. A signal whose words already stand as a marker on a side of a record of its
// relation that holds its tokens is left out, so that a marker carried over to a record of a
// changed tree does not come back on a second record. `spans` holds the segments of each
// record's spans, in the order of `records`.
void fill_signal_markers(const signal_placement& placement, const rs3_signal_set& set,
                         std::vector<record_fields>& records, const relation_spans& spans);

}  // namespace tessmark
