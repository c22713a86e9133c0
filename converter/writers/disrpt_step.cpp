// --disrpt in a run: each file's share as it is converted, the three files once all are done.
#include <filesystem>
#include <memory>
#include <system_error>

#include "converter/readers/byte_source.h"
#include "converter/writers/disrpt.h"

namespace tessmark {

void add_disrpt_share(tessmark_state& state, conversion_log& log, const conversion_options& options,
                      const std::string& path, const rs3_relation_notes* notes) {
  if (!state.file_exchange) {
    state.file_exchange = std::make_shared<exchange_reading>(read_exchange_tree(state));
  }
  const exchange_reading& reading = *state.file_exchange;
  if (!reading.tree) {
    log.file_error(path + ": " + reading.problem +
                   ": the document is left out of the DISRPT files");
    return;
  }
  const std::string name = disrpt_document_name(path);
  const std::filesystem::path conllu_path =
      std::filesystem::path(options.conllu_directory) / (name + ".conllu");
  std::error_code error;
  std::unique_ptr<byte_source> source;
  if (std::filesystem::exists(conllu_path, error)) {
    source = std::make_unique<byte_source>(conllu_path.string());
  }
  const std::string text = source ? std::string(source->text()) : std::string();
  disrpt_settings settings;
  settings.underscore = options.underscore;
  settings.classes = options.relation_classes.get();
  disrpt_share share =
      make_disrpt_share(name, path, *reading.tree, reading.left_out, state, notes,
                        {conllu_path.string(), source ? &text : nullptr}, settings);
  for (const finding& found : share.findings) {
    if (found.kind == finding::level::error) {
      log.file_error(path + ": " + found.text);
    } else {
      // Shown even without --warnings: the files hold other words than the annotation.
      log.log_line("\tWarning: " + path + ": " + found.text);
      log.ui().show_summary("Warning: " + path + ": " + found.text);
    }
  }
  state.disrpt_shares.push_back(std::make_shared<const disrpt_share>(std::move(share)));
}

void refuse_disrpt_over_inputs(const conversion_options& options) {
  namespace fs = std::filesystem;
  const std::string prefix = (options.run_directory / options.disrpt_prefix).string();
  std::vector<std::string> inputs = options.files;
  for (const std::string& file : options.files) {
    inputs.push_back(
        (fs::path(options.conllu_directory) / (disrpt_document_name(file) + ".conllu")).string());
  }
  for (const char* suffix : {".rels", ".conllu", ".tok"}) {
    const fs::path output = prefix + suffix;
    for (const std::string& input : inputs) {
      std::error_code error;
      // Existing files are the same when the system says so; a missing one cannot be lost.
      if (fs::equivalent(output, input, error)) {
        throw run_failure(output.string() + ": --disrpt would replace " + input +
                          ", an input of this run; choose another PREFIX");
      }
    }
  }
}

void write_disrpt_files(const tessmark_state& state, const conversion_options& options) {
  write_disrpt((options.run_directory / options.disrpt_prefix).string(), state.disrpt_shares);
}

}  // namespace tessmark
