/*
 * Gives each name that `fit` changes a written form that no other name of the file has.
 */
#include "converter/exchange/relation_names.h"

#include <set>

namespace tessmark {

const std::string& written_names::operator()(const std::string& name) const {
  // For an unlisted name the result refers to the argument itself, which must outlive it.
  const auto found = renamed.find(name);
  return found == renamed.end() ? name : found->second;
}

written_names fit_names(const std::vector<std::string>& names,
                        std::string (*fit)(const std::string&)) {
  written_names out;
  // Seeded with all the names, so a fitted one cannot collide even with a name later in the list.
  std::set<std::string> taken(names.begin(), names.end());
  std::set<std::string> seen;
  for (const std::string& name : names) {
    if (!seen.insert(name).second) continue;
    const std::string fitted = fit(name);
    if (fitted == name) continue;
    std::string written = fitted;
    for (int number = 2; taken.count(written) != 0; ++number) {
      written = fitted + std::to_string(number);
    }
    taken.insert(written);
    out.renamed.emplace(name, std::move(written));
  }
  return out;
}

}  // namespace tessmark
