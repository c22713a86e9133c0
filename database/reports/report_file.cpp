#include "database/reports/report_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>

namespace lorvan {
namespace fs = std::filesystem;

namespace {

std::string reason(int error) { return error ? std::strerror(error) : "the system gave no reason"; }

// The same file by device and inode when both exist, else the same path once made
// absolute and normalised (a journal that is not there yet).
bool same_file(const fs::path& a, const fs::path& b) {
  struct stat sa, sb;
  if (::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0)
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
  std::error_code ec1, ec2;
  const fs::path na = fs::weakly_canonical(fs::absolute(a), ec1);
  const fs::path nb = fs::weakly_canonical(fs::absolute(b), ec2);
  if (ec1 || ec2) return fs::absolute(a).lexically_normal() == fs::absolute(b).lexically_normal();
  return na == nb;
}

mode_t new_file_mode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

}  // namespace

void write_report_file(const fs::path& out, const fs::path& database,
                       const std::function<void(std::ostream&)>& write) {
  const std::string name = out.string();
  for (const char* suffix : {"", "-journal", "-wal", "-shm"}) {
    if (same_file(out, fs::path(database.string() + suffix))) {
      throw report_error("cannot write " + name + ": it is the database " +
                         (*suffix ? "journal" : "file") + " (" + database.string() +
                         "); choose another file");
    }
  }
  fs::path target = out;
  std::error_code ec;
  if (fs::is_symlink(fs::symlink_status(target, ec))) {
    fs::path resolved = fs::canonical(target, ec);
    if (!ec) target = resolved;
  }
  const fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
  std::string temp = (folder / ".report-XXXXXX").string();
  int fd = ::mkstemp(temp.data());
  if (fd < 0) throw report_error("cannot write " + name + ": " + reason(errno));
  struct stat old_file;
  if (::stat(target.c_str(), &old_file) == 0 && S_ISREG(old_file.st_mode))
    ::fchmod(fd, old_file.st_mode & 07777);
  else
    ::fchmod(fd, new_file_mode());
  auto fail = [&](int error) {
    ::close(fd);
    ::unlink(temp.c_str());
    throw report_error("cannot write " + name + ": " + reason(error));
  };
  {
    errno = 0;
    std::ofstream file(temp, std::ios::binary | std::ios::trunc);
    if (!file) fail(errno);
    try {
      write(file);
    } catch (...) {
      file.close();
      ::close(fd);
      ::unlink(temp.c_str());
      throw;
    }
    errno = 0;
    file.close();
    if (!file) fail(errno);
  }
  // On disk before it replaces the old file, so that a crash leaves one of the two whole.
  errno = 0;
  if (::fsync(fd) != 0) fail(errno);
  if (::close(fd) != 0) {
    fd = -1;
    int error = errno;
    ::unlink(temp.c_str());
    throw report_error("cannot write " + name + ": " + reason(error));
  }
  if (::rename(temp.c_str(), target.c_str()) != 0) {
    int error = errno;
    ::unlink(temp.c_str());
    throw report_error("cannot write " + name + ": " + reason(error));
  }
}

}  // namespace lorvan
