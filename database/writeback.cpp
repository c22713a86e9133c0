#include "database/writeback.h"

#include <optional>

#include "common/relation_record.h"
#include "database/real_path.h"
#include "database/reports/field_text.h"

namespace lorvan {

namespace fs = std::filesystem;

namespace {

// The record file lines hold the 18 fields after Id.
constexpr std::size_t kFirstFileField = 1;

}  // namespace

bool is_record_file_name(const std::string& from) {
  // The path opened ends at the first NUL byte: the test must see the bytes that are used.
  if (from.empty() || from.find('\0') != std::string::npos) return false;
  fs::path last = fs::path(from).lexically_normal().filename();
  return record_format::has_record_extension(last.string());
}

record_target resolve_record_target(const std::string& from) {
  record_target target;
  if (!is_record_file_name(from)) {
    target.refusal = record_target::bad_name;
    return target;
  }
  target.path = from;
  std::error_code ec;
  // A record file reached through a symbolic link is rewritten where it lies; renaming over
  // the link would replace the link with a copy. The real file must pass the name test too,
  // or a link named like a record file could have any file replaced.
  if (fs::is_symlink(fs::symlink_status(target.path, ec))) {
    fs::path resolved = fs::canonical(target.path, ec);
    if (!ec) {
      target.path = resolved;
      if (!record_format::has_record_extension(resolved.filename().string())) {
        target.refusal = record_target::bad_link;
        return target;
      }
    }
  }
  const fs::file_status status = fs::symlink_status(target.path, ec);
  if (!ec && fs::exists(status) && !fs::is_regular_file(status))
    target.refusal = record_target::not_regular;
  return target;
}

namespace {

// The path of the text whose record file `from` is, as the converter names its backups: the
// record file's name without its last ".lorvan".
std::string input_path_of(const std::string& from) {
  constexpr std::string_view mark = ".lorvan";
  return from.ends_with(mark) ? from.substr(0, from.size() - mark.size()) : from;
}

}  // namespace

void text_store::add(const record_values& record) {
  const std::string_view from_view = field_view(record[column("From")], scratch_);
  // Every record of a text is written when its first one is met, wherever the others lie:
  // a text split into runs would otherwise lose the records after its first run.
  if (!seen_.emplace(from_view).second) return;
  const std::string from(from_view);
  if (replace_ && !replace_->contains(from)) return;
  record_target target = resolve_record_target(from);
  atomic_file::file_identity found;
  if (target.refusal == record_target::none) {
    found = atomic_file::identify(target.path);
    const std::optional<text_file> recorded = table_.recorded_file(from);
    if (!recorded) {
      // An earlier table knows nothing of the file: only an existing record file is taken.
      if (!found.exists) target.refusal = record_target::missing;
    } else if (!recorded->bound) {
      target.refusal = record_target::not_imported;
    } else if (found.exists && found != recorded->identity) {
      if (!replace_) target.refusal = record_target::changed;
    }
  }
  if (target.refusal == record_target::none) {
    const bool new_path = written_.insert(real_path_of(target.path.string())).second;
    const bool new_file =
        !found.exists || written_files_.insert({found.device, found.inode}).second;
    if (!new_path || !new_file) target.refusal = record_target::already_written;
  }
  if (target.refusal != record_target::none) {
    left_out_.push_back(from);
    reasons_.push_back(target.refusal);
    return;
  }
  write_text(from, target, found);
}

void text_store::write_text(const std::string& from, const record_target& target,
                            const atomic_file::file_identity& found) {
  if (replace_ && found.exists) {
    // The changed file stays whole under a backup name before anything replaces it.
    for (int n = 1;; ++n) {
      const std::string backup = record_format::backup_name(input_path_of(target.path.string()), n);
      if (atomic_file::link_backup(from, target.path, backup, "lvw", true)) {
        backups_.push_back(backup);
        break;
      }
    }
  }
  atomic_file::writer file(from, target.path, "lvw");
  // Annotators' work: in place for good once the store says so.
  file.sync_folder();
  // A file that changes between the look above and the rename is left alone too.
  file.expect(atomic_file::identify(target.path));
  std::array<std::string, record_format::field_count> fields;
  table_.scan_text(from, [&](const record_values& record) {
    for (std::size_t k = 0; k < record_format::field_count; ++k)
      fields[k] =
          record_format::flatten_for_record_file(field_view(record[kFirstFileField + k], scratch_));
    file.write(record_format::format_record(fields));
    return true;
  });
  file.commit();
  written_texts_.emplace_back(from, text_file{true, atomic_file::identify(target.path)});
}

void text_store::record_files() {
  if (written_texts_.empty()) return;
  // One transaction for all, after the files: a table that cannot be written (a full disk)
  // costs no file its store. The files hold the table's records all the same; the next
  // store only takes them for changed files and asks before replacing them.
  try {
    table_.begin_transaction();
    for (const auto& [from, file] : written_texts_) table_.record_file(from, file);
    table_.commit_transaction();
  } catch (const table_error&) {
    try {
      table_.rollback_transaction();
    } catch (const table_error&) {
      // The engine has rolled the transaction back by itself.
    }
    for (const auto& [from, file] : written_texts_) unrecorded_.push_back(from);
  }
  written_texts_.clear();
}

namespace {

std::string failure_message(const atomic_file::failure& error) {
  return "Error: the data could not be stored in the file " + error.file() + " (" + error.reason() +
         "). That file was left as it was, and the texts after it were not stored.";
}

// A From as it can be shown: a NUL byte would cut the message short.
std::string displayed(const std::string& from) {
  if (from.empty()) return "(blank)";
  std::string out;
  for (char c : from) {
    if (c == '\0')
      out += "\\0";
    else
      out += c;
  }
  return out;
}

std::string left_out_message(const std::vector<std::string>& left_out,
                             const std::vector<record_target::refusal_kind>& reasons) {
  static const std::pair<record_target::refusal_kind, const char*> groups[] = {
      {record_target::bad_name,
       "These texts were not stored, because their file name (From) does not contain "
       "\".lorvan\":"},
      {record_target::bad_link,
       "These texts were not stored, because their file is a symbolic link to a file whose "
       "name does not contain \".lorvan\":"},
      {record_target::not_regular,
       "These texts were not stored, because their file is not a regular file:"},
      {record_target::already_written,
       "These texts were not stored, because records before them were already written to the "
       "same file:"},
      {record_target::not_imported,
       "These texts were not stored, because their From did not name the file they were "
       "imported from:"},
      {record_target::changed,
       "These texts were not stored, because their file changed since it was imported or "
       "last written (converted again, or edited); it was left as it is:"},
      {record_target::missing,
       "These texts were not stored, because their file is not there, and the table (made by "
       "an earlier version) does not record which file they came from:"},
  };
  std::string text;
  for (const auto& [reason, heading] : groups) {
    std::string names;
    for (std::size_t i = 0; i < left_out.size(); ++i)
      if (reasons[i] == reason) names += "\n" + displayed(left_out[i]);
    if (names.empty()) continue;
    if (!text.empty()) text += "\n";
    text += heading + names;
  }
  return text;
}

}  // namespace

namespace {

// One walk of the table through `store`; the failure that stopped it, if any. The scan is
// stopped rather than unwound, so that the table stays in a clean state.
std::optional<atomic_file::failure> store_pass(relation_table& table, text_store& store) {
  std::optional<atomic_file::failure> failure;
  table.scan([&](const record_values& record) {
    try {
      store.add(record);
      return true;
    } catch (const atomic_file::failure& error) {
      failure = error;
      return false;
    }
  });
  return failure;
}

}  // namespace

store_outcome StoreData(lorvan_state& state, lorvan_ui& ui, bool replace_changed) {
  ui.set_caption("Wait. Storing data...");
  // A store killed midway leaves its temporary file behind; every store removes such
  // leftovers from the folders it writes into, not only the first store of the program.
  atomic_file::sweep_again();
  // The caption comes back whatever ends the store, a table error included.
  struct caption_guard {
    lorvan_ui& ui;
    bool shown = true;
    void restore() {
      if (shown) ui.set_caption("Velmora");
      shown = false;
    }
    ~caption_guard() { restore(); }
  } caption{ui};
  store_outcome outcome;
  text_store store(*state.table);
  std::optional<atomic_file::failure> failure = store_pass(*state.table, store);
  store.record_files();
  std::vector<std::string> unrecorded = store.unrecorded();
  std::vector<std::string> left_out = store.left_out();
  std::vector<record_target::refusal_kind> reasons = store.reasons();
  std::unordered_set<std::string> changed;
  std::string changed_names;
  for (std::size_t i = 0; i < left_out.size(); ++i) {
    if (reasons[i] != record_target::changed) continue;
    changed.insert(left_out[i]);
    changed_names += "\n" + displayed(left_out[i]);
  }
  // A file converted again or edited by hand holds work of its own: it is replaced only on
  // request, and kept as a backup first, so that a following conversion carries the table's
  // annotations over and nothing is lost either way.
  std::vector<std::string> backups;
  if (!failure && !changed.empty() &&
      (replace_changed ||
       ui.ask_yes_no_default_no(
           "Files changed",
           "These files changed since they were imported or last written (converted again, or "
           "edited):" +
               changed_names +
               "\nKeep each of them as a backup and write the table's records over it?"))) {
    text_store replacing(*state.table, &changed);
    failure = store_pass(*state.table, replacing);
    replacing.record_files();
    unrecorded.insert(unrecorded.end(), replacing.unrecorded().begin(),
                      replacing.unrecorded().end());
    backups = replacing.backups();
    std::unordered_set<std::string> still(replacing.left_out().begin(), replacing.left_out().end());
    std::vector<std::string> kept_names;
    std::vector<record_target::refusal_kind> kept_reasons;
    for (std::size_t i = 0; i < left_out.size(); ++i) {
      if (reasons[i] == record_target::changed && !still.contains(left_out[i]) && !failure)
        continue;
      kept_names.push_back(left_out[i]);
      kept_reasons.push_back(reasons[i]);
    }
    left_out = std::move(kept_names);
    reasons = std::move(kept_reasons);
  }
  outcome.left_out = left_out;
  caption.restore();
  if (!unrecorded.empty()) {
    std::string names;
    for (const auto& from : unrecorded) names += "\n" + displayed(from);
    ui.show_message(
        "These files were written, but the table could not note them (is the disk full?); the "
        "next write-back will take them for changed files:" +
        names);
  }
  if (failure) {
    outcome.completed = false;
    ui.show_message(failure_message(*failure));
    return outcome;
  }
  // The store walks the whole table and leaves the last record current.
  if (!state.table->is_empty()) state.table->last();
  if (!backups.empty()) {
    std::string names;
    for (const auto& b : backups) names += "\n" + b;
    ui.show_message("The changed files were kept as these backups:" + names);
  }
  if (!outcome.left_out.empty()) ui.show_message(left_out_message(outcome.left_out, reasons));
  return outcome;
}

bool FormClose(lorvan_state& state, lorvan_ui& ui) {
  state.table->refresh();
  if (state.table->is_empty()) return true;
  if (!ui.ask_yes_no("Save modifications",
                     "Do you want to save the modifications in the database?"))
    return true;
  return StoreData(state, ui).completed;
}

empty_outcome empty_database(lorvan_state& state, lorvan_ui& ui) {
  if (!ui.ask_ok_cancel("Empty database", "Are you sure you want to empty the database?"))
    return empty_outcome::cancelled;
  state.relation_list.clear();
  state.text_list.clear();
  state.table->refresh();
  if (!state.table->is_empty() &&
      ui.ask_yes_no("Save modifications",
                    "Do you want to save the modifications in the data before emptying the "
                    "database?")) {
    const store_outcome stored = StoreData(state, ui);
    if (!stored.completed) return empty_outcome::store_failed;
    // Emptying now would lose the annotations of the texts left out: they exist nowhere
    // else. The user must say so again, and nothing happens by default.
    if (!stored.left_out.empty()) {
      std::string names;
      for (const auto& from : stored.left_out) names += "\n" + displayed(from);
      if (!ui.ask_yes_no_default_no(
              "Empty database",
              "These texts were not stored, and their annotations exist only in the "
              "database:" +
                  names + "\nEmpty the database anyway?")) {
        ui.show_message("The database was not emptied.");
        return empty_outcome::texts_left_out;
      }
    }
  }
  state.table->empty();
  ui.show_message("Database is empty!");
  return empty_outcome::emptied;
}

}  // namespace lorvan
