// Texts are bytes: UTF-8 in today's corpora, ISO-8859-1 in older ones. Both programs read a
// text as UTF-8 only when all of it is well-formed, so one stray byte never garbles the rest.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace utf8 {

// True when the bytes are well-formed UTF-8 (no overlong forms, surrogates or values past
// U+10FFFF). Plain ASCII is UTF-8.
bool is_utf8(std::string_view bytes);

// The characters of the text: decoded as UTF-8 when it is well-formed, else each byte as
// ISO-8859-1.
std::u32string decode(std::string_view bytes);

// ISO-8859-1 bytes as UTF-8.
std::string from_latin1(std::string_view bytes);

// Well-formed UTF-8 as ISO-8859-1 bytes; none when a character lies past U+00FF, which is then
// given in `unfit` (when asked for).
std::optional<std::string> to_latin1(std::string_view utf8_bytes, char32_t* unfit = nullptr);

// Appends the UTF-8 bytes of one character.
void append(std::string& out, char32_t c);

}  // namespace utf8
