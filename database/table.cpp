#include "database/table.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>

#include "common/relation_record.h"

namespace lorvan {

const std::array<std::string_view, table_field_count> table_fields = {
    "Id",      "Relation",  "Extended", "Embedded",  "Volitional", "Order", "Span1",
    "L1",      "H1",        "Span2",    "L2",        "H2",         "From",  "Segments_distance",
    "Marker1", "Position1", "Marker2",  "Position2", "Comments"};

field_kind kind_of(std::size_t field_index) {
  if (field_index == 0) return field_kind::integer;
  if (record_format::is_integer_field(field_index - 1)) return field_kind::integer;
  switch (field_index) {
    case 6:   // Span1
    case 9:   // Span2
    case 12:  // From
    case 18:  // Comments
      return field_kind::memo;
    default:
      return field_kind::short_text;
  }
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

std::filesystem::path resolve_database_path(const std::optional<std::string>& db_option) {
  if (db_option && !db_option->empty()) return *db_option;
  if (const char* env = std::getenv("LORVAN_DB"); env && *env) return env;
  std::filesystem::path folder;
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) {
    folder = std::filesystem::path(xdg) / "lorvan";
  } else if (const char* home = std::getenv("HOME"); home && *home) {
    folder = std::filesystem::path(home) / ".local" / "share" / "lorvan";
  } else {
    throw table_error("cannot find the default database folder: HOME is not set");
  }
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) {
    throw table_error("cannot create the database folder " + folder.string() + ": " + ec.message());
  }
  return folder / "Lorvan.db";
}

namespace {

// The records that the marker index holds, word for word as marker searches repeat it.
const char* const marked_records = "(length(Marker1) > 0 OR length(Marker2) > 0)";

std::string quoted(std::string_view name) { return "\"" + std::string(name) + "\""; }

std::size_t index_of(std::string_view field) {
  int i = field_index(field);
  if (i < 0) throw table_error("the relation table has no field " + std::string(field));
  return static_cast<std::size_t>(i);
}

// Converts a value to what the field stores: integers for integer fields (null stays
// null), text for the others (null becomes blank text).
field_value normalised(std::size_t index, const field_value& v) {
  if (kind_of(index) == field_kind::integer) {
    if (const auto* s = std::get_if<std::string>(&v)) {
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
  if (const auto* n = std::get_if<std::int32_t>(&v)) return std::to_string(*n);
  if (std::holds_alternative<std::monostate>(v)) return std::string();
  return v;
}

}  // namespace

// The SQLite engine behind the table. Everything that speaks SQL is here; statements are
// prepared once and take their values as bound parameters.
class table_store {
 public:
  explicit table_store(const std::filesystem::path& database) {
    const std::string name = database.string();
    int rc =
        sqlite3_open_v2(name.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
      std::string why = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
      close();
      throw table_error("cannot open the relation table " + name + ": " + why);
    }
    try {
      claim(name);
      ensure_table(name);
    } catch (...) {
      close();
      throw;
    }
  }
  ~table_store() { close(); }
  table_store(const table_store&) = delete;
  table_store& operator=(const table_store&) = delete;

  // Reads the record with the smallest or largest Id after or before `id`, or at an end.
  enum class step { first, last, next, prior, exact };
  std::optional<record_values> read(step where, std::int32_t id = 0) {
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

  bool is_empty() {
    sqlite3_stmt* s = prepared("SELECT 1 FROM Lorvan LIMIT 1");
    statement_guard guard(s);
    return !row(s);
  }

  std::int32_t max_id() {
    sqlite3_stmt* s = prepared("SELECT max(Id) FROM Lorvan");
    statement_guard guard(s);
    row(s);
    return sqlite3_column_int(s, 0);
  }

  void insert(const record_values& values) {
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
      bind(insert_, static_cast<int>(i + 1), fits ? v : converted[i], SQLITE_STATIC);
    }
    done(insert_);
  }

  // Writes the given fields of record `id`.
  void update(std::int32_t id, const std::vector<std::pair<std::size_t, field_value>>& fields) {
    for (const auto& [index, value] : fields) {
      sqlite3_stmt* s =
          prepared("UPDATE Lorvan SET " + quoted(table_fields[index]) + " = ?1 WHERE Id = ?2");
      statement_guard guard(s);
      bind(s, 1, normalised(index, value));
      sqlite3_bind_int(s, 2, id);
      done(s);
    }
  }

  void clear() {
    run("DELETE FROM Lorvan");
    // Hands the emptied pages back, so that an emptied table is a small file again.
    if (depth_ == 0) run("VACUUM");
  }
  // A transaction begun inside another is a savepoint: rolling it back undoes only its own
  // work, committing it hands its work to the enclosing one.
  void begin() {
    run(depth_ == 0 ? "BEGIN" : "SAVEPOINT nested");
    ++depth_;
  }
  void commit() {
    if (depth_ == 0) return;
    run(depth_ == 1 ? "COMMIT" : "RELEASE nested");
    --depth_;
  }
  void rollback() {
    if (depth_ == 0) return;
    if (depth_ == 1) {
      if (!sqlite3_get_autocommit(db_)) run("ROLLBACK");
    } else {
      run("ROLLBACK TO nested");
      run("RELEASE nested");
    }
    --depth_;
  }

  std::optional<std::int32_t> find(relation_table::match kind, const std::string& value,
                                   std::int32_t from, bool forward) {
    // Relation and From are indexed, so equality lands on the answer directly. The others
    // walk Id order from `from`: a marker test has no index, and a changing From ends
    // where the current text ends.
    std::string sql;
    if (kind == relation_table::match::marker_contains) {
      // Only records with a marker can contain one: their partial index is all there is to
      // read, however large the table.
      sql = std::string("SELECT ") + (forward ? "min(Id)" : "max(Id)") +
            " FROM Lorvan INDEXED BY Lorvan_Markers WHERE " + marked_records +
            " AND (instr(Marker1, ?1) > 0 OR instr(Marker2, ?1) > 0) AND Id " +
            (forward ? ">" : "<") + " ?2";
    } else {
      std::string test;
      switch (kind) {
        case relation_table::match::relation_equals:
          test = "Relation = ?1";
          break;
        case relation_table::match::from_equals:
          test = "\"From\" = ?1";
          break;
        default:
          test = "\"From\" IS NOT ?1";
          break;
      }
      sql =
          "SELECT Id FROM Lorvan WHERE " + test +
          (forward ? " AND Id > ?2 ORDER BY Id LIMIT 1" : " AND Id < ?2 ORDER BY Id DESC LIMIT 1");
    }
    sqlite3_stmt* s = prepared(sql);
    statement_guard guard(s);
    bind_bytes(s, 1, value);
    sqlite3_bind_int(s, 2, from);
    if (!row(s) || sqlite3_column_type(s, 0) == SQLITE_NULL) return std::nullopt;
    return sqlite3_column_int(s, 0);
  }

  std::vector<std::string> distinct(std::size_t index) {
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
  std::vector<std::string> distinct_by_index(const std::string& f) {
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

  void scan(const std::function<bool(const record_values&)>& visit) {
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

  void scan_text(const std::string& from, const std::function<bool(const record_values&)>& visit) {
    // A blank From may be stored as null or as empty text; both are the one blank text.
    sqlite3_stmt* s =
        prepared(from.empty() ? "SELECT * FROM Lorvan WHERE \"From\" IS NULL OR "
                                "length(\"From\") = 0 ORDER BY Id"
                              : "SELECT * FROM Lorvan WHERE \"From\" = ?1 ORDER BY Id");
    statement_guard guard(s);
    if (!from.empty()) bind_bytes(s, 1, from);
    while (row(s)) {
      if (!visit(columns(s))) break;
    }
  }

 private:
  struct statement_guard {
    sqlite3_stmt* s;
    ~statement_guard() {
      sqlite3_reset(s);
      sqlite3_clear_bindings(s);
    }
  };

  void close() {
    for (auto& [sql, s] : statements_) sqlite3_finalize(s);
    statements_.clear();
    if (db_) sqlite3_close(db_);
    db_ = nullptr;
  }

  // Takes the write lock at once and keeps it until the connection closes, so a second
  // program (or a second copy of this one) cannot open the table meanwhile.
  void claim(const std::string& name) {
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
  void ensure_table(const std::string& name) {
    sqlite3_stmt* s = nullptr;
    int rc = sqlite3_prepare_v2(db_, "PRAGMA table_info(Lorvan)", -1, &s, nullptr);
    if (rc == SQLITE_NOTADB) {
      throw table_error("not a relation table (not an SQLite database): " + name);
    }
    check(rc, "read the table's fields");
    std::vector<std::pair<std::string, bool>> found;  // name, primary key
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
      found.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(s, 1)),
                         sqlite3_column_int(s, 5) == 1);
    }
    sqlite3_finalize(s);
    if (rc == SQLITE_NOTADB) {
      throw table_error("not a relation table (not an SQLite database): " + name);
    }
    if (rc != SQLITE_DONE) check(rc, "read the table's fields");
    if (found.empty()) {
      create_table();
    } else {
      bool fits = found.size() == table_field_count && found[0].second;
      for (std::size_t i = 0; fits && i < table_field_count; ++i) {
        fits = found[i].first == table_fields[i];
      }
      if (!fits) {
        throw table_error("the table Lorvan in " + name +
                          " does not have the fields of a relation table; it is left as it is");
      }
      // Indexes that searches rely on, for a table made before they existed.
      create_indexes();
    }
    check(sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr), "commit");
    run("PRAGMA journal_mode = PERSIST");
    // Room for the pages that imports and index lookups keep coming back to.
    run("PRAGMA cache_size = -32768");
    // Savepoints keep their undo pages in memory: a file's worth, never the table.
    run("PRAGMA temp_store = MEMORY");
  }

  void create_table() {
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

  void create_indexes() {
    run("CREATE INDEX IF NOT EXISTS Lorvan_Relation ON Lorvan (Relation)");
    run("CREATE INDEX IF NOT EXISTS Lorvan_From ON Lorvan (\"From\")");
    run(std::string(
            "CREATE INDEX IF NOT EXISTS Lorvan_Markers ON Lorvan (Marker1, Marker2) WHERE ") +
        marked_records);
  }

  void run(const std::string& sql) {
    check(sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr), sql.c_str());
  }

  void check(int rc, const char* what) {
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
      throw table_error(std::string("relation table: ") + what + ": " + sqlite3_errmsg(db_));
    }
  }

  sqlite3_stmt* prepared(const std::string& sql) {
    auto it = statements_.find(sql);
    if (it != statements_.end()) return it->second;
    sqlite3_stmt* s = nullptr;
    check(sqlite3_prepare_v3(db_, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr),
          sql.c_str());
    statements_.emplace(sql, s);
    return s;
  }

  bool row(sqlite3_stmt* s) {
    int rc = sqlite3_step(s);
    if (rc == SQLITE_ROW) return true;
    check(rc, "read");
    return false;
  }

  void done(sqlite3_stmt* s) { check(sqlite3_step(s), "write"); }

  // Text goes in as a blob so that every byte, whatever the encoding, comes back as it was
  // and compares byte for byte.
  // SQLITE_STATIC only for values that outlive the statement's step.
  static void bind_bytes(sqlite3_stmt* s, int i, const std::string& text,
                         sqlite3_destructor_type lifetime = SQLITE_TRANSIENT) {
    static const char empty = 0;
    sqlite3_bind_blob(s, i, text.empty() ? &empty : text.data(), static_cast<int>(text.size()),
                      lifetime);
  }

  static void bind(sqlite3_stmt* s, int i, const field_value& v,
                   sqlite3_destructor_type lifetime = SQLITE_TRANSIENT) {
    if (const auto* n = std::get_if<std::int32_t>(&v)) {
      sqlite3_bind_int(s, i, *n);
    } else if (const auto* t = std::get_if<std::string>(&v)) {
      bind_bytes(s, i, *t, lifetime);
    } else {
      sqlite3_bind_null(s, i);
    }
  }

  static std::string bytes(sqlite3_stmt* s, int col) {
    const void* p = sqlite3_column_blob(s, col);
    int n = sqlite3_column_bytes(s, col);
    return p ? std::string(static_cast<const char*>(p), static_cast<std::size_t>(n))
             : std::string();
  }

  static record_values columns(sqlite3_stmt* s) {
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

  sqlite3* db_ = nullptr;
  int depth_ = 0;                   // transactions begun and not yet ended
  sqlite3_stmt* insert_ = nullptr;  // one of statements_, kept at hand for imports
  std::map<std::string, sqlite3_stmt*> statements_;
};

relation_table::relation_table(const std::filesystem::path& database)
    : store_(std::make_unique<table_store>(database)), path_(database) {
  first();
}

relation_table::~relation_table() {
  try {
    post();
  } catch (...) {
    // A failing last write cannot be reported from here; refresh() posts before closing.
  }
}

const std::filesystem::path& relation_table::path() const { return path_; }

bool relation_table::is_empty() { return store_->is_empty(); }

void relation_table::land(std::optional<record_values> record) { current_ = std::move(record); }

void relation_table::first() {
  post();
  land(store_->read(table_store::step::first));
  bof_ = true;
  eof_ = !current_.has_value();
}

void relation_table::last() {
  post();
  land(store_->read(table_store::step::last));
  eof_ = true;
  bof_ = !current_.has_value();
}

void relation_table::next() {
  post();
  if (eof_) return;
  bof_ = false;
  if (!current_) {
    // No record yet (records came in while the cursor stood on an empty table).
    land(store_->read(table_store::step::first));
    eof_ = !current_.has_value();
    return;
  }
  auto r = store_->read(table_store::step::next, *current_id());
  if (r) {
    land(std::move(r));
  } else {
    eof_ = true;
  }
}

void relation_table::prior() {
  post();
  if (bof_) return;
  eof_ = false;
  if (!current_) {
    land(store_->read(table_store::step::last));
    bof_ = !current_.has_value();
    return;
  }
  auto r = store_->read(table_store::step::prior, *current_id());
  if (r) {
    land(std::move(r));
  } else {
    bof_ = true;
  }
}

bool relation_table::bof() const { return bof_; }
bool relation_table::eof() const { return eof_; }

void relation_table::refresh() {
  post();
  if (current_) {
    auto r = store_->read(table_store::step::exact, *current_id());
    if (r) {
      land(std::move(r));
      return;
    }
  }
  // The current record is gone (or there was none): start again from the first.
  first();
}

std::optional<std::int32_t> relation_table::current_id() const {
  if (!current_) return std::nullopt;
  if (const auto* n = std::get_if<std::int32_t>(&(*current_)[0])) return *n;
  return std::nullopt;
}

bool relation_table::go_to(std::int32_t id) {
  post();
  auto r = store_->read(table_store::step::exact, id);
  if (!r) return false;
  land(std::move(r));
  bof_ = eof_ = false;
  return true;
}

std::string relation_table::text(std::string_view field) const {
  std::size_t i = index_of(field);
  if (!current_) return {};
  const field_value& v = (*current_)[i];
  if (const auto* n = std::get_if<std::int32_t>(&v)) return std::to_string(*n);
  if (const auto* s = std::get_if<std::string>(&v)) return *s;
  return {};
}

std::int32_t relation_table::integer(std::string_view field) const {
  std::size_t i = index_of(field);
  if (!current_) return 0;
  const field_value& v = (*current_)[i];
  if (const auto* n = std::get_if<std::int32_t>(&v)) return *n;
  if (const auto* s = std::get_if<std::string>(&v)) {
    if (s->empty()) return 0;
    int n = 0;
    if (!record_format::parse_int32(*s, n)) {
      throw table_error("'" + *s + "' is not a valid integer value");
    }
    return n;
  }
  return 0;
}

field_value relation_table::value(std::string_view field) const {
  std::size_t i = index_of(field);
  if (!current_) return std::monostate{};
  const field_value& v = (*current_)[i];
  if (kind_of(i) == field_kind::short_text) {
    if (const auto* s = std::get_if<std::string>(&v); s && s->empty()) return std::monostate{};
  }
  if (kind_of(i) == field_kind::memo && std::holds_alternative<std::monostate>(v)) {
    return std::string();
  }
  return v;
}

void relation_table::edit(std::string_view field, const std::string& text) {
  std::size_t i = index_of(field);
  if (i == 0) throw table_error("the field Id cannot be edited");
  if (!current_) throw table_error("there is no record to edit");
  field_value v = normalised(i, text);  // throws for a non-integer integer field
  (*current_)[i] = v;
  for (auto& [index, pending] : pending_) {
    if (index == i) {
      pending = std::move(v);
      return;
    }
  }
  pending_.emplace_back(i, std::move(v));
}

bool relation_table::editing() const { return !pending_.empty(); }

void relation_table::post() {
  if (pending_.empty()) return;
  auto fields = std::move(pending_);
  pending_.clear();
  if (auto id = current_id()) store_->update(*id, fields);
}

void relation_table::begin_transaction() {
  post();
  store_->begin();
}
void relation_table::commit_transaction() { store_->commit(); }
void relation_table::rollback_transaction() { store_->rollback(); }

void relation_table::insert(const record_values& values) { store_->insert(values); }

std::int32_t relation_table::last_id() { return store_->max_id(); }

void relation_table::empty() {
  pending_.clear();
  store_->clear();
  current_.reset();
  bof_ = eof_ = true;
}

std::optional<std::int32_t> relation_table::find(match kind, const std::string& value,
                                                 std::int32_t from, bool forward) {
  post();
  return store_->find(kind, value, from, forward);
}

std::vector<std::string> relation_table::distinct_values(std::string_view field) {
  post();
  return store_->distinct(index_of(field));
}

void relation_table::scan(const std::function<bool(const record_values&)>& visit) {
  post();
  store_->scan(visit);
}

void relation_table::scan_text(const std::string& from,
                               const std::function<bool(const record_values&)>& visit) {
  store_->scan_text(from, visit);
}

}  // namespace lorvan
