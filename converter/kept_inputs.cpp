#include "converter/kept_inputs.h"

#include <filesystem>

#include "common/same_file.h"
#include "converter/formats.h"

namespace tessmark {

std::string output_over_input(const std::vector<std::string>& inputs,
                              const std::vector<run_output>& outputs) {
  for (const run_output& output : outputs) {
    for (const std::string& input : inputs) {
      if (!same_file(output.path, input)) continue;
      return output.label + ": '" + output.path + "' is an input of this run ('" + input +
             "'); name another file";
    }
  }
  return {};
}

std::vector<std::string> conversion_inputs(const conversion_options& options) {
  std::vector<std::string> inputs = options.files;
  if (!options.multinuc_list_path.empty()) inputs.push_back(options.multinuc_list_path);
  if (!options.relation_classes_path.empty()) inputs.push_back(options.relation_classes_path);
  return inputs;
}

std::vector<run_output> conversion_outputs(const conversion_options& options) {
  const std::filesystem::path& directory = options.run_directory;
  std::vector<run_output> written{{"RST_log.txt", (directory / "RST_log.txt").string()}};
  for (const output_format& output : outputs()) {
    if (!options.wants(output.option) || output.per_run == nullptr || output.run_file.empty())
      continue;
    written.push_back({"--" + output.option, (directory / output.run_file).string()});
  }
  return written;
}

}  // namespace tessmark
