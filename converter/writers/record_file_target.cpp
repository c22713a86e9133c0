#include "converter/writers/record_file_target.h"

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "common/relation_record.h"
#include "converter/writers/output_file.h"

namespace tessmark {

namespace {

namespace fs = std::filesystem;

const std::string left_alone = "; it was left as it is";

// Why a link at `path` may not be followed, or empty when it may.
std::string link_refusal(const fs::path& path) {
  std::error_code ec;
  const fs::path real = fs::canonical(path, ec);
  if (ec) {
    const fs::path points_to = fs::read_symlink(path, ec);
    return "it is a symbolic link to " + (ec ? std::string("nothing") : points_to.string()) +
           ", which leads to no file" + left_alone;
  }
  // Lorvan writes back only through links to files named like record files; a conversion
  // holds to the same rule, or a link could have any file replaced.
  if (!record_format::has_record_extension(real.filename().string())) {
    return "it is a symbolic link to " + real.string() +
           ", a file whose name does not hold \".lorvan\", which Lorvan refuses as well" +
           left_alone;
  }
  return {};
}

}  // namespace

std::string read_old_record_file(const std::string& path, old_record_file& old,
                                 const std::function<void(std::string_view piece)>& take) {
  old = {};
  std::error_code ec;
  const fs::file_status status = fs::symlink_status(path, ec);
  if (ec || !fs::exists(status)) return {};
  if (fs::is_symlink(status)) {
    std::string refusal = link_refusal(path);
    if (!refusal.empty()) return refusal;
  }
  const atomic_file::read_result read = atomic_file::read_regular(path, take);
  switch (read.what) {
    case atomic_file::read_result::status::done:
      old.identity = read.identity;
      return {};
    case atomic_file::read_result::status::not_regular:
      return "it is not a regular file (a folder, a FIFO or a device)" + left_alone;
    case atomic_file::read_result::status::cannot_open:
      // Gone between the look and the opening: nothing to carry, and the replacement checks
      // that nothing came meanwhile.
      if (read.error == ENOENT && !fs::exists(fs::symlink_status(path, ec))) return {};
      return "cannot open the file (" + atomic_file::error_text(read.error) + ")" + left_alone;
    case atomic_file::read_result::status::cannot_read:
      break;
  }
  return "cannot read the file (" + atomic_file::error_text(read.error) + ")" + left_alone;
}

std::string backup_name(const std::string& input_path, int n) {
  return record_format::backup_name(input_path, n);
}

std::string keep_backup(const std::string& input_path, const std::string& record_path) {
  for (int n = 1;; ++n) {
    std::string name = backup_name(input_path, n);
    if (link_backup_file(record_path, name)) return name;
  }
}

}  // namespace tessmark
