// Whether two paths name one file: by device and inode when both exist (links followed, so a
// link or another spelling of a folder is the file it leads to), else by their absolute,
// lexically normal paths.
#pragma once

#include <filesystem>

namespace same_file {

bool same_file(const std::filesystem::path& a, const std::filesystem::path& b);

}  // namespace same_file
