// The tessmark command line: fills the conversion options from the arguments and runs one
// conversion, with the log on stdout and message boxes as lines on stderr.
#include <cstring>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "converter/model.h"
#include "converter/readers/rs3_signals.h"
#include "converter/run.h"

namespace {

namespace fs = std::filesystem;

constexpr int exit_done = 0;
constexpr int exit_run_failed = 1;
constexpr int exit_usage = 2;
constexpr int exit_fatal = 3;

constexpr const char* help_text =
    R"(Usage: tessmark [OPTION]... FILE...
Converts RST annotations (SGML of the RST Annotation Tool, RS3 of RSTTool) into a binary
RST tree and writes the chosen outputs next to each FILE, or collects the relation names
of .dis files.

Source:
  --source sgml|rs3        which tool wrote the FILEs (default: sgml)
  --multinuc-list PATH     multinuclear relation list for SGML files, one name per line
                           (default: multinuclear_relations_vindel.txt in the current
                           directory)
Actions (at least one):
  --logical-structure      write FILE_RSTrees.txt, and FILE_segmentos.txt with the texts
  --spans-in-structure     put the segment texts into FILE_RSTrees.txt instead
  --relation-records       write the relation record file FILE.lorvan
  --xml                    write the XML tree FILE.xml
  --signals TYPES          with --source rs3 and --relation-records: fill the markers of
                           the relation records from the file's signals of these types,
                           a comma list such as dm or dm,orphan
  --tree-statistics        tally tree shapes over all FILEs into statistics.pl
  --dis-harvest            collect the relation names of .dis FILEs into dis_relations.txt
                           (harvested only without the four actions above; with any of
                           them the FILEs are converted and dis_relations.txt is empty)
Other:
  --warnings               log the normaliser's warnings
  -C DIR                   write RST_log.txt, statistics.pl and dis_relations.txt into DIR,
                           an existing folder (default: the current directory); FILEs stay
                           relative to the current directory
  --quiet                  do not print the conversion log
  --help                   show this text

The conversion log is printed on stdout as it grows and saved as RST_log.txt (CR LF line
ends) when the run completes. Messages ("Done!", errors) are printed on stderr.

Exit status:
  0  the run completed ("Done!")
  1  the run stopped: a file that cannot be read or written, an invalid or out-of-range
     id, an unknown element (the message names file and line); RST_log.txt is not saved
  2  usage error, no action chosen, or no FILE given
  3  a fatal annotation error (e.g. "Error: < is missing!"); the log shows it after a tab,
     nothing more is written and RST_log.txt is not saved
)";

class console_ui : public tessmark::run_ui {
 public:
  explicit console_ui(bool quiet) : quiet_(quiet) {}
  void show_message(const std::string& text) override { std::cerr << text << std::endl; }
  void set_caption(const std::string&) override {}
  void set_busy(bool) override {}
  void log_cleared() override {}
  void log_added(const std::string& line) override {
    if (!quiet_) std::cout << line << std::endl;
  }

 private:
  bool quiet_;
};

// `path` made absolute against `base` by joining, without touching the file system, so
// links stay as the user named them; "." parts are dropped.
std::string absolute_from(const fs::path& base, const std::string& path) {
  fs::path joined = fs::path(path).is_absolute() ? fs::path(path) : base / path;
  fs::path result;
  for (const fs::path& part : joined) {
    if (part == "." || part.empty()) continue;
    result /= part;
  }
  return result.string();
}

int usage_error(const std::string& message) {
  std::cerr << "tessmark: " << message << "\nTry 'tessmark --help' for more information."
            << std::endl;
  return exit_usage;
}

}  // namespace

int main(int argc, char** argv) {
  tessmark::conversion_options options;
  const fs::path start = fs::current_path();
  options.multinuc_list_path = (start / "multinuclear_relations_vindel.txt").string();
  options.run_directory = start;
  bool quiet = false;
  std::vector<std::string> files;

  bool options_done = false;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (options_done || arg.empty() || arg[0] != '-' || arg == "-") {
      files.push_back(absolute_from(start, arg));
      continue;
    }
    // Options that take a value accept "--name value" and "--name=value".
    std::string value;
    bool has_inline_value = false;
    if (arg.rfind("--", 0) == 0) {
      std::size_t eq = arg.find('=');
      if (eq != std::string::npos) {
        value = arg.substr(eq + 1);
        arg = arg.substr(0, eq);
        has_inline_value = true;
      }
    }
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
      std::cout << help_text;
      return exit_done;
    } else if (arg == "--source") {
      std::string source;
      if (!take_value(source)) return usage_error("--source needs a value: sgml or rs3");
      if (source == "sgml") {
        options.source = tessmark::source_tool::annotation_tool;
      } else if (source == "rs3") {
        options.source = tessmark::source_tool::rsttool;
      } else {
        return usage_error("unknown source '" + source + "' (use sgml or rs3)");
      }
    } else if (arg == "--multinuc-list") {
      if (!take_value(options.multinuc_list_path)) {
        return usage_error("--multinuc-list needs a file path");
      }
    } else if (arg == "--signals") {
      std::string types;
      if (!take_value(types)) return usage_error("--signals needs a list of signal types");
      options.signal_types = tessmark::split_signal_types(types);
      if (options.signal_types.empty()) {
        return usage_error("--signals needs at least one signal type, such as dm");
      }
    } else if (arg == "-C") {
      if (i + 1 >= argc) return usage_error("-C needs a directory");
      options.run_directory = absolute_from(start, argv[++i]);
      // Checked now, before any file is converted, rather than when the log is saved.
      std::error_code error;
      if (!fs::is_directory(options.run_directory, error)) {
        return usage_error("-C: '" + options.run_directory.string() + "' is not a directory");
      }
    } else if (has_inline_value) {
      return usage_error("option '" + arg + "' takes no value");
    } else if (arg == "--logical-structure") {
      options.logical_structure = true;
    } else if (arg == "--spans-in-structure") {
      options.spans_in_structure = true;
    } else if (arg == "--relation-records") {
      options.relation_records = true;
    } else if (arg == "--xml") {
      options.xml_tree = true;
    } else if (arg == "--tree-statistics") {
      options.tree_statistics = true;
    } else if (arg == "--dis-harvest") {
      options.dis_harvest = true;
    } else if (arg == "--warnings") {
      options.warnings = true;
    } else if (arg == "--quiet") {
      quiet = true;
    } else {
      return usage_error("unknown option '" + arg + "'");
    }
  }
  options.files = files;
  if (!options.signal_types.empty()) {
    if (options.source != tessmark::source_tool::rsttool) {
      return usage_error("--signals needs --source rs3");
    }
    if (!options.relation_records) return usage_error("--signals needs --relation-records");
  }

  console_ui ui(quiet);
  tessmark::conversion_log log(ui);
  auto state = std::make_unique<tessmark::tessmark_state>();
  try {
    switch (tessmark::run_conversion(*state, log, options)) {
      case tessmark::run_outcome::done:
        return exit_done;
      case tessmark::run_outcome::no_action:
      case tessmark::run_outcome::no_files:
        return exit_usage;
    }
  } catch (const tessmark::fatal_stop&) {
    return exit_fatal;  // the message is already on stderr
  } catch (const std::exception& error) {
    std::cerr << "tessmark: " << error.what() << std::endl;
    return exit_run_failed;
  }
  return exit_run_failed;
}
