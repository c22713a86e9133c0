// Placeholder until the report commands land.
#include <iostream>

#include "database/cli/commands.h"

namespace lorvan::cli {
namespace {
int not_built() {
  std::cerr << "lorvan: not built yet\n";
  return 2;
}
}  // namespace
int cmd_stats(const std::filesystem::path&, const arguments&) { return not_built(); }
int cmd_export(const std::filesystem::path&, const arguments&) { return not_built(); }
int cmd_writeback(const std::filesystem::path&, const arguments&) { return not_built(); }
int cmd_empty(const std::filesystem::path&, const arguments&) { return not_built(); }
}  // namespace lorvan::cli
