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

void text_store::add(const record_values& record) {
  const std::string_view from = field_view(record[column("From")], scratch_);
  if (!started_ || from != current_from_) {
    finish();
    started_ = true;
    current_from_.assign(from);
    record_target target = resolve_record_target(current_from_);
    if (target.refusal == record_target::none &&
        !written_.insert(real_path_of(target.path.string())).second)
      target.refusal = record_target::already_written;
    if (target.refusal == record_target::none) {
      file_ = std::make_unique<atomic_file::writer>(current_from_, target.path, "lvw");
      // Annotators' work: in place for good once the store says so.
      file_->sync_folder();
    } else {
      bool listed = false;
      for (const auto& name : left_out_) listed = listed || name == current_from_;
      if (!listed) {
        left_out_.push_back(current_from_);
        reasons_.push_back(target.refusal);
      }
    }
  }
  if (!file_) return;
  std::array<std::string, record_format::field_count> fields;
  for (std::size_t k = 0; k < record_format::field_count; ++k)
    fields[k] =
        record_format::flatten_for_record_file(field_view(record[kFirstFileField + k], scratch_));
  file_->write(record_format::format_record(fields));
}

void text_store::finish() {
  if (!file_) return;
  // Released before commit() may throw, so a failed file is not committed twice.
  std::unique_ptr<atomic_file::writer> file = std::move(file_);
  file->commit();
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

store_outcome StoreData(lorvan_state& state, lorvan_ui& ui) {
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
  text_store store;
  std::optional<atomic_file::failure> failure;
  // The scan is stopped rather than unwound, so that the table stays in a clean state.
  state.table->scan([&](const record_values& record) {
    try {
      store.add(record);
      return true;
    } catch (const atomic_file::failure& error) {
      failure = error;
      return false;
    }
  });
  if (!failure) {
    try {
      store.finish();
    } catch (const atomic_file::failure& error) {
      failure = error;
    }
  }
  outcome.left_out = store.left_out();
  caption.restore();
  if (failure) {
    outcome.completed = false;
    ui.show_message(failure_message(*failure));
    return outcome;
  }
  // The store walks the whole table and leaves the last record current.
  if (!state.table->is_empty()) state.table->last();
  if (!outcome.left_out.empty())
    ui.show_message(left_out_message(outcome.left_out, store.reasons()));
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
