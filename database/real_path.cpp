#include "database/real_path.h"

#include <filesystem>
#include <system_error>

namespace lorvan {

namespace fs = std::filesystem;

std::string real_path_of(const std::string& from) {
  std::error_code error;
  fs::path path = fs::absolute(fs::path(from), error);
  if (error) path = fs::path(from);
  fs::path real = fs::weakly_canonical(path, error);
  // A folder on the way that cannot be read: what the name says is all there is to go by.
  if (error) return path.lexically_normal().string();
  return real.string();
}

}  // namespace lorvan
