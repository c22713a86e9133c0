// Placeholder until the readers land.
#include "converter/readers/readers.h"

namespace tessmark {
// Keeps the multinuclear names as a plain list in the state that can be added to and searched,
// while the calls that load, read, harvest or write throw run_failure.
void load_multinuc_list(tessmark_state&, conversion_log&, const std::string&) { throw run_failure("not built yet"); }
// Appends without looking for the name first, so a name added twice is held twice.
void add_multinuc_relation(tessmark_state& s, conversion_log&, const std::string& n) { s.multinuc_relations.push_back(n); }
bool is_multinuclear(const tessmark_state& s, const std::string& n) {
  // Names must match exactly, case included.
  for (const auto& m : s.multinuc_relations) if (m == n) return true;
  return false;
}
void read_sgml(tessmark_state&, conversion_log&, const std::string&) { throw run_failure("not built yet"); }
void read_rs3(tessmark_state&, conversion_log&, const std::string&) { throw run_failure("not built yet"); }
void harvest_dis_relations(tessmark_state&, const std::string&) { throw run_failure("not built yet"); }
void write_dis_relations(tessmark_state&, const std::filesystem::path&) { throw run_failure("not built yet"); }
}  // namespace tessmark
