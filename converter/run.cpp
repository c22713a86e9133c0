// One conversion run: the checks, each file through its source's reader, the per-file steps
// of the outputs that take the annotation as read, the normaliser and the steps of the
// outputs that take its tree (or only the steps that read nothing), then the outputs'
// run-wide files and the log. Files are converted on several threads and committed in order.
#include "converter/run.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "common/atomic_file.h"
#include "converter/file_workers.h"
#include "converter/formats.h"
#include "converter/kept_inputs.h"
#include "converter/normalise/normalise.h"
#include "converter/writers/disrpt.h"
#include "converter/writers/file_commit.h"
#include "converter/writers/output_flushers.h"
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

void run_outputs_of(output_input input, tessmark_state& state, conversion_log& log,
                    const conversion_options& options,
                    const std::vector<const output_format*>& chosen, const std::string& path) {
  for (const output_format* output : chosen) {
    if (output->input != input || output->per_file == nullptr) continue;
    write_step(
        path + output->file_suffix, [&] { output->per_file(state, log, options, path); }, path);
  }
}

// Whether the file read gave at least one segment.
bool has_segments(const tessmark_state& state) {
  const int last = std::min<int>(state.leaf_limit, static_cast<int>(state.nodes.size()) - 1);
  for (int id = 1; id <= last; ++id) {
    if (state.nodes[id].declared) return true;
  }
  return false;
}

void run_file_pipeline(tessmark_state& state, conversion_log& log,
                       const conversion_options& options, const source_format& source,
                       const std::vector<const output_format*>& chosen, bool tree,
                       const std::string& path) {
  reset_for_file(state);
  source.read(state, log, options, path);
  // A text of another tool read with the wrong source gives nothing a reader knows; empty
  // outputs would pass for a conversion, and an empty record file would replace annotations.
  if (!has_segments(state)) {
    log.file_error(path + ": no segment was found in it (is it a file of the chosen source?); "
                          "nothing was written for it");
    return;
  }
  // The repair passes rewrite the node table, so what reads it as read goes first; and a
  // run that wants no repaired tree repairs nothing, so it logs no repairs and cannot stop
  // on one.
  run_outputs_of(output_input::annotation, state, log, options, chosen, path);
  if (!tree) return;
  // Without a tree the writers still run: each meets an absent root.
  normalise_tree(state, log);
  run_outputs_of(output_input::tree, state, log, options, chosen, path);
  free_tree(state);
}

// What a run does, as the workers that convert its files see it.
struct run_plan {
  const conversion_options& options;
  const source_format& source;
  std::vector<const output_format*> chosen;
  bool read = false;  // whether the files are converted, or only the outputs of none run
  bool tree = false;  // whether the repaired tree is made
  std::vector<std::string> paths;  // the files, each by its normal path
};

// Converts one file on the calling thread, staged: what it shows and the outputs it makes wait
// in its commit. What ends the file's conversion is kept for the commit to throw.
converted_file convert_file(const run_plan& plan, const std::string& path, tessmark_state& state,
                            output_flushers& flushers) {
  converted_file file;
  file.commit = std::make_unique<file_commit>(&flushers);
  conversion_log log(*file.commit);
  log.set_current_file(path);
  staging staged(*file.commit);
  state.warnings_enabled = plan.options.warnings;
  state.shapes.clear();
  state.dis_relations.clear();
  state.disrpt_shares.clear();
  try {
    write_step(path, [&] {
      if (plan.read) {
        run_file_pipeline(state, log, plan.options, plan.source, plan.chosen, plan.tree, path);
        return;
      }
      for (const output_format* output : plan.chosen) {
        if (output->per_file != nullptr) output->per_file(state, log, plan.options, path);
      }
    });
  } catch (...) {
    file.error = std::current_exception();
  }
  file.commit->seal();
  file.shapes = std::move(state.shapes);
  file.dis_relations = std::move(state.dis_relations);
  file.disrpt_shares = std::move(state.disrpt_shares);
  state.shapes.clear();
  state.dis_relations.clear();
  state.disrpt_shares.clear();
  // Nothing of the file stays with the worker while it waits.
  state.root.reset();
  state.file_signals.reset();
  state.file_exchange.reset();
  return file;
}

// A path as the system finds it: another path through a linked folder, or a link, names the
// same file. `folder_only` resolves the folder alone, as a file's outputs are named after it:
// its path followed by a suffix, in its folder.
class real_names {
 public:
  std::string of(const std::string& path, bool folder_only) {
    namespace fs = std::filesystem;
    const fs::path given(path);
    std::error_code error;
    if (!folder_only && fs::is_symlink(fs::symlink_status(given, error))) {
      const fs::path whole = fs::weakly_canonical(given, error);
      return error ? path : whole.string();
    }
    // Files share few folders: each is resolved once.
    const fs::path folder = given.has_parent_path() ? given.parent_path() : fs::path(".");
    auto [at, added] = folders_.try_emplace(folder.string());
    if (added) {
      const fs::path real = fs::weakly_canonical(folder, error);
      at->second = error ? at->first : real.string();
    }
    return (fs::path(at->second) / given.filename()).string();
  }

 private:
  std::unordered_map<std::string, std::string> folders_;  // folder -> as the system finds it
};

// For each file, the latest earlier file that writes what it reads, or -1: its outputs and
// FILE.lorvan are named by its path followed by a suffix, so a file waits for every earlier
// file whose path starts its own (the same FILE given twice, above all), and for any whose
// path starts that of the list of multinuclear relations that it reads; paths are compared
// as given and as the system finds them.
std::vector<std::ptrdiff_t> files_waited_for(const run_plan& plan) {
  real_names real;
  std::vector<std::string> read_by_all;
  if (plan.read && plan.source.uses_multinuc_list && !plan.options.multinuc_list_path.empty()) {
    read_by_all.push_back(plan.options.multinuc_list_path);
    read_by_all.push_back(real.of(plan.options.multinuc_list_path, false));
  }
  std::unordered_map<std::string, std::ptrdiff_t> latest;  // path -> its latest file so far
  std::vector<std::ptrdiff_t> waits_for(plan.paths.size(), -1);
  auto latest_writer_of = [&latest](const std::string& read, std::ptrdiff_t& writer) {
    for (std::size_t length = 1; length <= read.size(); ++length) {
      auto found = latest.find(read.substr(0, length));
      if (found != latest.end()) writer = std::max(writer, found->second);
    }
  };
  for (std::size_t k = 0; k < plan.paths.size(); ++k) {
    const std::string& path = plan.paths[k];
    latest_writer_of(path, waits_for[k]);
    latest_writer_of(real.of(path, false), waits_for[k]);
    for (const std::string& read : read_by_all) latest_writer_of(read, waits_for[k]);
    latest[path] = static_cast<std::ptrdiff_t>(k);
    latest[real.of(path, true)] = static_cast<std::ptrdiff_t>(k);
  }
  return waits_for;
}

unsigned jobs_of(const conversion_options& options) {
  if (options.jobs > 0) return options.jobs;
  return std::max(1u, std::thread::hardware_concurrency());
}

// The From field of a record cannot hold "#", CR or LF, so a record file made for such a
// path would name another file, and Lorvan would write it back there.
void refuse_unrecordable_paths(const conversion_options& options) {
  if (!options.wants("relation-records")) return;
  for (const std::string& path : options.files) {
    if (path.find_first_of("#\r\n") != std::string::npos) {
      throw run_failure(path +
                        ": this path holds '#', a carriage return or a line feed, which "
                        "a relation record file cannot record; rename the file or folder and "
                        "convert it again");
    }
  }
}

std::string file_name_of(const std::string& path) {
  return std::filesystem::path(path).filename().string();
}

// The path without "." or ".." parts and without doubled separators, so that one text is
// named one way in the log, in the outputs' names and in the From of its records (Lorvan
// tells texts apart by it). Links are not followed: the path stays the one the user gave.
// Only where a ".." comes after a link, so that the shorter form would name another file,
// is the folder taken as the system finds it.
std::string normal_path(const std::string& path) {
  namespace fs = std::filesystem;
  const fs::path given(path);
  const fs::path normal = given.lexically_normal();
  if (std::find(given.begin(), given.end(), fs::path("..")) == given.end()) return normal.string();
  std::error_code error;
  if (!fs::exists(given, error) || fs::equivalent(given, normal, error)) return normal.string();
  const fs::path folder = fs::canonical(given.parent_path(), error);
  return error ? normal.string() : (folder / given.filename()).string();
}

}  // namespace

run_outcome run_conversion(tessmark_state& state, conversion_log& log,
                           const conversion_options& options) {
  run_ui& ui = log.ui();
  log.clear();
  std::vector<const output_format*> chosen;
  bool read = false;
  bool tree = false;
  for (const output_format& output : outputs()) {
    if (!options.wants(output.option)) continue;
    chosen.push_back(&output);
    read = read || output.reads_files();
    tree = tree || output.input == output_input::tree;
  }
  if (chosen.empty()) {
    ui.show_message("You must select at least one action to perform!");
    return run_outcome::no_action;
  }
  if (options.files.empty()) {
    ui.show_message("You must select at least one SGML file!");
    return run_outcome::no_files;
  }
  const source_format* source = find_source(options.source);
  if (source == nullptr) throw run_failure("unknown source '" + options.source + "'");
  refuse_unrecordable_paths(options);
  if (std::string problem =
          output_over_input(conversion_inputs(options), conversion_outputs(options));
      !problem.empty())
    throw run_failure(problem);
  if (options.wants("disrpt")) refuse_disrpt_over_inputs(options);
  {
    busy_state busy(ui);
    run_plan plan{options, *source, chosen, read, tree, {}};
    for (const std::string& given : options.files) plan.paths.push_back(normal_path(given));
    state.dis_relations.clear();
    state.shapes.clear();
    state.disrpt_shares.clear();
    state.warnings_enabled = options.warnings;
    // Each run sweeps anew the folders it writes into for a crashed writer's leftovers.
    atomic_file::sweep_again();
    {
      // The files are converted ahead, on several threads, and committed here one by one in
      // their order: the caption, the log and the messages go through them as one thread would,
      // and a file's outputs are put in place only once every earlier file's are. A file that
      // ends the run ends it after its own commit; the files after it commit nothing.
      output_flushers flushers;
      file_workers workers(plan.paths.size(), jobs_of(options), files_waited_for(plan),
                           [&plan, &flushers](std::size_t k, tessmark_state& file_state) {
                             return convert_file(plan, plan.paths[k], file_state, flushers);
                           });
      for (std::size_t k = 0; k < plan.paths.size(); ++k) {
        const std::string& path = plan.paths[k];
        ui.set_caption("Processing file " + file_name_of(path));
        log.log_line("[" + path + "]");
        log.set_current_file(path);
        converted_file file = workers.take(k);
        add_tree_shapes(state.shapes, file.shapes);
        add_dis_relations(state.dis_relations, file.dis_relations);
        for (auto& share : file.disrpt_shares) state.disrpt_shares.push_back(std::move(share));
        if (file.commit) write_step(path, [&] { file.commit->commit(log); });
        if (file.error) std::rethrow_exception(file.error);
        workers.committed(k);
      }
    }
    const std::filesystem::path& directory = options.run_directory;
    for (const output_format* output : chosen) {
      if (output->per_run == nullptr) continue;
      write_step((directory / output->run_file).string(), [&] { output->per_run(state, options); });
    }
    log.set_current_file({});
    write_run_log(log.lines(), directory);
  }
  ui.show_message("Done!");
  return log.file_errors() > 0 ? run_outcome::done_with_errors : run_outcome::done;
}

}  // namespace tessmark
