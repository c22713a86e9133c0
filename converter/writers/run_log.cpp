// The conversion log, saved when a run completes.
#include <string>

#include "converter/writers/output_file.h"
#include "converter/writers/writers.h"

namespace tessmark {

void write_run_log(const std::vector<std::string>& lines, const std::filesystem::path& directory) {
  std::string saved;
  for (const std::string& line : lines) saved += line + "\r\n";
  write_whole_file((directory / "RST_log.txt").string(), saved);
}

}  // namespace tessmark
