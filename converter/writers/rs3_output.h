// RS3 in the one form that rstWeb's importer, RSTTool's loader and Tessmark all read alike,
// written from the annotation as read rather than from the repaired binary tree.
#pragma once

#include <string>
#include <vector>

#include "converter/conversion_log.h"
#include "converter/finding.h"
#include "converter/model.h"
#include "converter/readers/rs3_signals.h"

namespace tessmark {

// An RS3 document, or why the annotation cannot be one.
struct rs3_writing {
  std::string document;  // empty when there is a problem
  // "several roots (groups 12 and 40)", "a cycle (groups 3 and 4)", "segment 4 names parent
  // 99, which is no node of the file"; empty when written.
  std::string problem;
  std::vector<finding> warnings;  // names changed, names declared both ways; no file set
};

// Whether the annotation is something RS3 holds: one root with children at most (segments
// with neither parent nor children stand beside it), no cycle, no parent that names no node.
// Empty when it is; otherwise the problem, as rs3_writing words it.
std::string rs3_tree_problem(const tessmark_state& state);

// The file as RS3: segments 1..n in text order, then groups n+1..m; every relation used
// declared by its use; texts on one line. `source` is the name of the source the file was
// read from ("sgml", "rs3", "dis"): it says how texts and names are held. `notes` gives the
// signal types, secondary edges and signals that an RS3 source holds, or null.
rs3_writing rs3_document(const tessmark_state& state, const std::string& source,
                         const rs3_relation_notes* notes);

// path + ".rs3". A file that RS3 cannot hold is a file error naming it and the problem; the
// notes are read through `read_notes` (null when the source has none) only once it can.
void write_rs3_file(tessmark_state& state, conversion_log& log, const std::string& path,
                    const std::string& source,
                    rs3_relation_notes (*read_notes)(const tessmark_state&, const std::string&));

}  // namespace tessmark
