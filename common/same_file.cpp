#include "common/same_file.h"

#include <sys/stat.h>

namespace same_file {

namespace fs = std::filesystem;

namespace {

fs::path normal_absolute(const fs::path& path) {
  std::error_code ignored;
  const fs::path absolute = fs::absolute(path, ignored);
  return (absolute.empty() ? path : absolute).lexically_normal();
}

}  // namespace

bool same_file(const fs::path& a, const fs::path& b) {
  struct stat first, second;
  if (::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0)
    return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
  return normal_absolute(a) == normal_absolute(b);
}

}  // namespace same_file
