// Writing a report or export file: the one way both front ends write them.
#pragma once

#include <filesystem>
#include <functional>
#include <ostream>
#include <stdexcept>
#include <string>

namespace lorvan {

// A report that could not be written; the message names the file. OUT is left as it was.
class report_error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Writes `out` whole or not at all: `write` fills a temporary file in the same folder, which
// replaces `out` once complete and on disk. Refused before anything is opened for writing
// when `out` is the database file or its journal (the same file, or the same path once
// normalised). A symbolic link `out` has the file it leads to replaced.
void write_report_file(const std::filesystem::path& out, const std::filesystem::path& database,
                       const std::function<void(std::ostream&)>& write);

}  // namespace lorvan
