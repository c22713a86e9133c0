// The tessmark command line: fills the conversion options from the arguments and runs one
// conversion, with the log on the output stream and message boxes as lines on the error
// stream; or checks or scores the files instead.
#include "converter/cli/command_line.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "common/version.h"
#include "converter/check/annotation_check.h"
#include "converter/cli/help.h"
#include "converter/evaluate/evaluation.h"
#include "converter/evaluate/relation_classes.h"
#include "converter/evaluate/score_files.h"
#include "converter/formats.h"
#include "converter/kept_inputs.h"
#include "converter/model.h"
#include "converter/run.h"
#include "converter/writers/output_file.h"

namespace tessmark {

namespace {

namespace fs = std::filesystem;

// The values are ranked as well as named: with_output_written picks the larger of two, so success
// must stay below every failure.
constexpr int exit_done = 0;
constexpr int exit_run_failed = 1;
constexpr int exit_usage = 2;
constexpr int exit_fatal = 3;

// `quiet` silences only the log lines on the output stream; messages, summaries and file errors
// reach the error stream regardless. Both streams are held by reference and must outlive the
// object.
class console_ui : public run_ui {
 public:
  console_ui(bool quiet, std::ostream& out, std::ostream& err)
      : quiet_(quiet), out_(out), err_(err) {}
  void show_message(const std::string& text) override { err_ << text << std::endl; }
  void set_caption(const std::string&) override {}
  void set_busy(bool) override {}
  void log_cleared() override {}
  void log_added(const std::string& line) override {
    if (!quiet_) out_ << line << std::endl;
  }
  // The log and a window's message box keep the message as it is; here it also says where.
  void show_fatal_message(const std::string& where, const std::string& text) override {
    err_ << where << text << std::endl;
  }
  void show_summary(const std::string& line) override { err_ << line << std::endl; }
  void show_file_error(const std::string& line) override { err_ << line << std::endl; }

 private:
  bool quiet_;
  std::ostream& out_;
  std::ostream& err_;
};

// `path` made absolute against `base` by joining, without touching the file system, so
// links stay as the user named them; "." parts are dropped.
std::string absolute_from(const fs::path& base, const std::string& path) {
  // An absolute path ignores `base`, while an empty one comes out as `base` itself, so callers for
  // whom empty means "not given" must test that first.
  fs::path joined = fs::path(path).is_absolute() ? fs::path(path) : base / path;
  fs::path result;
  for (const fs::path& part : joined) {
    // From /home/u, "./x/" becomes /home/u/x: the dot goes, and so does the empty part a trailing
    // slash leaves. A ".." part stays, as folding it could lead elsewhere when the directory
    // before it is a link.
    if (part == "." || part.empty()) continue;
    result /= part;
  }
  return result.string();
}

// Diagnostics of every file on `out`, then the summary line. Files are named as given.
int check_files(const std::vector<std::string>& files, const conversion_options& options,
                bool werror, std::ostream& out) {
  // One state serves all the files in turn; check_annotation resets it before each.
  auto state = std::make_unique<tessmark_state>();
  int errors = 0, warnings = 0;
  bool failed = false;
  for (const std::string& file : files) {
    for (const auto& d : check_annotation(*state, file, options)) {
      out << format_diagnostic(file, d) << '\n';
      const bool is_error = d.severity == diagnostic::level::error;
      (is_error ? errors : warnings) += 1;
      // Under `werror` a single warning is enough to fail the command, though it is still counted
      // and printed as a warning. Once set, `failed` stays set.
      failed = failed || is_error || werror;
    }
  }
  out << format_check_summary(static_cast<int>(files.size()), errors, warnings) << std::endl;
  return failed ? exit_run_failed : exit_done;
}

// Scores the gold FILEs against their predictions; the figures on `out`, pairs left out on
// `err`, the tables and the page into their files.
int evaluate_files(const std::vector<std::string>& gold_files, const conversion_options& options,
                   const std::string& predictions, const evaluate::score_files& files,
                   const std::string& classes_file, std::ostream& out, std::ostream& err) {
  // Whatever the reading, scoring or writing throws as a standard exception ends as one line on
  // `err` and a failed run.
  try {
    const evaluate::relation_classes classes = classes_file.empty()
                                                   ? evaluate::relation_classes{}
                                                   : evaluate::read_relation_classes(classes_file);
    const evaluate::evaluation result = evaluate::evaluate_files(
        gold_files, predictions, options, classes, evaluate::wants_pictures(files));
    for (const std::string& line : result.left_out) err << line << '\n';
    // Flushed before the score files are written, so the figures are already out if writing one of
    // those files throws.
    out << evaluate::format_summary(result.scored.size(), result.left_out.size(), result.total)
        << std::flush;
    evaluate::write_score_files(files, result);
    // Pairs left out do not keep the others from being scored and written, but they do turn the
    // exit status into a failure.
    return result.left_out.empty() ? exit_done : exit_run_failed;
  } catch (const std::exception& error) {
    err << "tessmark: " << error.what() << std::endl;
    return exit_run_failed;
  }
}

// A result no one can read is no success: standard output that cannot be written (a full disk,
// /dev/full) fails the command, once whatever it writes elsewhere is written.
int with_output_written(int status, std::ostream& out, std::ostream& err) {
  // The flush comes before the test because a buffered write may fail only when the buffer is
  // passed on.
  out.flush();
  if (out) return status;
  err << "tessmark: the standard output could not be written" << std::endl;
  // Raises success to failure and leaves a higher status as it is.
  return std::max(status, exit_run_failed);
}

// More threads than this would only wait for the disk.
constexpr unsigned max_jobs = 256;

bool parse_jobs(const std::string& text, unsigned& jobs) {
  unsigned value = 0;
  const char* end = text.data() + text.size();
  // from_chars takes no leading blank or sign and reports overflow as an error. Comparing `stop`
  // with `end` refuses trailing text, so "8x" fails although 8 was read; on failure `jobs` keeps
  // its value.
  auto [stop, error] = std::from_chars(text.data(), end, value);
  if (error != std::errc() || stop != end || value < 1 || value > max_jobs) return false;
  jobs = value;
  return true;
}

// Serves only the case where the current directory is gone and the arguments are not parsed. After
// "--" a "--help" is a file name, so the search ends there.
bool asks_for_help(const std::vector<std::string>& arguments) {
  for (const std::string& argument : arguments) {
    if (argument == "--") return false;
    if (argument == "--help") return true;
  }
  return false;
}

// The sub-options the options hold, with their outputs, in table order.
std::vector<sub_option_row> given_sub_options(const conversion_options& options) {
  // The rows point into the table that outputs() gives and copy nothing, so they hold only as long
  // as that table does. What was given is asked of the options, not remembered from the arguments.
  std::vector<sub_option_row> given;
  for (const output_format& output : outputs()) {
    for (const sub_option& sub : output.sub_options) {
      if (sub.given(options)) given.push_back({&output, &sub});
    }
  }
  return given;
}

std::string needs_output(const sub_option_row& row) {
  return "--" + row.sub->option + " needs --" + row.output->option;
}

// "--signals needs --source rs3" for a sub-option that the chosen source does not allow.
std::string source_problem(const conversion_options& options) {
  for (const sub_option_row& row : given_sub_options(options)) {
    if (row.sub->allows(options.source)) continue;
    // Only the first sub-option that does not fit is told, with its sources joined: two of them
    // read "rs3 or dis". An empty result means there is no conflict.
    std::string names;
    for (const std::string& source : row.sub->sources) {
      names += (names.empty() ? "" : " or ") + source;
    }
    return "--" + row.sub->option + " needs --source " + names;
  }
  return {};
}

}  // namespace

// Works in three stages: it parses every argument, then refuses combinations that do not go
// together, then evaluates, checks or converts. The combinations wait until after the loop so that
// options may come in any order.
int run_command_line(const std::vector<std::string>& arguments, std::ostream& out,
                     std::ostream& err) {
  // Tells the problem and hands back the usage status, so that `return usage_error(...)` does both
  // in one step.
  auto usage_error = [&err](const std::string& message) {
    err << "tessmark: " << message << "\nTry 'tessmark --help' for more information." << std::endl;
    return exit_usage;
  };
  conversion_options options;
  std::error_code cwd_error;
  const fs::path start = fs::current_path(cwd_error);
  if (cwd_error) {
    // The help needs no current directory, which may have been deleted under the shell.
    if (asks_for_help(arguments)) {
      out << help_text();
      return exit_done;
    }
    err << "tessmark: cannot find the current directory (" << cwd_error.message()
        << "); change to an existing directory and run again" << std::endl;
    return exit_run_failed;
  }
  // The default list is sought where the command was started; a later -C changes only the run
  // directory.
  options.multinuc_list_path = (start / "multinuclear_relations_vindel.txt").string();
  options.run_directory = start;
  bool quiet = false;
  bool fsync = false;
  bool check = false, werror = false;
  bool evaluate = false;
  std::string predictions, classes_file;
  evaluate::score_files score_files;
  // The same arguments twice: `files` made absolute, for converting and for comparing paths, and
  // `named_files` as typed, for checking and scoring, where messages should show the user's own
  // names.
  std::vector<std::string> files, named_files;

  bool options_done = false;
  const std::size_t count = arguments.size();
  for (std::size_t i = 0; i < count; ++i) {
    // A copy, because "--name=value" is cut down to "--name" below.
    std::string arg = arguments[i];
    // Everything after "--" is a file, and so are an empty argument and a lone "-".
    if (options_done || arg.empty() || arg[0] != '-' || arg == "-") {
      files.push_back(absolute_from(start, arg));
      named_files.push_back(arg);
      continue;
    }
    // Options that take a value accept "--name value" and "--name=value".
    std::string value;
    bool has_inline_value = false;
    if (arg.rfind("--", 0) == 0) {
      // The first "=" divides, so "--name=a=b" has the value "a=b". Arguments with a single dash
      // are not divided.
      std::size_t eq = arg.find('=');
      if (eq != std::string::npos) {
        value = arg.substr(eq + 1);
        arg = arg.substr(0, eq);
        has_inline_value = true;
      }
    }
    // May move `i` on, so that the value is not read again as an argument of its own. The next
    // argument is taken even if it begins with a dash. An inline value counts even when empty:
    // "--name=" does not reach for the next argument.
    auto take_value = [&](std::string& taken) -> bool {
      if (has_inline_value) {
        taken = value;
        return true;
      }
      if (i + 1 >= count) return false;
      taken = arguments[++i];
      return true;
    };
    // Looked up after the "=" was cut off, since the table knows bare names. Two branches use the
    // result: the first for sub-options with an argument, a later one for those without.
    const sub_option_row sub =
        arg.rfind("--", 0) == 0 ? find_sub_option(arg.substr(2)) : sub_option_row{};
    if (arg == "--") {
      options_done = true;
    } else if (arg == "--help") {
      // Help and version end the command on the spot: a mistake in an earlier argument is still
      // told, one in a later argument is not looked at.
      out << help_text();
      return exit_done;
    } else if (arg == "--version") {
      out << "tessmark " << common::program_version << "\n";
      return exit_done;
    } else if (arg == "--source") {
      // The names are gathered before the value is taken because both error messages list them.
      std::string source;
      std::string names;
      for (const source_format& row : sources()) {
        names += (names.empty() ? "" : ", ") + row.name;
      }
      if (!take_value(source)) return usage_error("--source needs a value: " + names);
      if (find_source(source) == nullptr) {
        return usage_error("unknown source '" + source + "' (use " + names + ")");
      }
      options.source = source;
    } else if (arg == "--multinuc-list") {
      if (!take_value(options.multinuc_list_path)) {
        return usage_error("--multinuc-list needs a file path");
      }
    } else if (sub.sub != nullptr && !sub.sub->argument.empty()) {
      std::string argument;
      if (!take_value(argument)) return usage_error(arg + " needs " + sub.sub->argument_wanted);
      // take() answers with the text of a problem, and an empty text means that the argument was
      // accepted.
      if (std::string problem = sub.sub->take(options, argument); !problem.empty()) {
        return usage_error(problem);
      }
    } else if (const output_format* output =
                   arg.rfind("--", 0) == 0 ? find_output(arg.substr(2)) : nullptr;
               output != nullptr && !output->argument.empty()) {
      std::string argument;
      if (!take_value(argument)) return usage_error(arg + " needs " + output->argument_wanted);
      if (std::string problem = output->take(options, argument); !problem.empty()) {
        return usage_error(problem);
      }
      options.outputs.insert(output->option);
    } else if (arg == "--evaluate") {
      if (!take_value(predictions))
        return usage_error("--evaluate needs the folder of predictions");
      evaluate = true;
      std::error_code error;
      // The folder is tested against the start directory, but `predictions` keeps the form the
      // user typed.
      if (!fs::is_directory(absolute_from(start, predictions), error)) {
        return usage_error("--evaluate: '" + predictions + "' is not a directory");
      }
    } else if (const evaluate::score_file_row* row =
                   arg.rfind("--", 0) == 0 ? evaluate::find_score_file(arg.substr(2)) : nullptr) {
      // The row holds a pointer to a member, so this one branch fills whichever path of
      // score_files the option stands for.
      std::string& path = score_files.*row->path;
      if (!take_value(path)) return usage_error(arg + " needs a file path");
      path = absolute_from(start, path);
    } else if (arg == "--relation-classes") {
      if (!take_value(classes_file)) return usage_error("--relation-classes needs a file path");
    } else if (arg.rfind("-j", 0) == 0) {
      // "-j N" or "-jN", as make takes it.
      std::string number = arg.substr(2);
      // "-j8" and "-j 8" both leave "8" here; "-j=8" leaves "=8", which parse_jobs refuses.
      if (number.empty()) {
        if (i + 1 >= count) return usage_error("-j needs a number of files to convert at once");
        number = arguments[++i];
      }
      if (!parse_jobs(number, options.jobs)) {
        return usage_error("-j: '" + number + "' is not a number of files from 1 to " +
                           std::to_string(max_jobs));
      }
    } else if (arg == "-C") {
      if (i + 1 >= count) return usage_error("-C needs a directory");
      // Taken from the start directory each time, so a second -C replaces the first and does not
      // build on it.
      options.run_directory = absolute_from(start, arguments[++i]);
      // Checked now, before any file is converted, rather than when the log is saved.
      std::error_code error;
      if (!fs::is_directory(options.run_directory, error)) {
        return usage_error("-C: '" + options.run_directory.string() + "' is not a directory");
      }
    } else if (has_inline_value) {
      // Has to stay below the branches that take values and above the plain flags: "--quiet=1"
      // ends here instead of being accepted with its value ignored.
      return usage_error("option '" + arg + "' takes no value");
    } else if (sub.sub != nullptr) {
      // Sub-options with an argument were handled further up, so an empty text is all this one
      // needs.
      sub.sub->take(options, "");
    } else if (arg.rfind("--", 0) == 0 && find_output(arg.substr(2)) != nullptr) {
      // Outputs that need an argument have been caught above; only those switched on by name alone
      // get this far.
      options.outputs.insert(arg.substr(2));
    } else if (arg == "--warnings") {
      options.warnings = true;
    } else if (arg == "--check") {
      check = true;
    } else if (arg == "--werror") {
      werror = true;
    } else if (arg == "--discard-annotations") {
      options.discard_annotations = true;
    } else if (arg == "--quiet") {
      quiet = true;
    } else if (arg == "--fsync") {
      fsync = true;
    } else {
      return usage_error("unknown option '" + arg + "'");
    }
  }
  options.files = files;
  flush_every_output(fsync);
  const std::vector<sub_option_row> given = given_sub_options(options);
  if (werror && !check) return usage_error("--werror goes with --check");
  for (const evaluate::score_file_row& row : evaluate::score_file_rows()) {
    // An empty path means that the option was not given.
    if (!evaluate && !(score_files.*row.path).empty()) {
      return usage_error("--" + row.option + " goes with --evaluate");
    }
  }
  // The class file serves two modes, so either of them makes the option valid.
  if (!evaluate && !classes_file.empty() && !options.wants("disrpt")) {
    return usage_error("--relation-classes goes with --evaluate or --disrpt");
  }
  if (evaluate) {
    if (check || !options.outputs.empty() || !given.empty()) {
      return usage_error("--evaluate writes no outputs; give it without --check and the actions");
    }
    if (named_files.empty()) return usage_error("--evaluate needs at least one gold FILE");
    {
      // Collects what the evaluation reads, so that no score file can be written over it. Each
      // gold file brings a prediction of the same file name: gold/a.rs3 with the folder `out` adds
      // out/a.rs3 under the start directory.
      std::vector<std::string> inputs = files;
      for (const std::string& gold : files)
        inputs.push_back((fs::path(absolute_from(start, predictions)) / fs::path(gold).filename())
                             .string());
      if (!classes_file.empty()) inputs.push_back(absolute_from(start, classes_file));
      inputs.push_back(absolute_from(start, options.multinuc_list_path));
      std::vector<run_output> outputs;
      for (const auto& row : evaluate::score_file_rows())
        if (!(score_files.*row.path).empty())
          outputs.push_back({"--" + row.option, score_files.*row.path});
      std::string problem = output_over_input(inputs, outputs);
      // A forgotten OUT ("--per-document gold/*.rs4") takes the first gold file for the
      // table's name, so that file is no longer among the inputs: an existing file of a gold
      // file's type is refused all the same.
      for (const run_output& output : outputs) {
        std::error_code error;
        // A path where no file exists yet has nothing to lose, and a problem found earlier is
        // kept. With gold a.rs4, an existing b.rs4 is refused while an existing b.tsv passes.
        if (!problem.empty() || !fs::is_regular_file(output.path, error)) continue;
        for (const std::string& gold : files)
          if (fs::path(gold).extension() == fs::path(output.path).extension())
            problem = output.label + " '" + output.path +
                      "' is an annotation like the gold files; a score table never replaces it";
      }
      if (!problem.empty()) return usage_error(problem);
    }
    return with_output_written(
        evaluate_files(named_files, options, predictions, score_files, classes_file, out, err),
        out, err);
  }
  // Stands before the two modes left, as both the check and the conversion depend on the source
  // allowing the sub-options.
  if (std::string problem = source_problem(options); !problem.empty()) {
    return usage_error(problem);
  }
  if (check) {
    if (!options.outputs.empty()) {
      return usage_error("--check writes no outputs; give it without the other actions");
    }
    for (const sub_option_row& row : given) {
      // Some sub-options mean something to the check itself and are let through without their
      // output; the others are answered with the output they belong to.
      if (!row.sub->with_check) return usage_error(needs_output(row));
    }
    if (named_files.empty()) return usage_error("--check needs at least one FILE");
    return with_output_written(check_files(named_files, options, werror, out), out, err);
  }
  for (const sub_option_row& row : given) {
    if (!options.wants(row.output->option)) return usage_error(needs_output(row));
  }
  if (options.wants("disrpt")) {
    // Tested before the path is made absolute: an empty one would turn into the start directory
    // and pass the directory test below.
    if (options.conllu_directory.empty()) return usage_error("--disrpt needs --conllu DIR");
    options.conllu_directory = absolute_from(start, options.conllu_directory);
    std::error_code error;
    if (!fs::is_directory(options.conllu_directory, error)) {
      return usage_error("--conllu: '" + options.conllu_directory + "' is not a directory");
    }
  }
  // Set before the test that follows, which works out the inputs from the options.
  options.relation_classes_path = classes_file;
  // Refuses a run that would write an output over one of its own inputs, before anything is
  // converted.
  if (std::string problem = output_over_input(conversion_inputs(options), conversion_outputs(options));
      !problem.empty()) {
    return usage_error(problem);
  }
  if (!classes_file.empty()) {
    // Read once for the whole run; a line of another form ends it before any file is read.
    try {
      // Shared and const, so copies of the options all point to one table that none of them can
      // change.
      options.relation_classes = std::make_shared<const evaluate::relation_classes>(
          evaluate::read_relation_classes(classes_file));
    } catch (const std::exception& error) {
      err << "tessmark: " << error.what() << std::endl;
      return exit_run_failed;
    }
  }

  // Declared before the log that refers to it, so it is also destroyed after it.
  console_ui ui(quiet, out, err);
  conversion_log log(ui);
  auto state = std::make_unique<tessmark_state>();
  try {
    switch (run_conversion(*state, log, options)) {
      case run_outcome::done:
        // The only outcome that counts as success, hence the only one that a failed write to the
        // standard output could turn into a failure.
        return with_output_written(exit_done, out, err);
      case run_outcome::done_with_errors:
        return exit_run_failed;
      case run_outcome::no_action:
      case run_outcome::no_files:
        return exit_usage;
    }
  } catch (const fatal_stop&) {
    return exit_fatal;  // the message is already on the error stream
  } catch (const std::exception& error) {
    // Handlers are tried in order, so a fatal stop keeps its own status above, and other standard
    // exceptions come here.
    err << "tessmark: " << error.what() << std::endl;
    return exit_run_failed;
  }
  // Reached only if the outcome is none of the four the switch names.
  return exit_run_failed;
}

}  // namespace tessmark
