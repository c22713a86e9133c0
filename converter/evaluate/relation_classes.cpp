/*
 * Parses a file of tab-separated relation names and classes into a map, stopping with run_failure
 * at the first line it cannot accept. The parser works on views into the text of source, so source
 * has to stay alive until the loop ends.
 */
#include "converter/evaluate/relation_classes.h"

#include <string_view>

#include "converter/conversion_log.h"
#include "converter/readers/byte_source.h"

namespace tessmark::evaluate {

relation_classes read_relation_classes(const std::string& path) {
  byte_source source(path);
  const std::string_view text = source.text();
  relation_classes classes;
  std::size_t line_number = 0;
  std::size_t at = 0;
  while (at < text.size()) {
    ++line_number;
    std::size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(at, end - at);
    at = end + 1;
    // Accepts CRLF ends; a line holding only "\r" becomes empty and is skipped, but still counts
    // in the line number.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty()) continue;
    const std::size_t tab = line.find('\t');
    const auto fail = [&](const std::string& what) {
      throw run_failure(path + ":" + std::to_string(line_number) + ": " + what);
    };
    if (tab == std::string_view::npos || tab == 0 || tab + 1 == line.size() ||
        line.find('\t', tab + 1) != std::string_view::npos) {
      fail("expected a relation name, a tab and its class");
    }
    const std::string name(line.substr(0, tab));
    // emplace() leaves an existing entry alone and reports it, which reveals the duplicate.
    if (!classes.emplace(name, std::string(line.substr(tab + 1))).second)
      fail("relation \"" + name + "\" is given a class twice");
  }
  return classes;
}

}  // namespace tessmark::evaluate
