// The relation classes of --relation-classes: lines of "name<TAB>class" that map relation
// names before trees are compared.
#pragma once

#include <string>

#include "converter/evaluate/tree_score.h"

namespace tessmark::evaluate {

// Reads the mapping; empty lines are skipped. Throws run_failure "FILE:LINE: ..." for a line
// that is not one name, a TAB and one class, or a name mapped twice, and "FILE: ..." when the
// file cannot be read.
relation_classes read_relation_classes(const std::string& path);

}  // namespace tessmark::evaluate
