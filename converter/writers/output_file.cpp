#include "converter/writers/output_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <system_error>

#include "converter/conversion_log.h"

namespace tessmark {

namespace fs = std::filesystem;

namespace {

[[noreturn]] void fail(const std::string& path, const std::string& what, int error) {
  std::string message = path + ": " + what;
  if (error != 0) message += " (" + std::string(std::strerror(error)) + ")";
  throw run_failure(message);
}

// Writes and closes `file`; the errno of the first failure, or 0.
int write_and_close(std::FILE* file, std::string_view content) {
  int error = 0;
  errno = 0;
  if (!content.empty() && std::fwrite(content.data(), 1, content.size(), file) != content.size()) {
    error = errno != 0 ? errno : EIO;
  }
  errno = 0;
  if (std::fflush(file) != 0 && error == 0) error = errno != 0 ? errno : EIO;
  errno = 0;
  if (std::fclose(file) != 0 && error == 0) error = errno != 0 ? errno : EIO;
  return error;
}

// Opens a file of a fresh name beside `target` for writing; exclusive, so that two writers
// never share one temporary file.
std::FILE* open_temporary(const fs::path& target, fs::path& temporary, int& error) {
  std::random_device entropy;
  std::mt19937_64 generator(entropy());
  for (int attempt = 0; attempt < 100; ++attempt) {
    // Hidden, and never holding ".lorvan": one left behind by a crash is not taken for a
    // record file by Lorvan's import.
    char name[40];
    std::snprintf(name, sizeof name, ".tessmark-%012llx.tmp",
                  static_cast<unsigned long long>(generator() & 0xffffffffffffULL));
    temporary = target.parent_path() / name;
    errno = 0;
    std::FILE* file = std::fopen(temporary.string().c_str(), "wbx");
    if (file != nullptr) return file;
    error = errno;
    if (error != EEXIST) return nullptr;
  }
  return nullptr;
}

}  // namespace

void write_whole_file(const std::string& path, std::string_view content) {
  std::error_code ec;
  fs::path target(path);
  // Replacing a link by a file would cut the link; the file it names is the one meant.
  if (fs::is_symlink(target, ec)) {
    fs::path resolved = fs::weakly_canonical(target, ec);
    if (!ec) target = resolved;
  }
  fs::path temporary;
  int error = 0;
  std::FILE* file = open_temporary(target, temporary, error);
  if (file == nullptr) fail(path, "cannot create the file", error);
  error = write_and_close(file, content);
  if (error != 0) {
    fs::remove(temporary, ec);
    fail(path, "cannot write the file", error);
  }
  // The new file keeps the permissions of the one it replaces.
  fs::file_status old_status = fs::status(target, ec);
  if (!ec && fs::is_regular_file(old_status)) {
    fs::permissions(temporary, old_status.permissions(), fs::perm_options::replace, ec);
  }
  fs::rename(temporary, target, ec);
  if (ec) {
    std::error_code ignored;
    fs::remove(temporary, ignored);
    fail(path, "cannot replace the file", ec.value());
  }
}

bool write_new_file(const std::string& path, std::string_view content) {
  errno = 0;
  std::FILE* file = std::fopen(path.c_str(), "wbx");
  if (file == nullptr) {
    if (errno == EEXIST) return false;
    fail(path, "cannot create the file", errno);
  }
  int error = write_and_close(file, content);
  if (error != 0) {
    std::error_code ignored;
    fs::remove(path, ignored);
    fail(path, "cannot write the file", error);
  }
  return true;
}

}  // namespace tessmark
