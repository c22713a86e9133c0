// The field's exchange formats, written from the annotation as read rather than from the
// repaired binary tree: FILE.dis (n-ary) and FILE.binary.dis trees, and FILE.rsd, the RST
// dependencies.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "converter/conversion_log.h"
#include "converter/exchange/exchange_tree.h"
#include "converter/exchange/relation_names.h"
#include "converter/model.h"
#include "converter/readers/rs3_signals.h"

namespace tessmark {

// The current file as one tree, read at the first call for the file and kept in `state`.
// None when it is not one tree: the first call then logs a file error naming `path` and the
// reason, so that the file's exchange outputs are skipped with one message; with warnings
// on, it logs each segment that is left out.
const exchange_tree* file_exchange_tree(tessmark_state& state, conversion_log& log,
                                        const std::string& path);

// The relation names of a .dis tree as it writes them: white space and parentheses made "-",
// an empty name "unnamed" (see fit_names; the names the file declares count as its names).
written_names dis_names(const exchange_tree& tree, const tessmark_state& state);

// A .dis document: the tree in lisp notation, two spaces of indent per level, LF line ends,
// handed to `put` piece by piece as it is made.
void dis_document(const exchange_tree& tree, const tessmark_state& state,
                  const written_names& names,
                  const std::function<void(std::string_view piece)>& put);

// An .rsd document: one line of ten tab-separated columns per segment, LF line ends. `notes`
// gives the signals and secondary edges, or null when the file has none to give.
std::string rsd_document(const exchange_tree& as_read, const tessmark_state& state,
                         const rs3_relation_notes* notes);

// path + ".dis" (n-ary) or path + ".binary.dis". With `tell`, a warning names each relation
// and text that the tree writes otherwise than as read (one of the two trees tells them).
void write_dis_tree(tessmark_state& state, conversion_log& log, const std::string& path,
                    bool binary, bool tell = true);
// path + ".rsd".
void write_rst_dependencies(tessmark_state& state, conversion_log& log, const std::string& path,
                            const rs3_relation_notes* notes);

}  // namespace tessmark
