// One conversion run: the checks, each file through its reader, the normaliser and the
// ticked writers (or through the .dis harvest), then the run-wide files and the log.
#include "converter/run.h"

#include <exception>
#include <filesystem>
#include <string>

#include "converter/normalise/normalise.h"
#include "converter/readers/byte_source.h"
#include "converter/readers/readers.h"
#include "converter/writers/output_file.h"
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

// Annotations that found no record are data, so they are logged whether or not warnings
// are on; the summary tells how many were kept and where the old file went.
void report_carried_annotations(conversion_log& log, const std::string& record_file,
                                const relation_record_outcome& outcome) {
  if (!outcome.annotations_carried) return;
  for (const record_fields& record : outcome.unplaced) {
    log.log_line("\tWarning: the annotations of " + describe_record(record) +
                 " match no new record; they are kept in " + outcome.backup_path);
  }
  std::string summary = record_file + ": " + std::to_string(outcome.kept) +
                        (outcome.kept == 1 ? " record kept its" : " records kept their") +
                        " annotations";
  if (!outcome.unplaced.empty()) {
    summary += "; " + std::to_string(outcome.unplaced.size()) + " annotated " +
               (outcome.unplaced.size() == 1 ? "record" : "records") +
               " could not be placed, the old file is kept as " + outcome.backup_path;
  }
  log.log_line("\t" + summary);
  log.ui().show_summary(summary);
}

// The From field of a record cannot hold "#", CR or LF, so a record file made for such a
// path would name another file, and Lorvan would write it back there.
void refuse_unrecordable_paths(const conversion_options& options) {
  if (!options.relation_records) return;
  for (const std::string& path : options.files) {
    if (path.find_first_of("#\r\n") != std::string::npos) {
      throw run_failure(path +
                        ": this path holds '#', a carriage return or a line feed, which "
                        "a relation record file cannot record; rename the file or folder and "
                        "convert it again");
    }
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
  // Without a tree the writers still run: each meets an absent root.
  normalise_tree(state, log);
  if (options.logical_structure) {
    write_step(
        path + "_RSTrees.txt",
        [&] { write_logical_structure(state, path, options.spans_in_structure); }, path);
  }
  if (options.relation_records) {
    relation_record_outcome outcome;
    write_step(
        path + ".lorvan",
        [&] {
          fill_labels(state.root.get());
          outcome = write_relation_records(path, state.root.get(), !options.discard_annotations);
        },
        path);
    report_carried_annotations(log, path + ".lorvan", outcome);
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
  refuse_unrecordable_paths(options);
  {
    busy_state busy(ui);
    state.dis_relations.clear();
    state.shapes.clear();
    state.warnings_enabled = options.warnings;
    const bool tree = any_tree_action(options);
    for (const std::string& path : options.files) {
      ui.set_caption("Processing file " + file_name_of(path));
      log.log_line("[" + path + "]");
      log.set_current_file(path);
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
    log.set_current_file({});
    std::string saved;
    for (const std::string& line : log.lines()) saved += line + "\r\n";
    write_whole_file((directory / "RST_log.txt").string(), saved);
  }
  ui.show_message("Done!");
  return run_outcome::done;
}

}  // namespace tessmark
