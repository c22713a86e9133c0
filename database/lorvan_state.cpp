#include "database/lorvan_state.h"

#include "common/relation_record.h"

namespace lorvan {
namespace {

// One query over the indexed field instead of a walk: the same distinct values in order of
// first appearance, with no cap on their number. Blank values have no text to list.
void fill_list(lorvan_state& state, std::string_view field, std::vector<std::string>& list) {
  relation_table& table = *state.table;
  if (table.is_empty()) return;
  list = table.distinct_values(field);
  table.first();
}

}  // namespace

void FillTextList(lorvan_state& state) { fill_list(state, "From", state.text_list); }

void FillRelationList(lorvan_state& state) { fill_list(state, "Relation", state.relation_list); }

std::string FlattenField(const std::string& value) { return record_format::flatten(value); }

}  // namespace lorvan
