// Placeholder until the writers land.
#include <stdexcept>

#include "converter/writers/writers.h"

namespace tessmark {
namespace {
// Every writer defined here throws std::runtime_error through this helper, so a caller gets an
// exception instead of an empty result or a missing file.
[[noreturn]] void not_built() { throw std::runtime_error("not built yet"); }
}  // namespace
// No return statement is needed despite the string result: not_built is [[noreturn]], so control
// cannot reach the closing brace.
std::string logical_term(const node_tree*, bool) { not_built(); }
void write_logical_structure(const tessmark_state&, const std::string&, bool) { not_built(); }
void create_relation_record_file(const std::string&) { not_built(); }
std::string fill_labels(node_tree*) { not_built(); }
void write_relation_records(const std::string&, const node_tree*) { not_built(); }
std::string xml_element(int, const node_tree*) { not_built(); }
void write_xml_tree(const std::string&, const node_tree*) { not_built(); }
void tally_tree_shapes(shape_tally&, const node_tree*) { not_built(); }
void write_tree_statistics(const shape_tally&, const std::filesystem::path&) { not_built(); }
}  // namespace tessmark
