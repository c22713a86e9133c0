// Whether two names lead to one file: the guard that keeps an output off a file it must never
// replace (a database, its journal, an input).
#pragma once

#include <filesystem>

// The same file by device and inode when both exist; when one of them does not exist (yet),
// the same absolute path once links, "." and ".." are resolved as far as the path exists.
// Relative names are taken from the current folder.
bool same_file(const std::filesystem::path& a, const std::filesystem::path& b);
