#include "database/whole_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace lorvan {

namespace fs = std::filesystem;

namespace {

// Mode bits for a file made new: what open() with 0666 would give under the umask.
mode_t new_file_mode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

}  // namespace

std::string errno_text(int error) {
  return error ? std::strerror(error) : "the system gave no reason";
}

store_error::store_error(std::string file, const std::string& reason)
    : std::runtime_error(file + ": " + reason), file_(std::move(file)), reason_(reason) {}

int (*sync_file)(int fd) = ::fsync;

whole_file_writer::whole_file_writer(const std::string& target, const fs::path& final_path,
                                     const char* temp_template)
    : target_(target), final_path_(final_path) {
  // Short whatever the file's name, so that it fits where the name itself just fits; hidden,
  // and never containing ".lorvan", so that a file left by a killed store is never taken for
  // a record file by the import.
  fs::path folder = final_path_.parent_path();
  std::string name = (folder.empty() ? fs::path(".") : folder).string() + "/" + temp_template;
  fd_ = ::mkstemp(name.data());
  if (fd_ < 0) {
    int error = errno;
    throw store_error(target_, errno_text(error));
  }
  ::fcntl(fd_, F_SETFD, FD_CLOEXEC);
  temp_path_ = name;
  // The rewritten file keeps the permissions of the one it replaces.
  struct stat old_file;
  if (::stat(final_path_.c_str(), &old_file) == 0 && S_ISREG(old_file.st_mode))
    ::fchmod(fd_, old_file.st_mode & 07777);
  else
    ::fchmod(fd_, new_file_mode());
}

whole_file_writer::~whole_file_writer() { abandon(); }

void whole_file_writer::abandon() noexcept {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!temp_path_.empty()) ::unlink(temp_path_.c_str());
  temp_path_.clear();
}

void whole_file_writer::write(std::string_view bytes) {
  buffer_ += bytes;
  if (buffer_.size() >= (1u << 16)) flush_buffer();
}

void whole_file_writer::flush_buffer() {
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

void whole_file_writer::commit() {
  flush_buffer();
  // On disk before it replaces the old file, so that a crash leaves one of the two whole.
  // The descriptor is closed whatever fsync says.
  errno = 0;
  bool failed = sync_file(fd_) != 0;
  int error = failed ? errno : 0;
  errno = 0;
  if (::close(fd_) != 0 && !failed) {
    failed = true;
    error = errno;
  }
  fd_ = -1;
  if (failed) {
    abandon();
    throw store_error(target_, errno_text(error));
  }
  if (::rename(temp_path_.c_str(), final_path_.c_str()) != 0) {
    int error = errno;
    abandon();
    throw store_error(target_, errno_text(error));
  }
  temp_path_.clear();
}

}  // namespace lorvan
