/*
 * Decides, by looking at stored bytes, which of two encodings a text is in, and converts
 * characters to and from them. Single records are judged first and their findings merged per From
 * value: one field that is not valid UTF-8 makes the whole text ISO-8859-1. An edit asks for the
 * encoding of its text first and then encodes the typed characters, which fails rather than alters
 * any.
 */
#include "database/encoding.h"

#include <algorithm>
#include <cstdio>
#include <variant>

namespace lorvan {

namespace {

// One more than From's place in a line of a record file, since the Id comes first in a record.
constexpr std::size_t from_column = 12;  // From, among the table's fields

// Whether any byte is above 127; without an early exit, so that it runs many bytes at once.
bool beyond_ascii(const std::string& text) {
  unsigned char bits = 0;
  for (const char c : text) bits |= static_cast<unsigned char>(c);
  return bits & 0x80;
}

}  // namespace

record_bytes bytes_of(const record_values& record) {
  record_bytes found;
  for (std::size_t i = 0; i < record.size(); ++i) {
    const auto* text = std::get_if<std::string>(&record[i]);
    if (!text || i == from_column) continue;
    if (beyond_ascii(*text)) {
      found.beyond_ascii = true;
      if (!is_utf8(*text)) {
        found.utf8 = false;
        // Both answers are settled now, as invalid UTF-8 implies a byte above 127.
        break;
      }
    }
  }
  return found;
}

text_encoding encoding_of_text(relation_table& table, const std::string& from) {
  bool utf8 = true;
  table.scan_text(from, [&utf8](const record_values& record) {
    // Returning false ends the scan at the first record that is not UTF-8. When no record matches,
    // the answer stays UTF-8.
    utf8 = bytes_of(record).utf8;
    return utf8;
  });
  return utf8 ? text_encoding::utf8 : text_encoding::latin1;
}

void table_encodings::add(const record_values& record) {
  const auto* from = std::get_if<std::string>(&record[from_column]);
  // A new entry starts as UTF-8 and ASCII only, which the merge leaves unchanged.
  texts[from ? *from : std::string()] += bytes_of(record);
}

bool table_encodings::latin1(const std::string& from) const {
  auto it = texts.find(from);
  return it != texts.end() && !it->second.utf8;
}

bool table_encodings::holds(text_encoding encoding) const {
  return std::any_of(texts.begin(), texts.end(), [encoding](const auto& text) {
    const record_bytes& bytes = text.second;
    // A text of plain ASCII counts for neither encoding.
    return bytes.beyond_ascii && bytes.utf8 == (encoding == text_encoding::utf8);
  });
}

table_encodings encodings_of(relation_table& table) {
  table_encodings found;
  table.scan([&found](const record_values& record) {
    found.add(record);
    return true;
  });
  return found;
}

std::optional<std::string> encode_characters(std::u32string_view text, text_encoding encoding,
                                             std::vector<char32_t>* unencodable) {
  std::string bytes;
  bytes.reserve(text.size());
  bool whole = true;
  for (const char32_t c : text) {
    if (encoding == text_encoding::utf8) {
      utf8::append(bytes, c);
      continue;
    }
    // ISO-8859-1 bytes equal their code points: U+00E9 becomes E9, while U+2013 has no byte.
    if (c <= 0xFF) {
      bytes += static_cast<char>(static_cast<unsigned char>(c));
      continue;
    }
    whole = false;
    // Without a list to fill, the first misfit decides.
    if (!unencodable) break;
    if (std::find(unencodable->begin(), unencodable->end(), c) == unencodable->end())
      unencodable->push_back(c);
  }
  if (!whole) return std::nullopt;
  return bytes;
}

std::string named_character(char32_t c) {
  std::string name;
  utf8::append(name, c);
  char code[16];
  std::snprintf(code, sizeof code, " (U+%04X)", static_cast<unsigned>(c));
  return name + code;
}

std::string latin1_to_utf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 8);
  // The cast keeps E9 at 233; a signed char would turn it negative.
  for (const char byte : bytes) utf8::append(out, static_cast<unsigned char>(byte));
  return out;
}

}  // namespace lorvan
