#include "database/browse.h"

namespace lorvan {
namespace {

// Each step below is one query that lands where the record-by-record walk would, flags
// included; the walk itself would read every record between here and there.

relation_table::match test_of(search_kind kind) {
  switch (kind) {
    case search_kind::relation:
      return relation_table::match::relation_equals;
    case search_kind::text:
      return relation_table::match::from_equals;
    case search_kind::marker:
      return relation_table::match::marker_contains;
  }
  return relation_table::match::relation_equals;
}

const char* not_found_message(search_kind kind) {
  switch (kind) {
    case search_kind::relation:
      return "Relation not found!";
    case search_kind::text:
      return "Text not found!";
    case search_kind::marker:
      return "Marker not found!";
  }
  return "";
}

}  // namespace

bool search_records(relation_table& table, lorvan_ui& ui, search_kind kind, const std::string& text,
                    bool forward) {
  return search_records(table, ui, kind, std::vector<std::string>{text}, forward);
}

bool search_records(relation_table& table, lorvan_ui& ui, search_kind kind,
                    const std::vector<std::string>& texts, bool forward) {
  if (texts.empty() || texts.front().empty()) return false;
  // With EOF (BOF) already set the first step goes nowhere, so the walk tests nothing.
  const bool at_end = forward ? table.eof() : table.bof();
  const auto from = table.current_id();
  std::optional<std::int32_t> found;
  if (!at_end && from) {
    // The walk stops at the first record that matches any spelling: the nearest one found.
    for (const std::string& text : texts) {
      if (text.empty()) continue;
      const auto id = table.find(test_of(kind), text, *from, forward);
      if (id && (!found || (forward ? *id < *found : *id > *found))) found = id;
    }
  }
  if (found && table.go_to(*found)) return true;
  if (at_end) {
    table.refresh();  // the step still posts a pending edit
  } else if (forward) {
    table.last();
  } else {
    table.first();
  }
  ui.show_message(not_found_message(kind));
  return false;
}

void next_text(relation_table& table) {
  const auto from = table.current_id();
  if (table.eof() || !from) {
    table.next();
    return;
  }
  const std::string text = table.text("From");
  if (auto found = table.find(relation_table::match::from_differs, text, *from, true)) {
    table.go_to(*found);
  } else {
    table.last();
  }
}

void previous_text(relation_table& table) {
  const auto from = table.current_id();
  if (table.bof() || !from) {
    table.prior();
    return;
  }
  // The last record of the preceding text...
  auto before = table.find(relation_table::match::from_differs, table.text("From"), *from, false);
  if (!before) {
    table.first();
    return;
  }
  table.go_to(*before);
  // ...and the record after the end of the text before that one.
  auto start = table.find(relation_table::match::from_differs, table.text("From"), *before, false);
  if (!start) {
    table.first();
    return;
  }
  table.go_to(*start);
  table.next();
}

}  // namespace lorvan
