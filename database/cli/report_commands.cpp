// `lorvan stats`, `export`, `writeback` and `empty`: thin front ends over the core, which
// the window calls too.
#include <clocale>
#include <functional>
#include <iostream>

#include "database/cli/commands.h"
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

// Messages go to standard error, except "Done!" and "Database is empty!", which tell of
// success; the questions were answered on the command line.
class command_ui : public lorvan_ui {
 public:
  command_ui(bool ok, bool yes) : ok_(ok), yes_(yes) {}
  void show_message(const std::string& text) override {
    (text == "Done!" || text == "Database is empty!" ? std::cout : std::cerr) << text << '\n';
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

// Writes one report file whole; false (with a message naming the file) when that fails or
// is refused. An empty table writes nothing: an old OUT must not pass for a fresh report.
bool write_report(relation_table& table, const std::string& file,
                  const std::function<void(std::ostream&)>& write) {
  if (table.is_empty()) {
    std::cerr << "lorvan: the table is empty; nothing was written to " << file << '\n';
    return false;
  }
  try {
    write_report_file(file, table.path(), write);
  } catch (const report_error& e) {
    std::cerr << "lorvan: " << e.what() << '\n';
    return false;
  }
  return true;
}

}  // namespace

int cmd_stats(const fs::path& database, const arguments& args) {
  if (args.size() != 1) return usage("stats takes one OUT file");
  lorvan_state state = open_state(database);
  command_ui ui(false, false);
  // Percentages use the user's decimal separator.
  std::setlocale(LC_NUMERIC, "");
  const std::string point = locale_decimal_point();
  if (!write_report(*state.table, args[0],
                    [&](std::ostream& out) { write_statistics(*state.table, out, point); }))
    return 1;
  ui.show_message("Done!");
  return 0;
}

int cmd_export(const fs::path& database, const arguments& args) {
  if (args.size() != 1) return usage("export takes one OUT file");
  lorvan_state state = open_state(database);
  return write_report(*state.table, args[0],
                      [&](std::ostream& out) { write_text_export(*state.table, out); })
             ? 0
             : 1;
}

int cmd_writeback(const fs::path& database, const arguments& args) {
  if (!args.empty()) return usage("writeback takes no arguments");
  lorvan_state state = open_state(database);
  if (state.table->is_empty()) return 0;
  command_ui ui(false, false);
  store_outcome outcome = StoreData(state, ui);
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
  return Emptydatabase1Click(state, ui) == empty_outcome::emptied ? 0 : 1;
}

}  // namespace lorvan::cli
