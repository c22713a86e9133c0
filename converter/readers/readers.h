// The annotation readers: they fill the node table of the current file.
#pragma once

#include <string>

#include "converter/conversion_log.h"
#include "converter/model.h"

namespace tessmark {

// Multinuclear relation list (one name per line).
void load_multinuc_list(tessmark_state& state, conversion_log& log, const std::string& path);
// `file` and `line` (0: none) say where the name is declared, for the error when the list is
// full.
void add_multinuc_relation(tessmark_state& state, conversion_log& log, const std::string& name,
                           const std::string& file, int line);

// SGML files of the RST Annotation Tool.
void read_sgml(tessmark_state& state, conversion_log& log, const std::string& path);

// RS3 files of RSTTool.
void read_rs3(tessmark_state& state, conversion_log& log, const std::string& path);

// .dis trees (RST Discourse Treebank, parser output, GUM): leaves become segments, inner
// nodes groups numbered after the leaves in pre-order and stored leaf_limit higher.
void read_dis(tessmark_state& state, conversion_log& log, const std::string& path);

// Relation names of .dis files, collected over a run.
void harvest_dis_relations(tessmark_state& state, const std::string& path);

}  // namespace tessmark
