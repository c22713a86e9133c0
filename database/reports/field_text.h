// Reading a scanned record the way the reports and write-back need it: each field as text.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "common/relation_record.h"
#include "database/table.h"

namespace lorvan {

// Position of a field in a scanned record (Id is 0); fails to compile for an unknown name.
consteval std::size_t column(std::string_view name) {
  for (std::size_t k = 0; k < record_format::field_count; ++k)
    if (record_format::field_names[k] == name) return k + 1;
  if (name == "Id") return 0;
  throw "unknown field";
}

// A field read as text: integers in decimal, a blank field as empty text.
inline std::string field_text(const field_value& value) {
  if (const auto* text = std::get_if<std::string>(&value)) return *text;
  if (const auto* number = std::get_if<std::int32_t>(&value)) return std::to_string(*number);
  return {};
}

// The same without a copy for text fields; `scratch` holds the digits of an integer.
inline std::string_view field_view(const field_value& value, std::string& scratch) {
  if (const auto* text = std::get_if<std::string>(&value)) return *text;
  if (const auto* number = std::get_if<std::int32_t>(&value)) {
    scratch = std::to_string(*number);
    return scratch;
  }
  return {};
}

}  // namespace lorvan
