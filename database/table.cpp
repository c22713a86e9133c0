/*
 * Keeps a cursor over a stored table: one current record in memory, two edge flags and a list of
 * edits not yet written. Movements post those edits first, then read from the store relative to
 * the current Id and put the result in current_. The flags mark an edge that was reached, so bof_
 * or eof_ can be true while a record is still current. Inserts, transactions and recorded files go
 * to the store without moving the cursor.
 */
#include "database/table.h"

#include <string>
#include <utility>

#include "common/relation_record.h"
#include "database/table_store.h"

// The table with its cursor: the current record, its pending edits and the movements.
namespace lorvan {

namespace {

// The field accessors call this before looking at the current record, so an unknown name throws
// even when the table is empty.
std::size_t index_of(std::string_view field) {
  int i = field_index(field);
  if (i < 0) throw table_error("the relation table has no field " + std::string(field));
  return static_cast<std::size_t>(i);
}

}  // namespace

namespace {

// Made absolute once, at opening: the guards that keep reports off the database compare
// against this name, and must still find the file after anything changes the current folder.
std::filesystem::path absolute_path(const std::filesystem::path& database) {
  // With an error code a failure does not throw; the path is then kept as it was given.
  std::error_code ec;
  std::filesystem::path absolute = std::filesystem::absolute(database, ec);
  return ec ? database : absolute;
}

}  // namespace

// path_ is set before the store opens from it. first() then puts the cursor on the first record,
// or raises both flags when there is none.
relation_table::relation_table(const std::filesystem::path& database)
    : path_(absolute_path(database)) {
  store_ = std::make_unique<table_store>(path_, false);
  first();
}

relation_table::relation_table(const std::filesystem::path& database, read_only_t)
    : path_(absolute_path(database)) {
  store_ = std::make_unique<table_store>(path_, true);
  first();
}

relation_table::~relation_table() {
  // An exception leaving a destructor would end the program, so it stops here.
  try {
    post();
  } catch (...) {
    // A failing last write cannot be reported from here; refresh() posts before closing.
  }
}

const std::filesystem::path& relation_table::path() const { return path_; }

bool relation_table::is_empty() { return store_->is_empty(); }

void relation_table::land(std::optional<record_values> record) { current_ = std::move(record); }

// bof_ is true as soon as the cursor lands here, not only after a prior() that found nothing. An
// empty table raises both flags.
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

// Running off the end keeps the record. With Ids 3 and 7 and the cursor on 7, the read finds
// nothing, so 7 stays current and eof_ becomes true; a prior() after that lands on 3, not on 7.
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

// Mirrors next(): at the first record only bof_ changes and the record stays current.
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

// Posts first, so that the record read back includes the pending edits. When the record is still
// there, bof_ and eof_ stay as they were.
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

// Field 0 holds the Id. The movements and refresh() dereference this result once current_ is set,
// so a stored record must have an integer there.
std::optional<std::int32_t> relation_table::current_id() const {
  if (!current_) return std::nullopt;
  if (const auto* n = std::get_if<std::int32_t>(&(*current_)[0])) return *n;
  return std::nullopt;
}

// A miss leaves the record and both flags untouched, though pending edits have been posted by
// then. A hit clears both flags, even on the first or last record.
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

// No record, a null and an empty text all give 0, so the result alone does not tell them from a
// stored zero. Other text must parse as a 32-bit integer or this throws.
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

// Gives blanks one form per kind of field: an empty short text comes back as null, a null memo as
// an empty string. Other values are returned as held.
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

// The new value goes into current_ at once, so text() shows it before post() stores it. The checks
// and the conversion come first, so a refused edit changes nothing.
void relation_table::edit(std::string_view field, const std::string& text) {
  std::size_t i = index_of(field);
  if (i == 0) throw table_error("the field Id cannot be edited");
  if (!current_) throw table_error("there is no record to edit");
  field_value v = normalised(i, text);  // throws for a non-integer integer field
  (*current_)[i] = v;
  // A field edited twice keeps one entry with the later value, so an update names each field once.
  for (auto& [index, pending] : pending_) {
    if (index == i) {
      pending = std::move(v);
      return;
    }
  }
  pending_.emplace_back(i, std::move(v));
}

bool relation_table::editing() const { return !pending_.empty(); }

// Must run while the edited record is still current, since the update is addressed by its Id;
// hence the movements call it before they land elsewhere.
void relation_table::post() {
  if (pending_.empty()) return;
  // Cleared only once written: a failed write keeps the edits for another try.
  if (auto id = current_id()) store_->update(*id, pending_);
  pending_.clear();
}

void relation_table::begin_transaction() {
  // Edits made earlier are written before the transaction opens, so a rollback does not undo them.
  post();
  store_->begin();
}
void relation_table::commit_transaction() { store_->commit(); }
// current_ is not read again here, so it shows what it held until refresh() or a movement reloads
// it.
void relation_table::rollback_transaction() { store_->rollback(); }

void relation_table::insert(const record_values& values) { store_->insert(values); }

std::int64_t relation_table::last_id() { return store_->max_id(); }

void relation_table::empty() {
  // Dropped, not posted: their record is about to go, and a later post() must find nothing to
  // write.
  pending_.clear();
  store_->clear();
  current_.reset();
  bof_ = eof_ = true;
}

std::optional<text_file> relation_table::recorded_file(const std::string& from) {
  return store_->recorded_file(from);
}

void relation_table::record_file(const std::string& from, const text_file& file) {
  store_->record_file(from, file);
}

// Returns an Id and leaves the cursor alone; go_to() makes that record current. Posting first lets
// the search see the latest edits.
std::optional<std::int32_t> relation_table::find(match kind, const std::string& value,
                                                 std::int32_t from, bool forward) {
  post();
  return store_->find(kind, value, from, forward);
}

std::vector<std::string> relation_table::distinct_values(std::string_view field) {
  post();
  return store_->distinct(index_of(field));
}

// Leaves current_ and the flags as they were, so a report can read everything without losing the
// user's place.
void relation_table::scan(const std::function<bool(const record_values&)>& visit) {
  post();
  store_->scan(visit);
}

// Posts nothing, unlike scan(), so it reads the records as last stored.
void relation_table::scan_text(const std::string& from,
                               const std::function<bool(const record_values&)>& visit) {
  store_->scan_text(from, visit);
}

}  // namespace lorvan
