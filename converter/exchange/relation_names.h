// Relation names as a format can hold them: a writer whose syntax cannot hold some characters
// of a name writes another, and tells which.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace tessmark {

// The names of one file that a format writes otherwise, each with what it writes.
struct written_names {
  std::map<std::string, std::string> renamed;  // as read -> as written; only those that change

  // What the format writes for `name`.
  const std::string& operator()(const std::string& name) const;
};

// Fits each of `names` (a file's names; repeats count once) with `fit`. Where the fitted name
// is already a name of the file, or one fitted before it, the smallest number from 2 that
// makes it new is appended: "a b" gives "a-b2" beside a name "a-b".
written_names fit_names(const std::vector<std::string>& names,
                        std::string (*fit)(const std::string&));

}  // namespace tessmark
