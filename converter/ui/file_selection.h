// The file system side of the window's file controls: the places to start from (in place of
// drives), the directory chain and subdirectories, and the files matching a pattern. Paths
// and names are bytes, as the system keeps them, so that a folder named in ISO-8859-1 is
// listed and opened like any other (see common/qt/byte_names.h).
#pragma once

#include <QString>
#include <filesystem>
#include <string>
#include <vector>

namespace tessmark {

// One entry of the location selector.
struct location {
  QString label;
  std::filesystem::path path;
};

// The file system root, the home folder and the mounted volumes, without duplicates.
std::vector<location> list_locations();

// Index of the location that holds `directory` most closely (longest path prefix); 0 if none.
int best_location(const std::vector<location>& locations, const std::filesystem::path& directory);

// True when `directory` is `base` or lies below it.
bool path_is_under(const std::filesystem::path& directory, const std::filesystem::path& base);

// The directories from `base` down to `directory`, both included, as absolute paths.
std::vector<std::filesystem::path> directory_chain(const std::filesystem::path& base,
                                                   const std::filesystem::path& directory);

// The names of the visible subdirectories of `directory`, sorted by name in any case.
std::vector<std::string> subdirectories(const std::filesystem::path& directory);

// The names of the visible files of `directory` whose shown names match `pattern` (masks
// apart by spaces), sorted by name in any case. "*.*" means every file, as users of the filter
// expect, not only names with a dot. A name that is another file's name plus one of
// `output_suffixes` is an output of that file and is left out, so it is not converted again.
std::vector<std::string> matching_files(const std::filesystem::path& directory,
                                        const QString& pattern,
                                        const std::vector<std::string>& output_suffixes = {});

}  // namespace tessmark
