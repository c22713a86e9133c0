// Write-back of the relation table into its relation record files, emptying the table, and
// the question asked when the main window closes. The window and the command line share them.
#pragma once

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "database/lorvan_state.h"
#include "database/table.h"
#include "database/ui_port.h"

namespace lorvan {

// A record file that could not be written; names the file.
class store_error : public std::runtime_error {
 public:
  store_error(std::string file, const std::string& reason);
  const std::string& file() const { return file_; }
  const std::string& reason() const { return reason_; }

 private:
  std::string file_, reason_;
};

// True when `from` may be written back: the last component of the path, after "." and ".."
// are resolved lexically, contains ".lorvan". So "x.lorvan/../other" is refused.
bool is_record_file_name(const std::string& from);

// One record file, written in full to a temporary file in the same folder and renamed over
// the old file by commit(); until then the old file is untouched. Without commit() the
// temporary file is removed. Every failure throws store_error naming `target`.
class record_file_writer {
 public:
  explicit record_file_writer(const std::string& target);
  ~record_file_writer();
  record_file_writer(const record_file_writer&) = delete;
  record_file_writer& operator=(const record_file_writer&) = delete;

  void write(std::string_view bytes);
  void commit();

 private:
  void flush_buffer();
  void abandon() noexcept;

  std::string target_;  // as the record's From names it
  std::filesystem::path final_path_, temp_path_;
  int fd_ = -1;
  std::string buffer_;
};

// Splits records, in Id order, into texts (runs of equal From) and writes each text that
// passes the name test to its file. Throws store_error at the first file that fails.
class text_store {
 public:
  void add(const record_values& record);
  // Puts the last file in place.
  void finish();
  // From values of the texts left out by the name test, each once, in order.
  const std::vector<std::string>& left_out() const { return left_out_; }

 private:
  bool started_ = false;
  std::string current_from_;
  std::unique_ptr<record_file_writer> file_;
  std::vector<std::string> left_out_;
  std::string scratch_;
};

// What StoreData did.
struct store_outcome {
  bool completed = true;              // false: a file failed and the store stopped there
  std::vector<std::string> left_out;  // From values of texts not written (name test)
};

// Rewrites the relation record files from the table, each text to the file in its From.
// Tells the user about a failure or about texts left out; the caption announces the work.
store_outcome StoreData(lorvan_state& state, lorvan_ui& ui);

// The main window's close handler: asks whether to save, stores on Yes. False when the
// store failed, so that the window stays open.
bool FormClose(lorvan_state& state, lorvan_ui& ui);

enum class empty_outcome { cancelled, store_failed, emptied };

// "Empty database": asks, clears the search lists, offers to save, empties the table.
empty_outcome Emptydatabase1Click(lorvan_state& state, lorvan_ui& ui);

}  // namespace lorvan
