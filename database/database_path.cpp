// Where the relation table lives when no path is given.
#include <cstdlib>
#include <system_error>

#include "database/table.h"

namespace lorvan {

// An empty result means no objection. The option is judged alone when given, since LORVAN_DB is
// then not used.
std::string database_path_usage_error(const std::optional<std::string>& db_option) {
  if (db_option) return db_option->empty() ? "--db needs a PATH; an empty one names no table" : "";
  const char* env = std::getenv("LORVAN_DB");
  return env && !*env ? "LORVAN_DB is set but empty; unset it or name a table" : "";
}

// A path named by the user is returned as it stands; only the default folder is created. Empty
// variables count as unset here, so callers who want them refused must call
// database_path_usage_error first, as run() does.
std::filesystem::path resolve_database_path(const std::optional<std::string>& db_option) {
  if (db_option && !db_option->empty()) return *db_option;
  if (const char* env = std::getenv("LORVAN_DB"); env && *env) return env;
  std::filesystem::path folder;
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) {
    folder = std::filesystem::path(xdg) / "lorvan";
  } else if (const char* home = std::getenv("HOME"); home && *home) {
    folder = std::filesystem::path(home) / ".local" / "share" / "lorvan";
  } else {
    throw table_error("cannot find the default database folder: HOME is not set");
  }
  // A folder that already exists sets no error.
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) {
    throw table_error("cannot create the database folder " + folder.string() + ": " + ec.message());
  }
  return folder / "Lorvan.db";
}

}  // namespace lorvan
