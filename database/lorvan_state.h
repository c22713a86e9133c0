// What Lorvan keeps while it runs: the open table and the two search lists.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "database/table.h"

namespace lorvan {

struct lorvan_state {
  std::unique_ptr<relation_table> table;
  std::vector<std::string> relation_list;  // ComboBox1 of the search group
  std::vector<std::string> text_list;      // ComboBox4 of the search group
};

// Refill the search lists from the table (left as they are when the table is empty);
// the cursor ends on the first record.
void FillTextList(lorvan_state& state);
void FillRelationList(lorvan_state& state);

// "#" becomes "_", CR and LF one space each.
std::string FlattenField(const std::string& value);

}  // namespace lorvan
