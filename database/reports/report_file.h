// Writing a report or export file: the one way both front ends write them, and the rules every
// report keeps: nothing is written for an empty table, the file is asked for only once there
// is something to write, and no report replaces a table.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "database/table.h"

namespace lorvan {

// A report that could not be written; the message names the file. OUT is left as it was.
class report_error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A file a report needs: named up front (the command line), or asked for when the report
// comes to need it (the window), none when the user cancels.
class file_choice {
 public:
  using question = std::function<std::optional<std::filesystem::path>()>;
  file_choice(std::filesystem::path named) : named_(std::move(named)) {}
  explicit file_choice(question ask) : ask_(std::move(ask)) {}

  // The file, asking for it when it was not named.
  std::optional<std::filesystem::path> choose() const {
    return named_ ? named_ : ask_ ? ask_() : std::nullopt;
  }
  // The name for a message, when the file was named up front.
  const std::optional<std::filesystem::path>& named() const { return named_; }

 private:
  std::optional<std::filesystem::path> named_;
  question ask_;
};

// Throws report_error when `table` holds no record: an old OUT must not pass for a fresh
// report, so nothing is written, and the message says so (naming OUT when it was named).
void require_records(relation_table& table, const file_choice& out);

// Writes `out` whole or not at all: `write` fills a temporary file in the same folder, which
// replaces `out` once complete and on disk. Refused before anything is opened for writing
// when `out` is one of the `tables` (database files) or its journal (the same file, or the
// same path once normalised). A symbolic link `out` has the file it leads to replaced.
void write_report_file(const std::filesystem::path& out,
                       const std::vector<std::filesystem::path>& tables,
                       const std::function<void(std::ostream&)>& write);

// A report of the whole table: require_records, then OUT is chosen and written by `write`
// (write_report_file, guarding the table's own database), and the cursor is left at the end
// of the table. False, with nothing written, when the user cancels the choice.
bool write_table_report(relation_table& table, const file_choice& out,
                        const std::function<void(std::ostream&)>& write);

}  // namespace lorvan
