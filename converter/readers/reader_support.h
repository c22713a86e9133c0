// Steps that the SGML and RS3 readers share: integer values and declaring a node.
#pragma once

#include <string>
#include <string_view>

#include "converter/conversion_log.h"
#include "converter/model.h"
#include "converter/readers/byte_source.h"

namespace tessmark {

// Converts an id value read at `offset`; a value that is not a decimal integer ends the run
// with "path:line: 'x12' is not a valid integer".
int parse_id_value(const byte_source& source, std::string_view value, std::size_t offset);

// Ends the run unless `value` lies in low..high; `what` names the value ("segment id").
void check_id_range(const byte_source& source, std::size_t offset, const std::string& what,
                    int value, int low, int high);

// True when `rest` begins with the start of another element (or the end of the body): a
// segment text that runs into one has lost its closing tag.
bool starts_another_element(std::string_view rest);

// "segment 3 has no closing tag", after the position of the segment's element.
[[noreturn]] void unclosed_segment(const byte_source& source, std::size_t offset,
                                   std::string_view id);

// Counts the node and fills its entry; too many nodes or an id declared twice is fatal,
// naming the line of `source` at `offset` where the element starts.
void declare_node(tessmark_state& state, conversion_log& log, const byte_source& source,
                  std::size_t offset, int id, int parent, std::string relation, std::string text,
                  bool multinuc);

// The text with "&", "<" and ">" written as the entities &amp; &lt; and &gt;, as XML content
// holds them; other bytes pass unchanged.
std::string with_entities(std::string_view text);

}  // namespace tessmark
