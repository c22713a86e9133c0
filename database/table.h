// Lorvan's relation table: the 19 fields, the database location, and the table with its
// cursor. relation_table is the only class that talks to the database engine.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "common/relation_record.h"

namespace lorvan {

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

// --db PATH, else $LORVAN_DB, else $XDG_DATA_HOME/lorvan/Lorvan.db (~/.local/share/...).
// Creates the default folder when missing.
std::filesystem::path resolve_database_path(const std::optional<std::string>& db_option);

class table_store;  // the engine behind the table

// The relation table with one cursor. Movements and refresh post a pending edit first.
// Text is bytes: what goes in comes out unchanged.
class relation_table {
 public:
  // Opens exclusively; creates the table when the database is new. Throws table_error.
  explicit relation_table(const std::filesystem::path& database);
  // Opens an existing table for reading only, without claiming it, so that another program
  // may read it meanwhile. Every write throws table_error.
  struct read_only_t {};
  static constexpr read_only_t read_only{};
  relation_table(const std::filesystem::path& database, read_only_t);
  ~relation_table();
  relation_table(const relation_table&) = delete;
  relation_table& operator=(const relation_table&) = delete;

  const std::filesystem::path& path() const;

  bool is_empty();
  void first();
  void last();
  void next();
  void prior();
  bool bof() const;
  bool eof() const;
  // Posts a pending edit, then re-reads the current record.
  void refresh();
  // The Id of the current record, none when the table is empty.
  std::optional<std::int32_t> current_id() const;
  // Makes the record with this Id current (flags cleared); false when there is none.
  bool go_to(std::int32_t id);

  // Fields of the current record (empty table: blank).
  std::string text(std::string_view field) const;      // blank gives ""
  std::int32_t integer(std::string_view field) const;  // blank gives 0
  field_value value(std::string_view field) const;     // blank short text or integer: null

  // Edit of the current record, posted by the next movement, refresh or post().
  void edit(std::string_view field, const std::string& text);
  bool editing() const;
  // Writes all edited fields in one statement and one transaction. When that fails, the
  // edits stay pending (and the cursor where it is) and table_error is thrown.
  void post();

  // Import: records inserted inside a transaction that commits or rolls back as a whole.
  // Transactions nest: an inner one rolls back alone and commits into the outer one.
  void begin_transaction();
  void commit_transaction();
  void rollback_transaction();
  void insert(const record_values& values);
  // Highest Id, 0 when empty; wider than an Id, since a table edited by hand may hold any.
  std::int64_t last_id();

  // Removes every record.
  void empty();

  // Set-based steps that land where the record-by-record walk would. Each returns the Id
  // of the first record after (forward) or before (backward) `from` that matches, or none.
  enum class match { relation_equals, from_equals, marker_contains, from_differs };
  std::optional<std::int32_t> find(match kind, const std::string& value, std::int32_t from,
                                   bool forward);

  // Distinct non-blank values of a field in order of first appearance (by Id).
  std::vector<std::string> distinct_values(std::string_view field);

  // Reads every record in Id order, posting a pending edit first; stops when `visit`
  // returns false. Reports use it instead of stepping the cursor record by record.
  void scan(const std::function<bool(const record_values&)>& visit);
  // Reads the stored records whose From equals `from` (wherever they are in the table), in
  // Id order, without posting a pending edit or moving the cursor.
  void scan_text(const std::string& from, const std::function<bool(const record_values&)>& visit);

 private:
  void land(std::optional<record_values> record);

  std::unique_ptr<table_store> store_;
  std::filesystem::path path_;
  std::optional<record_values> current_;  // the current record as read, with edits applied
  std::vector<std::pair<std::size_t, field_value>> pending_;  // edited fields, not yet posted
  bool bof_ = true;
  bool eof_ = true;
};

}  // namespace lorvan
