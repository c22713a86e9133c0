// The file system side of the window's file controls: the places to start from (in place of
// drives), the directory chain and subdirectories, and the files matching a pattern.
#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace tessmark {

// One entry of the location selector.
struct location {
  QString label;
  QString path;
};

// The file system root, the home folder and the mounted volumes, without duplicates.
std::vector<location> list_locations();

// Index of the location that holds `directory` most closely (longest path prefix); 0 if none.
int best_location(const std::vector<location>& locations, const QString& directory);

// True when `directory` is `base` or lies below it.
bool path_is_under(const QString& directory, const QString& base);

// The directories from `base` down to `directory`, both included, as absolute paths.
QStringList directory_chain(const QString& base, const QString& directory);

// The names of the visible subdirectories of `directory`, sorted by name.
QStringList subdirectories(const QString& directory);

// The names of the files of `directory` that match `pattern`, sorted by name. "*.*" means
// every file, as users of the filter expect, not only names with a dot.
QStringList matching_files(const QString& directory, const QString& pattern);

}  // namespace tessmark
