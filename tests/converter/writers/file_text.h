// Running the tessmark binary over whole folders and reading back what it wrote.
#pragma once

#include <sys/wait.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace outputs_test {

// The file's bytes; empty when it cannot be read, so a missing output shows as a mismatch.
inline std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// How often part occurs in text, overlapping occurrences included.
inline std::size_t count_of(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// Copies the files of `source` that end in `extension` into the folder `work` (made when
// missing); their names, sorted, so runs and messages come in the same order everywhere.
inline std::vector<std::string> copy_files(const std::filesystem::path& source,
                                           const std::filesystem::path& work,
                                           const std::string& extension) {
  std::filesystem::create_directories(work);
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(source)) {
    if (entry.path().extension() != extension) continue;
    names.push_back(entry.path().filename());
    std::filesystem::copy(entry.path(), work / entry.path().filename());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Runs tessmark inside `work` with `options` over `names`, its standard error kept in
// work/stderr.out; the exit status, or -1 when it did not exit normally.
inline int run_tessmark(const std::filesystem::path& work, const std::string& options,
                        const std::vector<std::string>& names) {
  std::string command = "cd '" + work.string() + "' && '" TESSMARK_BIN "' " + options;
  for (const std::string& name : names) command += " '" + name + "'";
  const int raw = std::system((command + " 2> stderr.out").c_str());
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

}  // namespace outputs_test
