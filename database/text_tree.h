// The RST tree of one text rebuilt from its relation records, for the picture of the text.
// Each record is one relation: its two sides are the segments numbered in Span1 and Span2
// ("<id> text" pieces), and records nest where one record's side is another's whole span.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/tree_picture.h"
#include "database/table.h"

namespace lorvan {

// What the rebuild reads of one record.
struct tree_record {
  std::int32_t id = 0;
  std::string relation;
  std::string order;
  std::string span1;
  std::string span2;
};

// One "<id> text" piece of a span.
struct span_piece {
  int segment_id = 0;
  std::string text;
};

// The pieces of a span in the order written; none when the span does not begin with "<id>".
std::optional<std::vector<span_piece>> span_pieces(std::string_view span);

// The rebuilt tree, or why the records do not form one.
struct text_tree {
  std::optional<tree_picture::picture_tree> tree;
  std::map<std::int32_t, int> node_of_record;  // record Id -> node index
  std::string problem;                         // empty when `tree` is set
};

// Rebuilds the tree of one text's records; `highlighted` is the Id of the record to mark.
text_tree rebuild_text_tree(const std::vector<tree_record>& records,
                            std::optional<std::int32_t> highlighted);

// The tree of the current record's text, with that record highlighted. An empty table gives
// a problem ("The relation table is empty.").
text_tree current_text_tree(relation_table& table);

}  // namespace lorvan
