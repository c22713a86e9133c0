// The relation table's fields: their kinds, their names, which ones annotators edit, and the
// value each kind stores.
#include "database/table_fields.h"

#include <array>
#include <string>
#include <string_view>

namespace lorvan {

// Sorts the table's columns into kinds by position and converts values to match before they are
// stored. normalised relies on kind_of to choose the conversion, while field_index and is_editable
// match names exactly, case included, by searching short fixed lists.
field_kind kind_of(std::size_t field_index) {
  if (field_index == 0) return field_kind::integer;
  // Id is not part of the record format, so table position 5 is format field 4. Position 0 has to
  // return earlier, as 0 - 1 would wrap to a huge index.
  if (record_format::is_integer_field(field_index - 1)) return field_kind::integer;
  // The long texts: the spans, the path and the annotator's comments.
  static constexpr std::array<std::string_view, 4> memos = {"Span1", "Span2", "From", "Comments"};
  for (auto memo : memos) {
    if (table_fields[field_index] == memo) return field_kind::memo;
  }
  return field_kind::short_text;
}

int field_index(std::string_view name) {
  for (std::size_t i = 0; i < table_fields.size(); ++i) {
    if (table_fields[i] == name) return static_cast<int>(i);
  }
  return -1;
}

bool is_editable(std::string_view name) {
  static constexpr std::array<std::string_view, 10> editable = {
      "Relation", "Extended",  "Embedded", "Volitional", "Order",
      "Marker1",  "Position1", "Marker2",  "Position2",  "Comments"};
  for (auto e : editable) {
    if (e == name) return true;
  }
  return false;
}

field_value normalised(std::size_t index, const field_value& v) {
  if (kind_of(index) == field_kind::integer) {
    if (const auto* s = std::get_if<std::string>(&v)) {
      // Empty text becomes null before any parsing, so a cleared integer field is blank rather
      // than 0.
      if (s->empty()) return std::monostate{};
      int n = 0;
      if (!record_format::parse_int32(*s, n)) {
        throw table_error("'" + *s + "' is not a valid integer value for field " +
                          std::string(table_fields[index]));
      }
      return std::int32_t{n};
    }
    return v;
  }
  // An integer given for a text field becomes its decimal digits: 7 turns into "7".
  if (const auto* n = std::get_if<std::int32_t>(&v)) return std::to_string(*n);
  if (std::holds_alternative<std::monostate>(v)) return std::string();
  return v;
}

}  // namespace lorvan
