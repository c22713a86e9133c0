/*
 * Holds the checks and the node entry that annotation readers share. Failures are raised through
 * the byte_source, which turns the offset passed along into a line, so callers must keep the
 * offset where a value or element began.
 */
#include "converter/readers/reader_support.h"

#include <array>
#include <utility>

#include "common/relation_record.h"

namespace tessmark {

bool starts_another_element(std::string_view rest) {
  // The space after an element name is part of the match, so "<spanner" is not taken for "<span ".
  static constexpr std::array<std::string_view, 7> starts = {
      "<segment ", "<group ", "<node ", "<span ", "<multinuc ", "</body>", "</rst>"};
  for (std::string_view start : starts) {
    if (rest.substr(0, start.size()) == start) return true;
  }
  return false;
}

void unclosed_segment(const byte_source& source, std::size_t offset, std::string_view id) {
  throw source.failure(offset, "segment " + std::string(id) + " has no closing tag");
}

int parse_id_value(const byte_source& source, std::string_view value, std::size_t offset) {
  int result = 0;
  if (!record_format::parse_int32(value, result)) {
    throw source.failure(offset, "'" + std::string(value) + "' is not a valid integer");
  }
  return result;
}

void check_id_range(const byte_source& source, std::size_t offset, const std::string& what,
                    int value, int low, int high) {
  // Both ends are allowed values.
  if (value < low || value > high) {
    throw source.failure(offset, what + " " + std::to_string(value) + " is outside " +
                                     std::to_string(low) + ".." + std::to_string(high));
  }
}

void declare_node(tessmark_state& state, conversion_log& log, const byte_source& source,
                  std::size_t offset, int id, int parent, std::string relation, std::string text,
                  bool multinuc) {
  const int line = static_cast<int>(source.line_of(offset));
  state.declaring_line = line;
  // Counted before the entry is touched, so the limit is checked ahead of any write to the table.
  ++state.node_count;
  if (state.node_count > max_nodes) {
    finding found = source.found_at(offset, "there are too many nodes in the RST tree");
    found.exclaimed = true;
    log.fatal(std::move(found));
  }
  // The id is used as an index unchecked, so the caller must have brought it into range.
  node_vector& entry = state.nodes[id];
  if (entry.declared) {
    finding found = source.found_at(offset, "node redeclared in RST tree");
    found.code = finding_code::node_redeclared;
    found.nodes = {id};
    found.exclaimed = true;
    log.fatal(std::move(found));
  }
  entry.parent = parent;
  entry.relation = std::move(relation);
  entry.text = std::move(text);
  entry.multinuc = multinuc;
  // Reset for each node; a reader that knows the node is a satellite sets it after this call.
  entry.satellite = false;
  entry.line = line;
  entry.declared = true;
}

// Works in one pass, so the "&" of an entity it writes is not escaped again, while "&lt;" in the
// input becomes "&amp;lt;".
std::string with_entities(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c == '&') {
      out += "&amp;";
    } else if (c == '<') {
      out += "&lt;";
    } else if (c == '>') {
      out += "&gt;";
    } else {
      out.push_back(c);
    }
  }
  return out;
}

}  // namespace tessmark
