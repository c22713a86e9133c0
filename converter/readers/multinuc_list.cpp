// The multinuclear relation names of the current file: loaded from the list file the user
// names, or declared in an RS3 file's header.
#include <string>

#include "converter/readers/byte_source.h"
#include "converter/readers/readers.h"

namespace tessmark {

namespace {
constexpr std::size_t max_multinuc_relations = 100;
}

void load_multinuc_list(tessmark_state& state, conversion_log& log, const std::string& path) {
  byte_source source(path);
  state.multinuc_relations.clear();
  std::string pending;
  std::size_t line_start = 0;
  // Only the line that overflows the list is located.
  auto add_pending = [&] {
    const bool full = state.multinuc_relations.size() >= max_multinuc_relations;
    add_multinuc_relation(state, log, pending, path,
                          full ? static_cast<int>(source.line_of(line_start)) : 0);
    pending.clear();
  };
  for (; !source.at_end(); source.advance()) {
    char c = source.current();
    if (c == '\r' || c == '\n') {
      if (!pending.empty()) add_pending();
      line_start = source.offset() + 1;
    } else if (c != ' ' && c != '\t') {
      // Spaces inside a line are dropped too: "joint list" is the name "jointlist".
      pending.push_back(c);
    }
  }
  if (!pending.empty()) add_pending();
}

void add_multinuc_relation(tessmark_state& state, conversion_log& log, const std::string& name,
                           const std::string& file, int line) {
  if (state.multinuc_relations.size() + 1 > max_multinuc_relations) {
    finding found =
        make_finding(finding::level::error, file, line, "too many multinuclear relations");
    found.exclaimed = true;
    log.fatal_unlogged(std::move(found));
  }
  state.multinuc_relations.push_back(name);
}

}  // namespace tessmark
