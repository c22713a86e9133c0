// Relation names used in .dis trees, gathered over a run and written sorted.
#include <algorithm>
#include <string>
#include <string_view>

#include "converter/readers/byte_source.h"
#include "converter/readers/readers.h"

namespace tessmark {

namespace {

// The name of a line's first "(rel2par" term: after the first space that follows its "(",
// up to the next ")". Empty when the line has no such term or the term is cut short.
std::string_view rel2par_name(std::string_view line) {
  std::size_t term = line.find("(rel2par");
  if (term == std::string_view::npos) return {};
  std::size_t space = line.find(' ', term);
  if (space == std::string_view::npos) return {};
  std::size_t close = line.find(')', space + 1);
  if (close == std::string_view::npos) return {};
  return line.substr(space + 1, close - space - 1);
}

}  // namespace

void harvest_dis_relations(tessmark_state& state, const std::string& path) {
  byte_source source(path);
  std::string_view text = source.text();
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find_first_of("\r\n", pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view name = rel2par_name(text.substr(pos, end - pos));
    if (!name.empty() && name != "span" &&
        std::find(state.dis_relations.begin(), state.dis_relations.end(), name) ==
            state.dis_relations.end()) {
      state.dis_relations.emplace_back(name);
    }
    pos = end + 1;
  }
}

}  // namespace tessmark
