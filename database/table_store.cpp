// The SQLite engine behind the relation table: everything that speaks SQL.
#include "database/table_store.h"

#include <sqlite3.h>

#include <algorithm>
#include <string>
#include <utility>

namespace lorvan {
namespace {

// The records that the marker index holds, word for word as marker searches repeat it.
const char* const marked_records = "(length(Marker1) > 0 OR length(Marker2) > 0)";

std::string quoted(std::string_view name) { return "\"" + std::string(name) + "\""; }

struct statement_guard {
  sqlite3_stmt* s;
  ~statement_guard() {
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
  }
};

// Text goes in as a blob so that every byte, whatever the encoding, comes back as it was
// and compares byte for byte.
// SQLITE_STATIC only for values that outlive the statement's step.
void bind_bytes(sqlite3_stmt* s, int i, const std::string& text,
                sqlite3_destructor_type lifetime = SQLITE_TRANSIENT) {
  static const char empty = 0;
  sqlite3_bind_blob(s, i, text.empty() ? &empty : text.data(), static_cast<int>(text.size()),
                    lifetime);
}

void bind_value(sqlite3_stmt* s, int i, const field_value& v,
                sqlite3_destructor_type lifetime = SQLITE_TRANSIENT) {
  if (const auto* n = std::get_if<std::int32_t>(&v)) {
    sqlite3_bind_int(s, i, *n);
  } else if (const auto* t = std::get_if<std::string>(&v)) {
    bind_bytes(s, i, *t, lifetime);
  } else {
    sqlite3_bind_null(s, i);
  }
}

std::string bytes(sqlite3_stmt* s, int col) {
  const void* p = sqlite3_column_blob(s, col);
  int n = sqlite3_column_bytes(s, col);
  return p ? std::string(static_cast<const char*>(p), static_cast<std::size_t>(n)) : std::string();
}

record_values columns(sqlite3_stmt* s) {
  record_values r;
  for (std::size_t i = 0; i < table_field_count; ++i) {
    int col = static_cast<int>(i);
    int type = sqlite3_column_type(s, col);
    if (kind_of(i) == field_kind::integer) {
      if (type != SQLITE_NULL) r[i] = static_cast<std::int32_t>(sqlite3_column_int(s, col));
    } else {
      r[i] = bytes(s, col);
    }
  }
  return r;
}

}  // namespace

table_store::table_store(const std::filesystem::path& database, bool read_only) {
  const std::string name = database.string();
  // One thread uses a table at a time, so the engine's own locking around every call is
  // left out.
  int rc = sqlite3_open_v2(
      name.c_str(), &db_,
      (read_only ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE) |
          SQLITE_OPEN_NOMUTEX,
      nullptr);
  if (rc != SQLITE_OK) {
    std::string why = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
    close();
    throw table_error("cannot open the relation table " + name + ": " + why);
  }
  try {
    if (read_only) {
      check_fields(name, true);
    } else {
      claim(name);
      ensure_table(name);
    }
  } catch (...) {
    close();
    throw;
  }
}

table_store::~table_store() { close(); }

std::optional<record_values> table_store::read(step where, std::int32_t id) {
  sqlite3_stmt* s = nullptr;
  switch (where) {
    case step::first:
      s = prepared("SELECT * FROM Lorvan ORDER BY Id LIMIT 1");
      break;
    case step::last:
      s = prepared("SELECT * FROM Lorvan ORDER BY Id DESC LIMIT 1");
      break;
    case step::next:
      s = prepared("SELECT * FROM Lorvan WHERE Id > ?1 ORDER BY Id LIMIT 1");
      break;
    case step::prior:
      s = prepared("SELECT * FROM Lorvan WHERE Id < ?1 ORDER BY Id DESC LIMIT 1");
      break;
    case step::exact:
      s = prepared("SELECT * FROM Lorvan WHERE Id = ?1");
      break;
  }
  if (where != step::first && where != step::last) sqlite3_bind_int(s, 1, id);
  statement_guard guard(s);
  if (!row(s)) return std::nullopt;
  return columns(s);
}

bool table_store::is_empty() {
  sqlite3_stmt* s = prepared("SELECT 1 FROM Lorvan LIMIT 1");
  statement_guard guard(s);
  return !row(s);
}

std::int64_t table_store::max_id() {
  sqlite3_stmt* s = prepared("SELECT max(Id) FROM Lorvan");
  statement_guard guard(s);
  row(s);
  return sqlite3_column_int64(s, 0);
}

void table_store::insert(const record_values& values) {
  if (!insert_) {
    insert_ = prepared(
        "INSERT INTO Lorvan VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, "
        "?14, ?15, ?16, ?17, ?18, ?19)");
  }
  // Values of the right kind are bound where they stand; the rest are converted first.
  std::array<field_value, table_field_count> converted;
  statement_guard guard(insert_);
  for (std::size_t i = 0; i < table_field_count; ++i) {
    const field_value& v = values[i];
    const bool fits = kind_of(i) == field_kind::integer ? !std::holds_alternative<std::string>(v)
                                                        : std::holds_alternative<std::string>(v);
    if (!fits) converted[i] = normalised(i, v);
    bind_value(insert_, static_cast<int>(i + 1), fits ? v : converted[i], SQLITE_STATIC);
  }
  done(insert_);
}

void table_store::update(std::int32_t id,
                         const std::vector<std::pair<std::size_t, field_value>>& fields) {
  if (fields.empty()) return;
  std::string sql = "UPDATE Lorvan SET ";
  for (std::size_t k = 0; k < fields.size(); ++k) {
    if (k) sql += ", ";
    sql += quoted(table_fields[fields[k].first]) + " = ?" + std::to_string(k + 2);
  }
  sql += " WHERE Id = ?1";
  begin();
  try {
    sqlite3_stmt* s = prepared(sql);
    statement_guard guard(s);
    sqlite3_bind_int(s, 1, id);
    for (std::size_t k = 0; k < fields.size(); ++k)
      bind_value(s, static_cast<int>(k + 2), normalised(fields[k].first, fields[k].second));
    done(s);
    commit();
  } catch (...) {
    try {
      rollback();
    } catch (...) {
      // The engine rolls a failed transaction back by itself; the first error is the one.
    }
    throw;
  }
}

std::optional<text_file> table_store::recorded_file(const std::string& from) {
  sqlite3_stmt* s =
      prepared("SELECT Device, Inode, Size, Modified FROM Lorvan_Files WHERE \"From\" = ?1");
  statement_guard guard(s);
  bind_bytes(s, 1, from);
  if (!row(s)) return std::nullopt;
  text_file file;
  file.bound = sqlite3_column_type(s, 0) != SQLITE_NULL;
  if (file.bound) {
    file.identity.exists = true;
    file.identity.device = static_cast<std::uint64_t>(sqlite3_column_int64(s, 0));
    file.identity.inode = static_cast<std::uint64_t>(sqlite3_column_int64(s, 1));
    file.identity.size = static_cast<std::uint64_t>(sqlite3_column_int64(s, 2));
    file.identity.modified_ns = sqlite3_column_int64(s, 3);
  }
  return file;
}

void table_store::record_file(const std::string& from, const text_file& file) {
  sqlite3_stmt* s = prepared("INSERT OR REPLACE INTO Lorvan_Files VALUES (?1, ?2, ?3, ?4, ?5)");
  statement_guard guard(s);
  bind_bytes(s, 1, from);
  if (file.bound) {
    // The unsigned numbers of the system are kept bit for bit in SQLite's signed integers.
    sqlite3_bind_int64(s, 2, static_cast<sqlite3_int64>(file.identity.device));
    sqlite3_bind_int64(s, 3, static_cast<sqlite3_int64>(file.identity.inode));
    sqlite3_bind_int64(s, 4, static_cast<sqlite3_int64>(file.identity.size));
    sqlite3_bind_int64(s, 5, file.identity.modified_ns);
  }
  done(s);
}

void table_store::clear() {
  run("DELETE FROM Lorvan_Files");
  run("DELETE FROM Lorvan");
  // Hands the emptied pages back, so that an emptied table is a small file again.
  if (depth_ == 0) run("VACUUM");
}

void table_store::begin() {
  run(depth_ == 0 ? "BEGIN" : "SAVEPOINT nested");
  ++depth_;
}

void table_store::commit() {
  if (depth_ == 0) return;
  run(depth_ == 1 ? "COMMIT" : "RELEASE nested");
  --depth_;
}

// Counted out first, so that a failing rollback leaves the count right.
void table_store::rollback() {
  if (depth_ == 0) return;
  --depth_;
  if (depth_ == 0) {
    if (!sqlite3_get_autocommit(db_)) run("ROLLBACK");
  } else if (!sqlite3_get_autocommit(db_)) {
    run("ROLLBACK TO nested");
    run("RELEASE nested");
  }
}

std::optional<std::int32_t> table_store::find(record_match kind, const std::string& value,
                                              std::int32_t from, bool forward) {
  // Relation and From are indexed, so equality lands on the answer directly. The others
  // walk Id order from `from`: a marker test has no index, and a changing From ends
  // where the current text ends.
  std::string sql;
  if (kind == record_match::marker_contains) {
    // Only records with a marker can contain one: their partial index is all there is to
    // read, however large the table.
    sql = std::string("SELECT ") + (forward ? "min(Id)" : "max(Id)") +
          " FROM Lorvan INDEXED BY Lorvan_Markers WHERE " + marked_records +
          " AND (instr(Marker1, ?1) > 0 OR instr(Marker2, ?1) > 0) AND Id " +
          (forward ? ">" : "<") + " ?2";
  } else {
    std::string test;
    switch (kind) {
      case record_match::relation_equals:
        test = "Relation = ?1";
        break;
      case record_match::from_equals:
        test = "\"From\" = ?1";
        break;
      default:
        test = "\"From\" IS NOT ?1";
        break;
    }
    sql = "SELECT Id FROM Lorvan WHERE " + test +
          (forward ? " AND Id > ?2 ORDER BY Id LIMIT 1" : " AND Id < ?2 ORDER BY Id DESC LIMIT 1");
  }
  sqlite3_stmt* s = prepared(sql);
  statement_guard guard(s);
  bind_bytes(s, 1, value);
  sqlite3_bind_int(s, 2, from);
  if (!row(s) || sqlite3_column_type(s, 0) == SQLITE_NULL) return std::nullopt;
  return sqlite3_column_int(s, 0);
}

std::vector<std::string> table_store::distinct(std::size_t index) {
  const std::string f = quoted(table_fields[index]);
  if (table_fields[index] == "Relation" || table_fields[index] == "From") {
    return distinct_by_index(f);
  }
  sqlite3_stmt* s = prepared("SELECT CAST(" + f + " AS BLOB) FROM Lorvan WHERE length(" + f +
                             ") > 0 GROUP BY " + f + " ORDER BY min(Id)");
  statement_guard guard(s);
  std::vector<std::string> out;
  while (row(s)) out.push_back(bytes(s, 0));
  return out;
}

// Hops through the field's index from one value to the next, so that the cost follows
// the number of distinct values rather than the number of records.
std::vector<std::string> table_store::distinct_by_index(const std::string& f) {
  sqlite3_stmt* following = prepared("SELECT CAST(" + f + " AS BLOB) FROM Lorvan WHERE " + f +
                                     " > ?1 ORDER BY " + f + " LIMIT 1");
  sqlite3_stmt* first_id =
      prepared("SELECT Id FROM Lorvan WHERE " + f + " = ?1 ORDER BY Id LIMIT 1");
  std::vector<std::pair<std::int32_t, std::string>> found;
  std::string value;  // the empty blob sorts first, so blanks are never listed
  for (;;) {
    {
      statement_guard guard(following);
      bind_bytes(following, 1, value);
      if (!row(following)) break;
      value = bytes(following, 0);
    }
    statement_guard guard(first_id);
    bind_bytes(first_id, 1, value);
    if (row(first_id)) found.emplace_back(sqlite3_column_int(first_id, 0), value);
  }
  std::sort(found.begin(), found.end());
  std::vector<std::string> out;
  out.reserve(found.size());
  for (auto& [id, v] : found) out.push_back(std::move(v));
  return out;
}

void table_store::scan(const std::function<bool(const record_values&)>& visit) {
  // A statement of its own: `visit` may read the table through the cursor meanwhile.
  sqlite3_stmt* s = nullptr;
  const char* sql = "SELECT * FROM Lorvan ORDER BY Id";
  check(sqlite3_prepare_v2(db_, sql, -1, &s, nullptr), "prepare");
  struct finaliser {
    sqlite3_stmt* s;
    ~finaliser() { sqlite3_finalize(s); }
  } fin{s};
  while (row(s)) {
    if (!visit(columns(s))) break;
  }
}

void table_store::scan_text(const std::string& from,
                            const std::function<bool(const record_values&)>& visit) {
  // A blank From may be stored as null or as empty text; both are the one blank text.
  sqlite3_stmt* s = prepared(from.empty() ? "SELECT * FROM Lorvan WHERE \"From\" IS NULL OR "
                                            "length(\"From\") = 0 ORDER BY Id"
                                          : "SELECT * FROM Lorvan WHERE \"From\" = ?1 ORDER BY Id");
  statement_guard guard(s);
  if (!from.empty()) bind_bytes(s, 1, from);
  while (row(s)) {
    if (!visit(columns(s))) break;
  }
}

void table_store::close() {
  for (auto& [sql, s] : statements_) sqlite3_finalize(s);
  statements_.clear();
  if (db_) sqlite3_close(db_);
  db_ = nullptr;
}

// Takes the write lock at once and keeps it until the connection closes, so a second
// program (or a second copy of this one) cannot open the table meanwhile.
void table_store::claim(const std::string& name) {
  sqlite3_busy_timeout(db_, 0);
  int rc = sqlite3_exec(db_, "PRAGMA locking_mode = EXCLUSIVE", nullptr, nullptr, nullptr);
  if (rc == SQLITE_OK) rc = sqlite3_exec(db_, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr);
  if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
    throw table_error("the relation table is in use by another program: " + name);
  }
  if (rc == SQLITE_NOTADB) {
    throw table_error("not a relation table (not an SQLite database): " + name);
  }
  if (rc != SQLITE_OK) {
    throw table_error("cannot open the relation table " + name + ": " + sqlite3_errmsg(db_));
  }
}

// Creates the table in a new database; refuses a table whose fields differ.
void table_store::ensure_table(const std::string& name) {
  if (!check_fields(name, false)) {
    create_table();
  } else {
    // Indexes that searches rely on, for a table made before they existed.
    create_indexes();
  }
  // The file each text belongs in, so that write-back never replaces a file that changed
  // since, or one that the text merely names. A table made before it gets it empty.
  run("CREATE TABLE IF NOT EXISTS Lorvan_Files (\"From\" BLOB PRIMARY KEY, Device INTEGER, "
      "Inode INTEGER, Size INTEGER, Modified INTEGER)");
  check(sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr), "commit");
  run("PRAGMA journal_mode = PERSIST");
  // Room for the pages that imports and index lookups keep coming back to.
  run("PRAGMA cache_size = -32768");
  // An import's batch of 100,000 records is written at its commit, not spilled in pieces
  // before: each spill into a table that already holds records has to put the journal on
  // disk first. Larger transactions still spill, so memory stays bounded (64 MiB of pages).
  run("PRAGMA cache_spill = 16384");
  // Savepoints keep their undo pages in memory: a file's worth, never the table.
  run("PRAGMA temp_store = MEMORY");
}

// False when the database has no table Lorvan (refused when `required`); throws when the
// table's fields differ from a relation table's.
void table_store::refuse_unreadable(int rc, const std::string& name) {
  if (rc == SQLITE_NOTADB) {
    throw table_error("not a relation table (not an SQLite database): " + name);
  }
  if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
    throw table_error("the relation table is in use by another program: " + name);
  }
  // A table opened read-only cannot roll back the change its own Lorvan left unfinished, and
  // the engine then says only "attempt to write a readonly database".
  if (rc == SQLITE_READONLY && sqlite3_extended_errcode(db_) == SQLITE_READONLY_ROLLBACK) {
    throw table_error("the relation table " + name +
                      " holds a change that was never finished (its Lorvan stopped in the "
                      "middle of it); opening that table once with Lorvan rolls it back");
  }
}

bool table_store::check_fields(const std::string& name, bool required) {
  sqlite3_stmt* s = nullptr;
  int rc = sqlite3_prepare_v2(db_, "PRAGMA table_info(Lorvan)", -1, &s, nullptr);
  refuse_unreadable(rc, name);
  check(rc, "read the table's fields");
  std::vector<std::pair<std::string, bool>> found;  // name, primary key
  while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
    found.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(s, 1)),
                       sqlite3_column_int(s, 5) == 1);
  }
  sqlite3_finalize(s);
  refuse_unreadable(rc, name);
  if (rc != SQLITE_DONE) check(rc, "read the table's fields");
  if (found.empty()) {
    if (required) throw table_error("not a relation table (no table Lorvan): " + name);
    return false;
  }
  bool fits = found.size() == table_field_count && found[0].second;
  for (std::size_t i = 0; fits && i < table_field_count; ++i) {
    fits = found[i].first == table_fields[i];
  }
  if (!fits) {
    throw table_error("the table Lorvan in " + name +
                      " does not have the fields of a relation table; it is left as it is");
  }
  return true;
}

void table_store::create_table() {
  std::string sql = "CREATE TABLE Lorvan (";
  for (std::size_t i = 0; i < table_field_count; ++i) {
    if (i) sql += ", ";
    sql += quoted(table_fields[i]);
    if (i == 0) {
      sql += " INTEGER PRIMARY KEY";
    } else {
      sql += kind_of(i) == field_kind::integer ? " INTEGER" : " TEXT";
    }
  }
  sql += ")";
  run(sql);
  create_indexes();
}

void table_store::create_indexes() {
  run("CREATE INDEX IF NOT EXISTS Lorvan_Relation ON Lorvan (Relation)");
  run("CREATE INDEX IF NOT EXISTS Lorvan_From ON Lorvan (\"From\")");
  run(std::string("CREATE INDEX IF NOT EXISTS Lorvan_Markers ON Lorvan (Marker1, Marker2) WHERE ") +
      marked_records);
}

void table_store::run(const std::string& sql) {
  check(sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr), sql.c_str());
}

void table_store::check(int rc, const char* what) {
  if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
    throw table_error(std::string("relation table: ") + what + ": " + sqlite3_errmsg(db_));
  }
}

sqlite3_stmt* table_store::prepared(const std::string& sql) {
  auto it = statements_.find(sql);
  if (it != statements_.end()) return it->second;
  sqlite3_stmt* s = nullptr;
  check(sqlite3_prepare_v3(db_, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr),
        sql.c_str());
  statements_.emplace(sql, s);
  return s;
}

bool table_store::row(sqlite3_stmt* s) {
  int rc = sqlite3_step(s);
  if (rc == SQLITE_ROW) return true;
  check(rc, "read");
  return false;
}

void table_store::done(sqlite3_stmt* s) { check(sqlite3_step(s), "write"); }

}  // namespace lorvan
