// Record files hold bytes: ISO-8859-1 by definition, UTF-8 in today's corpora. The window
// shows each field in whichever of the two its bytes are, and stores typed text in the
// encoding of the record's text as a whole (database/encoding.h), so that a file never
// mixes the two.
#pragma once

#include <QString>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "database/encoding.h"

namespace lorvan::ui {

using lorvan::is_utf8;

// The field's bytes as text: UTF-8 when they are valid UTF-8, ISO-8859-1 otherwise.
QString decode_field(std::string_view bytes);

// Text typed by the annotator as bytes in the given encoding. Nothing is ever replaced: when
// the encoding cannot hold some characters, there is no result and `unencodable` (when
// given) receives each of them once, in the order they first occur.
std::optional<std::string> encode_field(const QString& text, text_encoding encoding,
                                        std::vector<char32_t>* unencodable = nullptr);

// The bytes a typed value may be stored as: UTF-8, then ISO-8859-1 when that differs and
// can hold the value. A search for typed text tries each.
std::vector<std::string> spellings(const QString& text);

}  // namespace lorvan::ui
