// `lorvan stats`, `export`, `compare`, `writeback` and `empty`: thin front ends over the core,
// which the window calls too.
#include <clocale>
#include <functional>
#include <iostream>
#include <optional>
#include <string_view>

#include "database/cli/commands.h"
#include "database/reports/compare.h"
#include "database/reports/report_file.h"
#include "database/reports/statistics.h"
#include "database/reports/text_export.h"
#include "database/writeback.h"

namespace lorvan::cli {
namespace {

namespace fs = std::filesystem;

int usage(const std::string& message) {
  std::cerr << "lorvan: " << message << "\nTry 'lorvan --help'.\n";
  return 2;
}

// Messages go to standard error, except "Database is empty!", which tells of success; the
// questions were answered on the command line.
class command_ui : public lorvan_ui {
 public:
  command_ui(bool ok, bool yes) : ok_(ok), yes_(yes) {}
  void show_message(const std::string& text) override {
    (text == "Database is empty!" ? std::cout : std::cerr) << text << '\n';
  }
  bool ask_yes_no(const std::string&, const std::string&) override { return yes_; }
  bool ask_ok_cancel(const std::string&, const std::string&) override { return ok_; }
  void set_caption(const std::string&) override {}

 private:
  bool ok_, yes_;
};

lorvan_state open_state(const fs::path& database) {
  lorvan_state state;
  state.table = std::make_unique<relation_table>(database);
  return state;
}

// Runs one report; a report that is refused or fails, or an empty table, ends with the
// message naming the file on standard error and exit 1. OUT is named, so nothing is asked.
int run_report(const std::function<void()>& report) {
  try {
    report();
  } catch (const report_error& e) {
    std::cerr << "lorvan: " << e.what() << '\n';
    return 1;
  }
  return 0;
}

// Sets `given` when `option` is among ARGS and puts the rest, in order, into `files`; the
// first other argument that looks like an option, if any.
std::optional<std::string> split_option(const arguments& args, std::string_view option, bool& given,
                                        std::vector<std::string>& files) {
  for (const auto& a : args) {
    if (a == option)
      given = true;
    else if (a.size() > 1 && a[0] == '-')
      return a;
    else
      files.push_back(a);
  }
  return std::nullopt;
}

}  // namespace

int cmd_stats(const fs::path& database, const arguments& args) {
  if (args.size() != 1) return usage("stats takes one OUT file");
  relation_table table(database);
  // Percentages use the user's decimal separator.
  std::setlocale(LC_NUMERIC, "");
  const std::string point = locale_decimal_point();
  if (run_report([&] { statistics_report(table, fs::path(args[0]), point); }) != 0) return 1;
  std::cout << "Done!\n";
  return 0;
}

int cmd_export(const fs::path& database, const arguments& args) {
  bool utf8 = false;
  std::vector<std::string> files;
  if (auto bad = split_option(args, "--utf8", utf8, files))
    return usage("export: unexpected option '" + *bad + "'");
  if (files.size() != 1) return usage("export takes one OUT file");
  relation_table table(database);
  return run_report([&] { text_export_report(table, fs::path(files[0]), utf8); });
}

int cmd_compare(const fs::path& database, const arguments& args) {
  bool csv = false;
  std::vector<std::string> files;
  if (auto bad = split_option(args, "--csv", csv, files))
    return usage("compare: unexpected option '" + *bad + "'");
  if (files.size() != 2) return usage("compare takes OTHER.db and OUT");
  relation_table table(database);
  std::setlocale(LC_NUMERIC, "");
  const std::string point = locale_decimal_point();
  return run_report([&] {
    comparison_report(table, fs::path(files[0]), fs::path(files[1]),
                      csv ? comparison_form::csv : comparison_form::report, point);
  });
}

int cmd_writeback(const fs::path& database, const arguments& args) {
  bool replace_changed = false;
  for (const auto& a : args) {
    if (a == "--replace-changed")
      replace_changed = true;
    else
      return usage("writeback: unexpected argument '" + a + "'");
  }
  lorvan_state state = open_state(database);
  if (state.table->is_empty()) return 0;
  command_ui ui(false, false);
  store_outcome outcome = StoreData(state, ui, replace_changed);
  return outcome.completed && outcome.left_out.empty() ? 0 : 1;
}

int cmd_empty(const fs::path& database, const arguments& args) {
  bool yes = false, save = false;
  for (const auto& a : args) {
    if (a == "--yes")
      yes = true;
    else if (a == "--save")
      save = true;
    else
      return usage("empty: unexpected argument '" + a + "'");
  }
  if (!yes) return usage("empty removes every record; confirm with --yes");
  lorvan_state state = open_state(database);
  command_ui ui(true, save);
  return empty_database(state, ui) == empty_outcome::emptied ? 0 : 1;
}

}  // namespace lorvan::cli
