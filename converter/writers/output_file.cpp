#include "converter/writers/output_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "converter/conversion_log.h"

namespace tessmark {

namespace {
[[noreturn]] void fail(const std::string& what, const std::string& path, int error) {
  std::string message = what + " \"" + path + "\"";
  if (error != 0) message += ": " + std::string(std::strerror(error));
  throw std::runtime_error(message);
}
}  // namespace

void write_whole_file(const std::string& path, std::string_view content) {
  errno = 0;
  std::ofstream out(path, std::ios::binary | std::ios::out | std::ios::trunc);
  if (!out) fail("Cannot create", path, errno);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
  out.close();
  if (!out) fail("Cannot write", path, errno);
}

void write_output_file(const std::string& path, std::string_view content) {
  errno = 0;
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) {
    throw run_failure(path + ": cannot create the file (" + std::strerror(errno) + ")");
  }
  bool ok = std::fwrite(content.data(), 1, content.size(), file) == content.size();
  int saved_errno = errno;
  if (std::fclose(file) != 0) ok = false;
  if (!ok) {
    throw run_failure(path + ": cannot write the file (" + std::strerror(saved_errno) + ")");
  }
}

append_file::append_file(std::string path) : path_(std::move(path)) {
  errno = 0;
  // Opening without truncation requires the file to exist: the caller created it empty, and a
  // file removed since then is a failure, not something to recreate silently.
  out_.open(path_, std::ios::binary | std::ios::in | std::ios::out | std::ios::ate);
  if (!out_) fail("Cannot open for appending", path_, errno);
}

void append_file::append(std::string_view bytes) {
  errno = 0;
  out_.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out_.flush();
  if (!out_) fail("Cannot write", path_, errno);
}

}  // namespace tessmark
