// Fills the marker fields of relation records from the signals of their file: each signal
// goes to the smallest record of its relation whose spans hold its node and its tokens.
#pragma once

#include <string>
#include <vector>

#include "converter/conversion_log.h"
#include "converter/readers/rs3_signals.h"
#include "converter/writers/writers.h"

namespace tessmark {

// The index of the record that takes `signal`, or -1 when none does.
int record_for_signal(const rs3_signal& signal, const rs3_signal_set& set,
                      const std::vector<record_fields>& records, const relation_spans& spans);

// Sets Marker1, Position1, Marker2 and Position2 of every record that takes a signal; the
// fields of a side without markers stay empty. Records marked in `keep` (annotations carried
// over from an earlier file) take their signals but keep their fields as they are. A signal that no
// record takes is logged as a warning when `warnings` is on. `spans` holds the segments of each
// record's spans, in the order of `records`.
void place_signal_markers(const rs3_signal_set& set, std::vector<record_fields>& records,
                          const relation_spans& spans, conversion_log& log, bool warnings,
                          const std::vector<bool>& keep = {});

}  // namespace tessmark
