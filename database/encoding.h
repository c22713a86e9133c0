// Record files hold bytes: ISO-8859-1 by definition, UTF-8 in today's corpora. A text (the
// records with one From) is in one of the two as a whole, so that what is typed into any of
// its records is written back in the encoding of the rest of its file.
#pragma once

#include <string>
#include <string_view>

#include "common/utf8.h"
#include "database/table.h"

namespace lorvan {

using ::utf8::is_utf8;

enum class text_encoding { utf8, latin1 };

// ISO-8859-1 when any field of any stored record whose From equals `from` is not valid
// UTF-8, UTF-8 otherwise (a text of plain ASCII included). Pending edits are not read.
text_encoding encoding_of_text(relation_table& table, const std::string& from);

}  // namespace lorvan
