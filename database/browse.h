// Moving the cursor of the relation table by text and by search.
#pragma once

#include <string>
#include <vector>

#include "database/table.h"
#include "database/ui_port.h"

namespace lorvan {

enum class search_kind {
  relation,  // Relation equals the text: "Relation not found!"
  text,      // From equals the text: "Text not found!"
  marker,    // the text occurs in Marker1 or Marker2: "Marker not found!"
};

// Searches the records after the current one (forward) or before it (backward), without
// wrapping around. Found: that record becomes current. Not found: the message is shown and
// the cursor ends on the last record with EOF set (forward) or the first with BOF set
// (backward). An empty text does nothing. True when a record was found.
bool search_records(relation_table& table, lorvan_ui& ui, search_kind kind, const std::string& text,
                    bool forward);
// The same search for several spellings of one value, e.g. its UTF-8 and its ISO-8859-1
// bytes: the cursor lands on the nearest record that matches any of them. The first
// spelling empty does nothing.
bool search_records(relation_table& table, lorvan_ui& ui, search_kind kind,
                    const std::vector<std::string>& texts, bool forward);

// "Next text": to the first record of the following text, or to the last record with EOF
// set when the current text is the last.
void next_text(relation_table& table);

// "Previous text": to the first record of the preceding text, or to the first record with
// BOF set when the current text is the first.
void previous_text(relation_table& table);

}  // namespace lorvan
