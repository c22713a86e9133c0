#include "database/writeback.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>

#include "common/relation_record.h"
#include "database/reports/field_text.h"

namespace lorvan {

namespace fs = std::filesystem;

namespace {

std::string errno_text(int error) { return std::strerror(error); }

// The record file lines hold the 18 fields after Id.
constexpr std::size_t kFirstFileField = 1;

}  // namespace

store_error::store_error(std::string file, const std::string& reason)
    : std::runtime_error(file + ": " + reason), file_(std::move(file)), reason_(reason) {}

bool is_record_file_name(const std::string& from) {
  if (from.empty()) return false;
  fs::path last = fs::path(from).lexically_normal().filename();
  return record_format::has_record_extension(last.string());
}

record_file_writer::record_file_writer(const std::string& target)
    : target_(target), final_path_(target) {
  std::error_code ec;
  // A record file reached through a symbolic link is rewritten where it lies; renaming over
  // the link would replace the link with a copy.
  if (fs::is_symlink(fs::symlink_status(final_path_, ec))) {
    fs::path resolved = fs::canonical(final_path_, ec);
    if (!ec) final_path_ = resolved;
  }
  fs::path folder = final_path_.parent_path();
  // Hidden, and without ".lorvan" in its name, so that a file left by a crash is never
  // taken for a record file by the import.
  std::string base = final_path_.filename().string();
  base.insert(base.begin(), '.');
  for (std::size_t at; (at = base.find(".lorvan")) != std::string::npos;) base[at] = '-';
  base += ".tmp";
  for (int attempt = 0; fd_ < 0; ++attempt) {
    temp_path_ = folder / (base + std::to_string(::getpid()) + "-" + std::to_string(attempt));
    fd_ = ::open(temp_path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd_ < 0 && (errno != EEXIST || attempt >= 100)) {
      int error = errno;
      temp_path_.clear();
      throw store_error(target_, errno_text(error));
    }
  }
  // The rewritten file keeps the permissions of the one it replaces.
  struct stat old_file;
  if (::stat(final_path_.c_str(), &old_file) == 0 && S_ISREG(old_file.st_mode))
    ::fchmod(fd_, old_file.st_mode & 07777);
}

record_file_writer::~record_file_writer() { abandon(); }

void record_file_writer::abandon() noexcept {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!temp_path_.empty()) ::unlink(temp_path_.c_str());
  temp_path_.clear();
}

void record_file_writer::write(std::string_view bytes) {
  buffer_ += bytes;
  if (buffer_.size() >= (1u << 16)) flush_buffer();
}

void record_file_writer::flush_buffer() {
  std::size_t done = 0;
  while (done < buffer_.size()) {
    ssize_t n = ::write(fd_, buffer_.data() + done, buffer_.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      int error = errno;
      abandon();
      throw store_error(target_, errno_text(error));
    }
    done += static_cast<std::size_t>(n);
  }
  buffer_.clear();
}

void record_file_writer::commit() {
  flush_buffer();
  // On disk before it replaces the old file, so that a crash leaves one of the two whole.
  if (::fsync(fd_) != 0 || ::close(fd_) != 0) {
    int error = errno;
    fd_ = -1;
    abandon();
    throw store_error(target_, errno_text(error));
  }
  fd_ = -1;
  if (::rename(temp_path_.c_str(), final_path_.c_str()) != 0) {
    int error = errno;
    abandon();
    throw store_error(target_, errno_text(error));
  }
  temp_path_.clear();
}

void text_store::add(const record_values& record) {
  const std::string_view from = field_view(record[column("From")], scratch_);
  if (!started_ || from != current_from_) {
    finish();
    started_ = true;
    current_from_.assign(from);
    if (is_record_file_name(current_from_)) {
      file_ = std::make_unique<record_file_writer>(current_from_);
    } else {
      bool listed = false;
      for (const auto& name : left_out_) listed = listed || name == current_from_;
      if (!listed) left_out_.push_back(current_from_);
    }
  }
  if (!file_) return;
  std::array<std::string, record_format::field_count> fields;
  for (std::size_t k = 0; k < record_format::field_count; ++k)
    fields[k] = record_format::flatten(field_view(record[kFirstFileField + k], scratch_));
  file_->write(record_format::format_record(fields));
}

void text_store::finish() {
  if (!file_) return;
  // Released before commit() may throw, so a failed file is not committed twice.
  std::unique_ptr<record_file_writer> file = std::move(file_);
  file->commit();
}

namespace {

std::string failure_message(const store_error& error) {
  return "Error: the data could not be stored in the file " + error.file() + " (" + error.reason() +
         "). That file was left as it was, and the texts after it were not stored.";
}

std::string left_out_message(const std::vector<std::string>& left_out) {
  std::string text =
      "These texts were not stored, because their file name (From) does not contain "
      "\".lorvan\":";
  for (const auto& from : left_out) text += "\n" + (from.empty() ? "(blank)" : from);
  return text;
}

}  // namespace

store_outcome StoreData(lorvan_state& state, lorvan_ui& ui) {
  ui.set_caption("Wait. Storing data...");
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
  std::optional<store_error> failure;
  // The scan is stopped rather than unwound, so that the table stays in a clean state.
  state.table->scan([&](const record_values& record) {
    try {
      store.add(record);
      return true;
    } catch (const store_error& error) {
      failure = error;
      return false;
    }
  });
  if (!failure) {
    try {
      store.finish();
    } catch (const store_error& error) {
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
  if (!outcome.left_out.empty()) ui.show_message(left_out_message(outcome.left_out));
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

empty_outcome Emptydatabase1Click(lorvan_state& state, lorvan_ui& ui) {
  if (!ui.ask_ok_cancel("Empty database", "Are you sure you want to empty the database?"))
    return empty_outcome::cancelled;
  state.relation_list.clear();
  state.text_list.clear();
  state.table->refresh();
  if (!state.table->is_empty() &&
      ui.ask_yes_no("Save modifications",
                    "Do you want to save the modifications in the data before emptying the "
                    "database?")) {
    if (!StoreData(state, ui).completed) return empty_outcome::store_failed;
  }
  state.table->empty();
  ui.show_message("Database is empty!");
  return empty_outcome::emptied;
}

}  // namespace lorvan
