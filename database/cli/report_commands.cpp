// `lorvan stats`, `export`, `writeback` and `empty`: thin front ends over the core, which
// the window calls too.
#include <clocale>
#include <functional>
#include <iostream>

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

int cmd_compare(const fs::path& database, const arguments& args) {
  bool csv = false;
  std::vector<std::string> files;
  for (const auto& a : args) {
    if (a == "--csv")
      csv = true;
    else if (a.size() > 1 && a[0] == '-')
      return usage("compare: unexpected option '" + a + "'");
    else
      files.push_back(a);
  }
  if (files.size() != 2) return usage("compare takes OTHER.db and OUT");
  const fs::path other_path = files[0];
  std::error_code ec;
  if (fs::equivalent(database, other_path, ec)) {
    std::cerr << "lorvan: " << other_path.string()
              << " is the table itself; compare needs the other annotator's table\n";
    return 1;
  }
  if (!fs::exists(other_path, ec)) {
    std::cerr << "lorvan: there is no table " << other_path.string() << '\n';
    return 1;
  }
  relation_table table(database);
  relation_table other(other_path, relation_table::read_only);
  annotator_comparison comparison = compare_tables(table, other);
  std::string text;
  if (csv) {
    text = disagreements_csv(comparison);
  } else {
    std::setlocale(LC_NUMERIC, "");
    text = agreement_report(comparison, fs::absolute(database).string(),
                            fs::absolute(other_path).string(), locale_decimal_point());
  }
  // The other annotator's table is only read: OUT never replaces it.
  const fs::path out_path = fs::weakly_canonical(fs::absolute(files[1]), ec);
  for (const char* suffix : {"", "-journal", "-wal", "-shm"}) {
    fs::path guarded = fs::weakly_canonical(fs::absolute(other_path.string() + suffix), ec);
    if (!out_path.empty() && out_path == guarded) {
      std::cerr << "lorvan: " << files[1] << " is the other table" << (*suffix ? "'s journal" : "")
                << "; nothing was written\n";
      return 1;
    }
  }
  try {
    write_report_file(files[1], database, [&](std::ostream& out) {
      out.write(text.data(), static_cast<std::streamsize>(text.size()));
    });
  } catch (const report_error& e) {
    std::cerr << "lorvan: " << e.what() << '\n';
    return 1;
  }
  return 0;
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
  return empty_database(state, ui) == empty_outcome::emptied ? 0 : 1;
}

}  // namespace lorvan::cli
