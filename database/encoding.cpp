#include "database/encoding.h"

#include <variant>

namespace lorvan {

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
