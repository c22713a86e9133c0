// The relation table's domain: its 19 fields and their kinds, a record read as values, the
// error of a table that cannot be used, and what a search step tests. The SQL engine and the
// cursor above it both build on this, and it knows neither.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>

#include "common/atomic_file.h"
#include "common/relation_record.h"

namespace lorvan {

// What the table knows of the file a text's records belong in: the file imported, as it was
// then or after the text's last write-back.
struct text_file {
  // False when the text's From named no file at import, or another file than the one
  // imported: write-back then never writes it.
  bool bound = false;
  atomic_file::file_identity identity;  // of that file, when bound
};

inline constexpr std::size_t table_field_count = 1 + record_format::field_count;

// "Id" followed by the 18 fields of the relation record file, in table order: taken from the
// record format, so that the table and the files cannot drift apart.
inline constexpr std::array<std::string_view, table_field_count> table_fields = [] {
  std::array<std::string_view, table_field_count> fields{"Id"};
  for (std::size_t k = 0; k < record_format::field_count; ++k)
    fields[k + 1] = record_format::field_names[k];
  return fields;
}();

enum class field_kind { integer, short_text, memo };
field_kind kind_of(std::size_t field_index);
// Index into table_fields, or -1 for an unknown name.
int field_index(std::string_view name);
// The fields the window lets annotators edit.
bool is_editable(std::string_view name);

// A field read as a value: null (blank short text or integer), an integer, or text.
using field_value = std::variant<std::monostate, std::int32_t, std::string>;
using record_values = std::array<field_value, table_field_count>;

// The table cannot be opened: in use by another program, wrong fields, not a database.
class table_error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Converts a value to what the field stores: integers for integer fields (null stays
// null), text for the others (null becomes blank text). Throws table_error for text that
// is no integer in an integer field.
field_value normalised(std::size_t index, const field_value& v);

// What a search step asks of a record: its Relation or its From equal to a value, a marker
// that contains it, or a From that differs from it (the end of a text).
enum class record_match { relation_equals, from_equals, marker_contains, from_differs };

}  // namespace lorvan
