// Record files hold bytes: ISO-8859-1 by definition, UTF-8 in today's corpora. The window
// shows each field in whichever of the two its bytes are, and stores typed text back in
// the encoding of the record's span texts, so a file never mixes encodings in one record.
#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace lorvan::ui {

// True when the bytes are well-formed UTF-8 (no overlong forms, surrogates or values past
// U+10FFFF). Plain ASCII is UTF-8.
bool is_utf8(std::string_view bytes);

// The field's bytes as text: UTF-8 when they are valid UTF-8, ISO-8859-1 otherwise.
QString decode_field(std::string_view bytes);

// Text typed by the annotator as bytes: UTF-8, or ISO-8859-1 with "?" for characters that
// ISO-8859-1 cannot hold.
std::string encode_field(const QString& text, bool utf8);

}  // namespace lorvan::ui
