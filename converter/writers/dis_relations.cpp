// The relation names harvested from .dis files over a run, one a line.
#include <algorithm>
#include <string>

#include "converter/writers/output_file.h"
#include "converter/writers/writers.h"

namespace tessmark {

void add_dis_relations(std::vector<std::string>& names, const std::vector<std::string>& more) {
  for (const std::string& name : more) {
    if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
  }
}

void write_dis_relations(tessmark_state& state, const std::filesystem::path& directory) {
  // std::string compares bytes as unsigned values: capitals first, prefixes first.
  std::sort(state.dis_relations.begin(), state.dis_relations.end());
  std::string content;
  for (const std::string& name : state.dis_relations) content += name + "\r\n";
  write_whole_file((directory / "dis_relations.txt").string(), content);
}

}  // namespace tessmark
