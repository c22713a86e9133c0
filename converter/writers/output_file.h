// Output files of the writers: created whole, or appended record by record, with failures
// thrown as exceptions that name the file.
#pragma once

#include <fstream>
#include <string>
#include <string_view>

namespace tessmark {

// Creates `path` anew (replacing a file of that name) holding exactly `content`.
void write_whole_file(const std::string& path, std::string_view content);

// As write_whole_file for the run-wide files, failing with run_failure and the messages
// "path: cannot create the file (reason)" and "path: cannot write the file (reason)".
void write_output_file(const std::string& path, std::string_view content);

// An existing file opened once for appending. Each append reaches the file before it returns,
// so the records written before a failure stay in the file.
class append_file {
 public:
  explicit append_file(std::string path);
  void append(std::string_view bytes);

 private:
  std::string path_;
  std::ofstream out_;
};

}  // namespace tessmark
