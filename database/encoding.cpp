#include "database/encoding.h"

#include <variant>

namespace lorvan {

bool is_utf8(std::string_view bytes) {
  std::size_t i = 0;
  const std::size_t n = bytes.size();
  while (i < n) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    if (c < 0x80) {
      ++i;
      continue;
    }
    std::size_t extra;
    char32_t code;
    if (c >= 0xC2 && c <= 0xDF) {
      extra = 1;
      code = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
      extra = 2;
      code = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      extra = 3;
      code = c & 0x07;
    } else {
      return false;
    }
    if (i + extra >= n) return false;  // sequence cut off by the end
    for (std::size_t k = 1; k <= extra; ++k) {
      const auto d = static_cast<unsigned char>(bytes[i + k]);
      if ((d & 0xC0) != 0x80) return false;
      code = (code << 6) | (d & 0x3F);
    }
    if ((extra == 2 && code < 0x800) || (extra == 3 && code < 0x10000) || code > 0x10FFFF ||
        (code >= 0xD800 && code <= 0xDFFF)) {
      return false;
    }
    i += extra + 1;
  }
  return true;
}

text_encoding encoding_of_text(relation_table& table, const std::string& from) {
  bool utf8 = true;
  table.scan_text(from, [&utf8](const record_values& record) {
    for (const field_value& value : record) {
      const auto* text = std::get_if<std::string>(&value);
      if (text && !is_utf8(*text)) {
        utf8 = false;
        break;
      }
    }
    return utf8;
  });
  return utf8 ? text_encoding::utf8 : text_encoding::latin1;
}

}  // namespace lorvan
