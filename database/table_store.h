// The SQLite engine behind the relation table, seen only by the table itself. Everything
// that speaks SQL is in table_store.cpp; statements are prepared once and take their values
// as bound parameters.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "database/table_fields.h"

struct sqlite3;
struct sqlite3_stmt;

namespace lorvan {

class table_store {
 public:
  // Read-only: the table must exist; it is neither claimed nor changed.
  table_store(const std::filesystem::path& database, bool read_only);
  ~table_store();
  table_store(const table_store&) = delete;
  table_store& operator=(const table_store&) = delete;

  // Reads the record with the smallest or largest Id after or before `id`, or at an end.
  enum class step { first, last, next, prior, exact };
  std::optional<record_values> read(step where, std::int32_t id = 0);
  bool is_empty();
  std::int64_t max_id();
  void insert(const record_values& values);
  // Writes the given fields of record `id`: all of them or, on failure, none.
  void update(std::int32_t id, const std::vector<std::pair<std::size_t, field_value>>& fields);
  // Clears the records and the files recorded for their texts.
  void clear();
  std::optional<text_file> recorded_file(const std::string& from);
  void record_file(const std::string& from, const text_file& file);
  // A transaction begun inside another is a savepoint: rolling it back undoes only its own
  // work, committing it hands its work to the enclosing one.
  void begin();
  void commit();
  void rollback();
  std::optional<std::int32_t> find(record_match kind, const std::string& value, std::int32_t from,
                                   bool forward);
  std::vector<std::string> distinct(std::size_t index);
  void scan(const std::function<bool(const record_values&)>& visit);
  void scan_text(const std::string& from, const std::function<bool(const record_values&)>& visit);

 private:
  std::vector<std::string> distinct_by_index(const std::string& f);
  void close();
  void claim(const std::string& name);
  void ensure_table(const std::string& name);
  bool check_fields(const std::string& name, bool required);
  // Throws what a failed first read of the table means to its user, when it is one of the
  // failures a user can act on (another program's table, a file that is no table, a change
  // left unfinished).
  void refuse_unreadable(int rc, const std::string& name);
  void create_table();
  void create_indexes();
  void run(const std::string& sql);
  void check(int rc, const char* what);
  sqlite3_stmt* prepared(const std::string& sql);
  bool row(sqlite3_stmt* s);
  void done(sqlite3_stmt* s);

  sqlite3* db_ = nullptr;
  int depth_ = 0;                   // transactions begun and not yet ended
  sqlite3_stmt* insert_ = nullptr;  // one of statements_, kept at hand for imports
  std::map<std::string, sqlite3_stmt*> statements_;
};

}  // namespace lorvan
