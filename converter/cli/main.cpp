// The tessmark command line: fills the conversion options from the arguments and runs one
// conversion, with the log on stdout and message boxes as lines on stderr.
#include <charconv>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "converter/check/annotation_check.h"
#include "converter/evaluate/evaluation.h"
#include "converter/evaluate/relation_classes.h"
#include "converter/formats.h"
#include "converter/model.h"
#include "converter/readers/rs3_signals.h"
#include "converter/run.h"
#include "converter/writers/output_file.h"

namespace {

namespace fs = std::filesystem;

// These numbers are also spelled out in the exit status section of help_text, so the two must
// change together.
constexpr int exit_done = 0;
constexpr int exit_run_failed = 1;
constexpr int exit_usage = 2;
constexpr int exit_fatal = 3;

// Two columns: the option, then its text from column 28, continuation lines indented alike.
void add_help_row(std::string& out, const std::string& option, const std::string& text) {
  std::string line = "  " + option;
  // Below 27 characters the option is padded, so "  --quiet" (9 characters) gets 18 spaces. From
  // 27 on, the text moves to the next line instead of running into the option.
  line += line.size() < 27 ? std::string(27 - line.size(), ' ')
                           : std::string("\n") + std::string(27, ' ');
  std::size_t start = 0;
  // Leaves through the break after the last line, so a text without a line feed makes exactly one
  // row.
  while (true) {
    std::size_t end = text.find('\n', start);
    out += line + text.substr(start, end == std::string::npos ? end : end - start) + "\n";
    if (end == std::string::npos) break;
    start = end + 1;
    line = std::string(27, ' ');
  }
}

// Assembles the text in printing order. Rows for sources and outputs come from the tables in
// tessmark, the others are literals that must follow the option loop in main.
std::string help_text() {
  std::string source_names;
  for (const tessmark::source_format& source : tessmark::sources()) {
    source_names += (source_names.empty() ? "" : "|") + source.name;
  }
  std::string out =
      "Usage: tessmark [OPTION]... FILE...\n"
      "Converts RST annotations into a binary RST tree and writes the chosen outputs next to\n"
      "each FILE, or collects the relation names of .dis files.\n"
      "\n"
      "Source:\n";
  // The first row of the sources table is presented as the default, so reordering that table
  // changes this sentence.
  add_help_row(out, "--source " + source_names,
               "which tool wrote the FILEs (default: " + tessmark::sources().front().name + ")");
  for (const tessmark::source_format& source : tessmark::sources()) {
    add_help_row(out, "    " + source.name, source.help);
  }
  add_help_row(out, "--multinuc-list PATH",
               "multinuclear relation list for SGML files, one name per line\n"
               "(default: multinuclear_relations_vindel.txt in the current\n"
               "directory)");
  out += "Actions (at least one):\n";
  for (const tessmark::output_format& output : tessmark::outputs()) {
    add_help_row(out, "--" + output.option, output.help);
    // The two sub-options hang on the names of their outputs. If an output were renamed in the
    // table, its sub-option row would drop out of the help, so these strings must follow the
    // table.
    if (output.option == "logical-structure") {
      add_help_row(out, "--spans-in-structure",
                   "put the segment texts into FILE_RSTrees.txt instead");
    }
    if (output.option == "relation-records") {
      add_help_row(out, "--signals TYPES",
                   "with --source rs3: fill the markers of the relation records\n"
                   "from the file's signals of these types, a comma list such as\n"
                   "dm or dm,orphan; where a side of a record holds a marker or\n"
                   "position carried over from FILE.lorvan, that side is kept");
    }
  }
  add_help_row(out, "--check",
               "read and repair each FILE as a conversion would, write nothing,\n"
               "and print what is wrong and what the converter does about it:\n"
               "  t01.rs3:57: warning: segment 12 has no parent and nothing\n"
               "    attached to it; it is left out of the tree\n"
               "then a summary line: \"213 files, 3 errors, 45 warnings\".\n"
               "With --signals TYPES, also every signal of those types that a\n"
               "conversion with --signals would stop at or leave out.\n"
               "Exit status 0 when no file has an error, else 1; not with the\n"
               "actions above");
  add_help_row(out, "--werror", "with --check: warnings count as errors");
  add_help_row(out, "--evaluate PRED_DIR",
               "score each FILE (gold) against the file of the same name in\n"
               "PRED_DIR, both read with --source, on the binary tree of\n"
               "--dis-binary: RST-Parseval and original Parseval, F1 of span,\n"
               "nuclearity, relation and both, micro-averaged, on stdout.\n"
               "Pairs that cannot be scored are listed on stderr and left out\n"
               "(exit status 1); not with the actions above");
  add_help_row(out, "--per-document OUT",
               "with --evaluate: write the counts of each FILE and their sums\n"
               "into OUT, a tab-separated table");
  add_help_row(out, "--relation-classes MAP",
               "with --evaluate: map relation names before comparing, one\n"
               "\"name<TAB>class\" a line (names not listed stay as they are)");
  out += "Other:\n";
  add_help_row(out, "--warnings", "log the normaliser's warnings");
  add_help_row(out, "--discard-annotations",
               "replace an existing FILE.lorvan without carrying over the\n"
               "markers, positions and comments that annotators wrote into it");
  add_help_row(out, "-C DIR",
               "write RST_log.txt and the run-wide files (statistics.pl,\n"
               "dis_relations.txt) into DIR, an existing folder (default: the\n"
               "current directory); FILEs stay relative to the current directory");
  add_help_row(out, "-j N",
               "convert N FILEs at once (default: one per core); whatever N\n"
               "is, the outputs, the log and the messages are those of one\n"
               "FILE after the other");
  add_help_row(out, "--quiet", "do not print the conversion log");
  add_help_row(out, "--help", "show this text");
  // Starts with a line feed to leave a blank line after the rows, and is printed exactly as
  // wrapped here.
  out += R"(
The conversion log is printed on stdout as it grows and saved as RST_log.txt (CR LF line
ends) when the run completes. Messages ("Done!", errors) are printed on stderr; a fatal
annotation error is printed there after the file and line it was found at.

Every output replaces its old file only once it is complete. FILEs are named by their
absolute path without "." or ".." parts. With --relation-records, an existing FILE.lorvan
passes the annotations of its records to the new records of the same relation over the
same segments, in file order. Old records that match none, lines that do not hold 18
fields, and records whose Relation, Extended, Embedded, Volitional or Order differ from the
new ones are logged, and the old file is then kept as FILE.annotations-N.bak (a hard link;
".lorvan" in its name is written "_lorvan"). A summary is printed on stderr. FILE.lorvan is
left as it is, and the other files are still converted, when the conversion gives no
records while it holds some, when it is a link to a file whose name does not hold
".lorvan" or to nothing, no regular file or unreadable, or when it is written by someone
else each time it is about to be replaced. An existing FILE.lorvan that is no relation
record file is left alone and ends the run. A FILE whose path holds '#', a carriage return
or a line feed is refused with --relation-records, since a relation record cannot name it.

Exit status:
  0  the run completed ("Done!")
  1  the run stopped: a file that cannot be read or written or is no regular file, a NUL
     byte, an invalid or out-of-range id, an unknown element, a .dis file that is not a
     well-formed tree (the message names file and line); RST_log.txt is not saved. Also
     after "Done!" when some FILE.lorvan was left as it is, or when some FILE got none of
     --dis, --dis-binary and --rsd because it is not one tree (several roots, a cycle, a
     parent that names no node: the message names file and reason; the other files and
     outputs are written and RST_log.txt is saved)
  2  usage error, no action chosen, or no FILE given
  3  a fatal annotation error (e.g. "Error: < is missing!"); the log shows it after a tab,
     nothing more is written and RST_log.txt is not saved
)";
  return out;
}

// Receives what a conversion reports and sorts it by stream: log lines go to stdout, while
// messages, summaries and errors go to stderr, so redirecting stdout captures the log alone.
class console_ui : public tessmark::run_ui {
 public:
  explicit console_ui(bool quiet) : quiet_(quiet) {}
  void show_message(const std::string& text) override { std::cerr << text << std::endl; }
  // A console has no caption, busy state or log window, so these three do nothing; lines already
  // printed stay when the log is cleared.
  void set_caption(const std::string&) override {}
  void set_busy(bool) override {}
  void log_cleared() override {}
  void log_added(const std::string& line) override {
    // --quiet silences the log lines alone; the other methods don't look at it. The flush after
    // each line lets the log be followed while the run goes on.
    if (!quiet_) std::cout << line << std::endl;
  }
  // The log and a window's message box keep the message as it is; here it also says where.
  void show_fatal_message(const std::string& where, const std::string& text) override {
    // The two parts are joined without a separator, so `where` has to bring its own punctuation
    // and spacing.
    std::cerr << where << text << std::endl;
  }
  void show_summary(const std::string& line) override { std::cerr << line << std::endl; }
  void show_file_error(const std::string& line) override { std::cerr << line << std::endl; }

 private:
  bool quiet_;
};

// `path` made absolute against `base` by joining, without touching the file system, so
// links stay as the user named them; "." parts are dropped.
std::string absolute_from(const fs::path& base, const std::string& path) {
  // `base` must be absolute for the result to be so; main passes the current directory.
  fs::path joined = fs::path(path).is_absolute() ? fs::path(path) : base / path;
  fs::path result;
  for (const fs::path& part : joined) {
    // Iterating over a path gives an empty last part after a trailing slash, so this test drops
    // that slash too. With base "/work", "./a/./t.rs3" becomes "/work/a/t.rs3", "a/" becomes
    // "/work/a", and an empty path gives "/work".
    if (part == "." || part.empty()) continue;
    result /= part;
  }
  return result.string();
}

// Diagnostics of every file on stdout, then the summary line. Files are named as given.
int check_files(const std::vector<std::string>& files, const tessmark::conversion_options& options,
                bool werror) {
  // One state object is handed to the check of each file in turn.
  auto state = std::make_unique<tessmark::tessmark_state>();
  int errors = 0, warnings = 0;
  bool failed = false;
  for (const std::string& file : files) {
    for (const auto& d : tessmark::check_annotation(*state, file, options)) {
      std::cout << tessmark::format_diagnostic(file, d) << '\n';
      // Whatever isn't an error counts as a warning. The conditional picks the counter itself, so
      // the increment changes one of the two variables.
      const bool is_error = d.severity == tessmark::diagnostic::level::error;
      (is_error ? errors : warnings) += 1;
      // Once set, this stays set. With `werror` a single diagnostic of either level is enough: two
      // warnings and no error return 0 without it and 1 with it. The counters are untouched by
      // `werror`, so the summary still lists them as warnings.
      failed = failed || is_error || werror;
    }
  }
  // The first figure counts the files given, including those without a diagnostic.
  std::cout << tessmark::format_check_summary(static_cast<int>(files.size()), errors, warnings)
            << std::endl;
  return failed ? exit_run_failed : exit_done;
}

// Scores the gold FILEs against their predictions; the figures on stdout, pairs left out on
// stderr.
int evaluate_files(const std::vector<std::string>& gold_files,
                   const tessmark::conversion_options& options, const std::string& predictions,
                   const std::string& per_document, const std::string& classes_file) {
  namespace evaluate = tessmark::evaluate;
  // Covers reading the class map, scoring and writing the table, so an exception from any of these
  // becomes a message and status 1.
  try {
    // An empty name means that --relation-classes wasn't given; a default-constructed map is used
    // then.
    const evaluate::relation_classes classes = classes_file.empty()
                                                   ? evaluate::relation_classes{}
                                                   : evaluate::read_relation_classes(classes_file);
    const evaluate::evaluation result =
        evaluate::evaluate_files(gold_files, predictions, options, classes);
    for (const std::string& line : result.left_out) std::cerr << line << '\n';
    // Printed and flushed before the table is written, so the scores are already out if writing it
    // throws.
    std::cout << evaluate::format_summary(result.scored.size(), result.left_out.size(),
                                          result.total)
              << std::flush;
    if (!per_document.empty()) {
      tessmark::write_whole_file(per_document, evaluate::format_per_document(result.scored));
    }
    // Left-out pairs make the status 1 even though the scores of the others were printed, so a
    // script can notice an incomplete evaluation.
    return result.left_out.empty() ? exit_done : exit_run_failed;
  } catch (const std::exception& error) {
    std::cerr << "tessmark: " << error.what() << std::endl;
    return exit_run_failed;
  }
}

// Returns the status so that main can report and leave in one statement. The calls in main all
// come before the evaluation, the check or the conversion starts, so a usage error leaves no
// output half done.
int usage_error(const std::string& message) {
  std::cerr << "tessmark: " << message << "\nTry 'tessmark --help' for more information."
            << std::endl;
  return exit_usage;
}

// More threads than this would only wait for the disk.
constexpr unsigned max_jobs = 256;

// Returns false and leaves `jobs` as it was unless the whole text is a number from 1 to max_jobs.
bool parse_jobs(const std::string& text, unsigned& jobs) {
  unsigned value = 0;
  const char* end = text.data() + text.size();
  auto [stop, error] = std::from_chars(text.data(), end, value);
  // from_chars skips no blanks and takes no sign for an unsigned value, so "" and "-2" fail with
  // an error, as does a number too large for the type. Comparing `stop` with `end` refuses "4x",
  // where the parse ends after the 4. The range refuses "0" and "257".
  if (error != std::errc() || stop != end || value < 1 || value > max_jobs) return false;
  jobs = value;
  return true;
}

// A plain scan for the case where main can't start its normal option loop. It stops at "--", since
// what follows are FILEs, even one named --help.
bool asks_for_help(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--") == 0) return false;
    if (std::strcmp(argv[i], "--help") == 0) return true;
  }
  return false;
}

}  // namespace

// Works in three steps: the loop turns the arguments into `options` and a few local flags, then
// combinations are checked, then exactly one of evaluation, check or conversion runs. The modes
// that write no outputs return before the conversion objects are created.
int main(int argc, char** argv) {
  tessmark::conversion_options options;
  std::error_code cwd_error;
  // The error_code overload reports a failure instead of throwing, so it can be answered below
  // with a message. Relative FILEs, -C and the default paths are resolved against this directory.
  const fs::path start = fs::current_path(cwd_error);
  if (cwd_error) {
    // The help needs no current directory, which may have been deleted under the shell.
    if (asks_for_help(argc, argv)) {
      std::cout << help_text();
      return exit_done;
    }
    std::cerr << "tessmark: cannot find the current directory (" << cwd_error.message()
              << "); change to an existing directory and run again" << std::endl;
    return exit_run_failed;
  }
  // Both defaults are set before the loop so that --multinuc-list and -C can overwrite them.
  options.multinuc_list_path = (start / "multinuclear_relations_vindel.txt").string();
  options.run_directory = start;
  bool quiet = false;
  bool check = false, werror = false;
  bool evaluate = false;
  std::string predictions, per_document, classes_file;
  // Filled together, one entry each per FILE: `files` holds absolute paths for the conversion,
  // `named_files` the names as typed, which the check and the evaluation use so that their
  // messages show what the user wrote.
  std::vector<std::string> files, named_files;

  bool options_done = false;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    // A lone "-" and an empty argument count as FILEs. After "--" everything does, so "-- -x.rs3"
    // names a file that begins with a dash.
    if (options_done || arg.empty() || arg[0] != '-' || arg == "-") {
      files.push_back(absolute_from(start, arg));
      named_files.push_back(arg);
      continue;
    }
    // Options that take a value accept "--name value" and "--name=value".
    std::string value;
    bool has_inline_value = false;
    // Only long options are split, and at the first "=", so the value may hold more of them:
    // "--evaluate=a=b" gives the value "a=b".
    if (arg.rfind("--", 0) == 0) {
      std::size_t eq = arg.find('=');
      if (eq != std::string::npos) {
        value = arg.substr(eq + 1);
        arg = arg.substr(0, eq);
        has_inline_value = true;
      }
    }
    // Fetches the value of the current option. Without an inline value it takes the next argument,
    // whatever it looks like, and moves `i` on so that the loop doesn't read it again as an option
    // or FILE. It fails, leaving `out` alone, when the option is the last argument; "--name="
    // succeeds with an empty value.
    auto take_value = [&](std::string& out) -> bool {
      if (has_inline_value) {
        out = value;
        return true;
      }
      if (i + 1 >= argc) return false;
      out = argv[++i];
      return true;
    };
    if (arg == "--") {
      options_done = true;
    } else if (arg == "--help") {
      // Leaves at once: arguments after --help are not looked at, while a mistake before it has
      // already been reported.
      std::cout << help_text();
      return exit_done;
    } else if (arg == "--source") {
      std::string source;
      std::string names;
      // Collected before the value is read because both error messages below list the names.
      for (const tessmark::source_format& row : tessmark::sources()) {
        names += (names.empty() ? "" : ", ") + row.name;
      }
      if (!take_value(source)) return usage_error("--source needs a value: " + names);
      if (tessmark::find_source(source) == nullptr) {
        return usage_error("unknown source '" + source + "' (use " + names + ")");
      }
      options.source = source;
    } else if (arg == "--multinuc-list") {
      // Stored as typed, so a relative path is not joined to `start` as the default was.
      if (!take_value(options.multinuc_list_path)) {
        return usage_error("--multinuc-list needs a file path");
      }
    } else if (arg == "--signals") {
      std::string types;
      if (!take_value(types)) return usage_error("--signals needs a list of signal types");
      options.signal_types = tessmark::split_signal_types(types);
      // An empty list is refused here because the checks after the loop read an empty
      // `signal_types` as "--signals not given".
      if (options.signal_types.empty()) {
        return usage_error("--signals needs at least one signal type, such as dm");
      }
    } else if (arg == "--evaluate") {
      if (!take_value(predictions))
        return usage_error("--evaluate needs the folder of predictions");
      evaluate = true;
      std::error_code error;
      // The absolute form serves this test alone; `predictions` itself is passed on as typed. With
      // the error_code overload a folder that can't be examined counts as no directory.
      if (!fs::is_directory(absolute_from(start, predictions), error)) {
        return usage_error("--evaluate: '" + predictions + "' is not a directory");
      }
    } else if (arg == "--per-document") {
      if (!take_value(per_document)) return usage_error("--per-document needs a file path");
      per_document = absolute_from(start, per_document);
    } else if (arg == "--relation-classes") {
      if (!take_value(classes_file)) return usage_error("--relation-classes needs a file path");
    } else if (arg.rfind("-j", 0) == 0) {
      // "-j N" or "-jN", as make takes it.
      std::string number = arg.substr(2);
      // For "-j8" the number is the rest of the argument; for "-j 8" that rest is empty and the
      // next argument is taken. "-j=8" leaves "=8", which parse_jobs refuses.
      if (number.empty()) {
        if (i + 1 >= argc) return usage_error("-j needs a number of files to convert at once");
        number = argv[++i];
      }
      if (!parse_jobs(number, options.jobs)) {
        return usage_error("-j: '" + number + "' is not a number of files from 1 to " +
                           std::to_string(max_jobs));
      }
    } else if (arg == "-C") {
      if (i + 1 >= argc) return usage_error("-C needs a directory");
      // Joined to the starting directory and stored; the process doesn't change directory, so
      // FILEs after -C still resolve against `start`.
      options.run_directory = absolute_from(start, argv[++i]);
      // Checked now, before any file is converted, rather than when the log is saved.
      std::error_code error;
      if (!fs::is_directory(options.run_directory, error)) {
        return usage_error("-C: '" + options.run_directory.string() + "' is not a directory");
      }
    } else if (has_inline_value) {
      // The position of this branch matters: options that take a value are handled above it, plain
      // flags below it, so "--quiet=1" ends here. A new option with a value has to go above, or
      // its "--name=value" form would be refused.
      return usage_error("option '" + arg + "' takes no value");
    } else if (arg == "--spans-in-structure") {
      options.spans_in_structure = true;
    } else if (arg.rfind("--", 0) == 0 && tessmark::find_output(arg.substr(2)) != nullptr) {
      // Actions are recognised by looking the name up without its dashes, so a new row in the
      // outputs table becomes an option with no change here. A name already tested earlier in this
      // chain would never reach the lookup.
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
    } else {
      return usage_error("unknown option '" + arg + "'");
    }
  }
  options.files = files;
  // Combinations are judged after the loop because options may come in any order: "--werror
  // --check" is as good as the reverse.
  if (werror && !check) return usage_error("--werror goes with --check");
  if (!evaluate && !per_document.empty()) return usage_error("--per-document goes with --evaluate");
  if (!evaluate && !classes_file.empty()) {
    return usage_error("--relation-classes goes with --evaluate");
  }
  // Comes first because an evaluation excludes both the check and the outputs; the signal rules
  // further down then need not consider it.
  if (evaluate) {
    // Outputs, --check and --signals are refused rather than ignored, so nobody expects files from
    // a run that only scores.
    if (check || !options.outputs.empty() || !options.signal_types.empty()) {
      return usage_error("--evaluate writes no outputs; give it without --check and the actions");
    }
    if (named_files.empty()) return usage_error("--evaluate needs at least one gold FILE");
    return evaluate_files(named_files, options, predictions, per_document, classes_file);
  }
  // Holds for the check and the conversion alike, hence its place before the two part.
  if (!options.signal_types.empty() && options.source != "rs3") {
    return usage_error("--signals needs --source rs3");
  }
  if (check) {
    // Checking writes nothing, so a requested output would be silently missing; this turns it into
    // a usage error.
    if (!options.outputs.empty()) {
      return usage_error("--check writes no outputs; give it without the other actions");
    }
    if (named_files.empty()) return usage_error("--check needs at least one FILE");
    return check_files(named_files, options, werror);
  }
  // Stands after the check has returned, because --check accepts --signals without
  // --relation-records. In a conversion the signals fill the markers of those records and would
  // have no use without them.
  if (!options.signal_types.empty() && !options.wants("relation-records")) {
    return usage_error("--signals needs --relation-records");
  }

  // Declared before the log that is built on it, so it is destroyed after it.
  console_ui ui(quiet);
  tessmark::conversion_log log(ui);
  auto state = std::make_unique<tessmark::tessmark_state>();
  try {
    // Translates the outcome into an exit status. The switch has no default, so a compiler can
    // warn when run_outcome gains a value that isn't handled here.
    switch (tessmark::run_conversion(*state, log, options)) {
      case tessmark::run_outcome::done:
        return exit_done;
      case tessmark::run_outcome::done_with_errors:
        return exit_run_failed;
      case tessmark::run_outcome::no_action:
      case tessmark::run_outcome::no_files:
        // A missing action and a missing FILE are found by the run itself, not by the option
        // checks above, but end with the same status as a usage error.
        return exit_usage;
    }
  } catch (const tessmark::fatal_stop&) {
    // Handlers are tried in order, so this one must stay ahead of the std::exception handler to
    // make sure that a fatal annotation error ends with 3 and not 1.
    return exit_fatal;  // the message is already on stderr
  } catch (const std::exception& error) {
    // Other failures that arrive as exceptions are reported here, with the program's name in front
    // as in usage_error.
    std::cerr << "tessmark: " << error.what() << std::endl;
    return exit_run_failed;
  }
  // Reached only if the outcome matches none of the cases above; it then counts as a failed run.
  return exit_run_failed;
}
