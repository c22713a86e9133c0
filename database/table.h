// Lorvan's relation table: the database location, and the table with its cursor (the fields
// and their values are in table_fields.h). relation_table is the only class that talks to the
// database engine.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "database/table_fields.h"

namespace lorvan {

// --db PATH, else $LORVAN_DB, else $XDG_DATA_HOME/lorvan/Lorvan.db (~/.local/share/...).
// Creates the default folder when missing.
std::filesystem::path resolve_database_path(const std::optional<std::string>& db_option);
// Why the database named by --db or $LORVAN_DB is a usage error (an empty name: what an unset
// variable in a script gives, which must not quietly mean the default table); empty if it is
// none.
std::string database_path_usage_error(const std::optional<std::string>& db_option);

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

  // The file recorded for the text `from`; none for a text imported by an earlier version.
  std::optional<text_file> recorded_file(const std::string& from);
  // Records (or replaces) the file of the text `from`.
  void record_file(const std::string& from, const text_file& file);

  // Set-based steps that land where the record-by-record walk would. Each returns the Id
  // of the first record after (forward) or before (backward) `from` that matches, or none.
  using match = record_match;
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
