// Subcommands of the `lorvan` command line. Each takes the arguments after its name and
// the database path as resolved, and returns the exit status (2 for usage errors).
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace lorvan::cli {

using arguments = std::vector<std::string>;

// Write-back, emptying and the two reports.
int cmd_stats(const std::filesystem::path& database, const arguments& args);
int cmd_export(const std::filesystem::path& database, const arguments& args);
int cmd_compare(const std::filesystem::path& database, const arguments& args);
int cmd_writeback(const std::filesystem::path& database, const arguments& args);
int cmd_empty(const std::filesystem::path& database, const arguments& args);

}  // namespace lorvan::cli
