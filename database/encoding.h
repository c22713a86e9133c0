// Record files hold bytes: ISO-8859-1 by definition, UTF-8 in today's corpora. A text (the
// records with one From) is in one of the two as a whole, so that what is typed into any of
// its records is written back in the encoding of the rest of its file.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "common/utf8.h"
#include "database/table.h"

namespace lorvan {

using ::utf8::is_utf8;

enum class text_encoding { utf8, latin1 };

// ISO-8859-1 when any field other than From of any stored record whose From equals `from`
// is not valid UTF-8, UTF-8 otherwise (a text of plain ASCII included). From names the file,
// not its content: a folder named in ISO-8859-1 may well hold a UTF-8 text. Pending edits
// are not read.
text_encoding encoding_of_text(relation_table& table, const std::string& from);

// What one record tells of its text's encoding, From aside.
struct record_bytes {
  bool utf8 = true;           // every field is valid UTF-8
  bool beyond_ascii = false;  // some field holds a byte above 127
  record_bytes& operator+=(const record_bytes& more) {
    utf8 = utf8 && more.utf8;
    beyond_ascii = beyond_ascii || more.beyond_ascii;
    return *this;
  }
};
record_bytes bytes_of(const record_values& record);

// The encoding of each text of one table, as its records tell it.
struct table_encodings {
  void add(const record_values& record);
  bool latin1(const std::string& from) const;
  // Whether some text is in this encoding and holds more than ASCII.
  bool holds(text_encoding encoding) const;

  std::unordered_map<std::string, record_bytes> texts;  // by From
};
// One scan of the table.
table_encodings encodings_of(relation_table& table);

// The characters as bytes of the encoding. Nothing is ever replaced: when the encoding cannot
// hold some characters, there is no result and `unencodable` (when given) receives each of
// them once, in the order they first occur.
std::optional<std::string> encode_characters(std::u32string_view text, text_encoding encoding,
                                             std::vector<char32_t>* unencodable = nullptr);

// A character as messages name it: itself and its code, "– (U+2013)", since dashes, quotes
// and spaces look alike or hardly show.
std::string named_character(char32_t c);

// ISO-8859-1 bytes as UTF-8.
std::string latin1_to_utf8(std::string_view bytes);

}  // namespace lorvan
