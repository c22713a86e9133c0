// One conversion run: the checks, each file through its reader, the normaliser and the
// ticked writers (or through the .dis harvest), then the run-wide files and the log.
#include "converter/run.h"

#include <exception>
#include <filesystem>
#include <optional>
#include <string>

#include "converter/normalise/normalise.h"
#include "converter/readers/byte_source.h"
#include "converter/readers/readers.h"
#include "converter/readers/rs3_signals.h"
#include "converter/writers/signal_markers.h"
#include "converter/writers/writers.h"

namespace tessmark {

namespace {

// Leaves the busy state however the run ends, so that a failed run never leaves the
// window disabled.
class busy_state {
 public:
  explicit busy_state(run_ui& ui) : ui_(ui) { ui_.set_busy(true); }
  ~busy_state() {
    ui_.set_caption("Tessmark");
    ui_.set_busy(false);
  }
  busy_state(const busy_state&) = delete;
  busy_state& operator=(const busy_state&) = delete;

 private:
  run_ui& ui_;
};

bool any_tree_action(const conversion_options& options) {
  return options.logical_structure || options.relation_records || options.xml_tree ||
         options.tree_statistics;
}

// Runs one step; any other error it throws (an output that cannot be written, say) ends the
// run. The writers already name the file they failed on; other errors get `output` in front.
template <typename Step>
void write_step(const std::string& output, Step step, const std::string& input = {}) {
  try {
    step();
  } catch (const run_failure&) {
    throw;
  } catch (const fatal_stop&) {
    throw;
  } catch (const std::exception& error) {
    std::string message = error.what();
    // Per-file outputs all carry the input's name, so a message naming either file passes.
    std::string file_name =
        std::filesystem::path(input.empty() ? output : input).filename().string();
    if (message.find(file_name) == std::string::npos) message = output + ": " + message;
    throw run_failure(message);
  }
}

void run_tree_pipeline(tessmark_state& state, conversion_log& log,
                       const conversion_options& options, const std::string& path) {
  reset_for_file(state);
  if (options.source == source_tool::annotation_tool) {
    load_multinuc_list(state, log, options.multinuc_list_path);
    read_sgml(state, log, path);
  } else {
    read_rs3(state, log, path);
  }
  // Signals point into the file as read, so they are taken before the normaliser repairs it.
  std::optional<rs3_signal_set> signals;
  if (options.source == source_tool::rsttool && options.relation_records &&
      !options.signal_types.empty()) {
    signals = read_rs3_signals(state, log, path, options.signal_types);
  }
  // Without a tree the writers still run: each meets an absent root.
  normalise_tree(state, log);
  if (options.logical_structure) {
    write_step(
        path + "_RSTrees.txt",
        [&] { write_logical_structure(state, path, options.spans_in_structure); }, path);
  }
  if (options.relation_records) {
    // Created empty here because the writer appends one record at a time.
    write_step(
        path + ".lorvan",
        [&] {
          create_relation_record_file(path);
          fill_labels(state.root.get());
          if (signals) {
            std::vector<record_fields> records = collect_relation_records(path, state.root.get());
            place_signal_markers(*signals, records, relation_record_spans(state.root.get()), log,
                                 state.warnings_enabled);
            append_relation_records(path, records);
          } else {
            write_relation_records(path, state.root.get());
          }
        },
        path);
  }
  if (options.xml_tree) {
    write_step(
        path + ".xml", [&] { write_xml_tree(path, state.root.get()); }, path);
  }
  if (options.tree_statistics) tally_tree_shapes(state.shapes, state.root.get());
  free_tree(state);
}

std::string file_name_of(const std::string& path) {
  return std::filesystem::path(path).filename().string();
}

}  // namespace

run_outcome run_conversion(tessmark_state& state, conversion_log& log,
                           const conversion_options& options) {
  run_ui& ui = log.ui();
  log.clear();
  if (!options.logical_structure && !options.relation_records && !options.dis_harvest &&
      !options.xml_tree && !options.tree_statistics) {
    ui.show_message("You must select at least one action to perform!");
    return run_outcome::no_action;
  }
  if (options.files.empty()) {
    ui.show_message("You must select at least one SGML file!");
    return run_outcome::no_files;
  }
  {
    busy_state busy(ui);
    state.dis_relations.clear();
    state.shapes.clear();
    state.warnings_enabled = options.warnings;
    const bool tree = any_tree_action(options);
    for (const std::string& path : options.files) {
      ui.set_caption("Processing file " + file_name_of(path));
      log.log_line("[" + path + "]");
      write_step(path, [&] {
        if (tree) {
          run_tree_pipeline(state, log, options, path);
        } else if (options.dis_harvest) {
          harvest_dis_relations(state, path);
        }
      });
    }
    const std::filesystem::path& directory = options.run_directory;
    if (options.dis_harvest) {
      write_step((directory / "dis_relations.txt").string(),
                 [&] { write_dis_relations(state, directory); });
    }
    if (options.tree_statistics) {
      write_step((directory / "statistics.pl").string(),
                 [&] { write_tree_statistics(state.shapes, directory); });
    }
    std::string saved;
    for (const std::string& line : log.lines()) saved += line + "\r\n";
    write_output_file((directory / "RST_log.txt").string(), saved);
  }
  ui.show_message("Done!");
  return run_outcome::done;
}

}  // namespace tessmark
