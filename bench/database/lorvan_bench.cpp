// Figures for the relation table at scale: generates relation record files totalling the
// given number of records, imports them, and times the searches, text steps and list fills
// that must not walk the whole table. Prints one line per figure with the peak memory so far.
// Also times sqlite3's own .import of the same rows when the sqlite3 program is installed.
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include "common/relation_record.h"
#include "database/browse.h"
#include "database/import.h"
#include "database/lorvan_state.h"

namespace fs = std::filesystem;
using clock_type = std::chrono::steady_clock;

namespace {

// Stands in for the windows: messages and captions are dropped and both questions get false at
// once, so nothing waits for a person while the clock runs.
class quiet_ui : public lorvan::lorvan_ui {
 public:
  void show_message(const std::string&) override {}
  bool ask_yes_no(const std::string&, const std::string&) override { return false; }
  bool ask_ok_cancel(const std::string&, const std::string&) override { return false; }
  void set_caption(const std::string&) override {}
};

// Linux gives ru_maxrss in KiB, so the result is in MiB. It is the highest value since the program
// started and never falls, so a figure printed late also covers the peaks of the steps before it.
double peak_mb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_maxrss) / 1024.0;
}

// Processor time (user and system) of this program so far, in seconds.
double cpu_seconds(int who = RUSAGE_SELF) {
  // RUSAGE_CHILDREN counts only children that have ended and been waited for. std::system waits
  // for its command, so the difference of two calls around it is the processor time of that
  // command and its shell.
  rusage u{};
  getrusage(who, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

double seconds_since(clock_type::time_point t) {
  return std::chrono::duration<double>(clock_type::now() - t).count();
}

// Median time in milliseconds of `runs` calls of `work`, each after `reset`.
double median_ms(int runs, const std::function<void()>& reset, const std::function<void()>& work) {
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    // The reset stays outside the clock, so only the work counts; it puts back the state that the
    // previous run may have changed.
    reset();
    auto t = clock_type::now();
    work();
    times.push_back(seconds_since(t) * 1000.0);
  }
  std::sort(times.begin(), times.end());
  // An odd number of runs has a true middle: 11 runs give index 5, 5 runs index 2. `runs` must be
  // at least 1, as an empty list has no element 0.
  return times[times.size() / 2];
}

// generate picks an index with % 30, so the number of names and that constant must change
// together.
const char* const relations[] = {
    "Elaboration", "Contrast",     "Cause",       "Result",     "Background",     "Concession",
    "Condition",   "Evaluation",   "Joint",       "Sequence",   "Purpose",        "Circumstance",
    "Restatement", "Summary",      "Evidence",    "Justify",    "Motivation",     "Means",
    "Preparation", "Solutionhood", "List",        "Antithesis", "Interpretation", "Otherwise",
    "Unless",      "Enablement",   "Attribution", "Same-unit",  "Manner",         "Comparison"};

// The text depends on the arguments alone, so a run can be repeated byte for byte. `length` is a
// lower bound: the last word, its space and perhaps a number mark can go past it.
std::string span_text(std::size_t seed, std::size_t first, std::size_t length) {
  std::string s;
  // The literal is split after \xdf because a hex escape takes in all hex digits that follow, and
  // the e would be one. That byte before an e is not valid UTF-8 while \xc3\xa9 is, so the import
  // meets both kinds of text.
  static const char* const words[] = {"the",
                                      "annotators",
                                      "marked",
                                      "a",
                                      "relation",
                                      "between",
                                      "two",
                                      "spans",
                                      "because",
                                      "although",
                                      "Stra\xdf"
                                      "e",
                                      "caf\xc3\xa9",
                                      "so",
                                      "then",
                                      "text"};
  for (std::size_t k = 0; s.size() < length; ++k) {
    if (k % 12 == 0) s += "<" + std::to_string(first + k / 12) + "> ";
    // 7 and 15 share no factor, so the step visits all 15 words before one repeats: seed 0 takes
    // 0, 7, 14, 6, 13 and so on. The 15 must match the length of the list.
    s += words[(seed + k * 7) % 15];
    s += ' ';
  }
  return s;
}

// Writes files of 20 to 199 records until `records` are written; returns their paths.
std::vector<fs::path> generate(const fs::path& folder, std::size_t records,
                               const fs::path& sqlite_rows) {
  std::vector<fs::path> files;
  std::ofstream rows(sqlite_rows, std::ios::binary);
  std::size_t written = 0;
  for (std::size_t text = 0; written < records; ++text) {
    // The sizes vary without chance: texts 0, 1 and 2 get 20, 57 and 94 records, and text 5 gets
    // 20 + 185 % 180 = 25. The last file takes just what is left, which can be fewer than 20.
    std::size_t n = std::min<std::size_t>(20 + (text * 37) % 180, records - written);
    char name[64];
    std::snprintf(name, sizeof name, "doc_%05zu.rs3.lorvan", text);
    fs::path path = folder / name;
    std::ofstream out(path, std::ios::binary);
    const std::string from = "/corpus/gum/" + std::string(name);
    for (std::size_t i = 0; i < n; ++i) {
      // Numbers the records from 0 across the files. Fields below use its remainders, so the
      // values are mixed yet the same on a repeated run.
      std::size_t seed = written + i;
      std::array<std::string, record_format::field_count> f;
      f[0] = relations[(seed * 13 + text) % 30];
      f[1] = seed % 3 ? "False" : "True";
      f[2] = "False";
      f[3] = seed % 5 ? "---" : "True";
      f[4] = seed % 2 ? "NS" : "SN";
      f[5] = span_text(seed, i + 1, 60 + seed % 200);
      f[6] = std::to_string(i + 1);
      f[7] = std::to_string(i + 1 + seed % 4);
      f[8] = span_text(seed + 3, i + 5, 60 + (seed * 7) % 200);
      f[9] = std::to_string(i + 5);
      f[10] = std::to_string(i + 6 + seed % 3);
      f[11] = from;
      f[12] = std::to_string(seed % 4);
      if (seed % 10 == 0) {  // a tenth of the records annotated
        // Seeds 0 and 20 get "so that", 10 and 30 "because". Neither is the "nonesuch" that main
        // searches for, so the marker search has to fail.
        f[13] = seed % 20 ? "because" : "so that";
        f[14] = "Beginning";
      }
      std::string line = record_format::format_record(f);
      out << line;
      // The same row for sqlite3: the Id first, 19 values, no closing "#".
      line.resize(line.size() - 3);
      // The Id is seed + 1: with 20 records in the first file, the second starts at 21. No
      // generated field holds a # or a line break, so these can serve as separators without
      // quoting.
      rows << (written + i + 1) << '#' << line << '\n';
    }
    files.push_back(path);
    written += n;
  }
  return files;
}

// sqlite3's .import of the same rows into a fresh table of the same schema.
void time_sqlite3_import(const fs::path& folder, const fs::path& rows, std::size_t records,
                         bool with_indexes) {
  if (std::system("command -v sqlite3 >/dev/null 2>&1") != 0) {
    std::cout << "sqlite3 .import: sqlite3 not installed, skipped\n";
    return;
  }
  const fs::path db = folder / (with_indexes ? "sqlite3_indexed.db" : "sqlite3_plain.db");
  fs::remove(db);
  {
    // The block ends the table object before sqlite3 opens the same file, so the two do not hold
    // it at once.
    lorvan::relation_table make_schema(db);  // creates the table and its indexes
  }
  const fs::path script = folder / "import.sql";
  {
    std::ofstream s(script);
    // Without the indexes the figure shows the bare inserts; the gap to the other run is the price
    // of keeping the two indexes.
    if (!with_indexes) s << "DROP INDEX Lorvan_Relation;\nDROP INDEX Lorvan_From;\n";
    s << ".mode ascii\n.separator \"#\" \"\\n\"\n.import " << rows.string() << " Lorvan\n";
  }
  auto t = clock_type::now();
  const double cpu_before = cpu_seconds(RUSAGE_CHILDREN);
  std::string command = "sqlite3 " + db.string() + " < " + script.string();
  int rc = std::system(command.c_str());
  double s = seconds_since(t);
  std::cout << "sqlite3 .import " << (with_indexes ? "(same indexes)" : "(no indexes)  ") << ": "
            << records << " records in " << s << " s = " << static_cast<long>(records / s)
            << " records/s (processor " << cpu_seconds(RUSAGE_CHILDREN) - cpu_before << " s)"
            << (rc ? " (sqlite3 reported an error)" : "") << '\n';
  fs::remove(db);
}

}  // namespace

int main(int argc, char** argv) {
  const std::size_t records = argc > 1 ? std::stoul(argv[1]) : 1'000'000;
  const fs::path folder = argc > 2 ? fs::path(argv[2]) : fs::temp_directory_path() / "lorvan-bench";
  // Empties the folder first, also one given by name, so it must hold nothing that is to be kept.
  fs::remove_all(folder);
  fs::create_directories(folder / "files");
  const fs::path rows = folder / "rows.txt";

  auto t = clock_type::now();
  auto files = generate(folder / "files", records, rows);
  std::cout << "generated " << records << " records in " << files.size() << " files ("
            << seconds_since(t) << " s)\n";

  lorvan::lorvan_state state;
  state.table = std::make_unique<lorvan::relation_table>(folder / "Lorvan.db");
  quiet_ui ui;
  t = clock_type::now();
  const double cpu_before = cpu_seconds();
  auto summary = lorvan::run_import(state, ui, files, nullptr);
  double s = seconds_since(t);
  std::cout
      << "import: " << summary.records << " records in " << s
      << " s = " << static_cast<long>(summary.records / s)
      << " records/s (each file checked whole, committed in batches, lists refilled; processor "
      << cpu_seconds() - cpu_before << " s); peak " << peak_mb() << " MB\n";

  auto& table = *state.table;
  auto to_first = [&] { table.first(); };
  const int runs = 11;
  std::cout << "failing relation search from the first record: " << median_ms(runs, to_first, [&] {
    lorvan::search_records(table, ui, lorvan::search_kind::relation, "Nothing", true);
  }) << " ms\n";
  std::cout << "failing text search from the first record: " << median_ms(runs, to_first, [&] {
    lorvan::search_records(table, ui, lorvan::search_kind::text, "/nowhere", true);
  }) << " ms\n";
  std::cout << "failing marker search from the first record (a tenth annotated): "
            << median_ms(runs, to_first,
                         [&] {
                           lorvan::search_records(table, ui, lorvan::search_kind::marker,
                                                  "nonesuch", true);
                         })
            << " ms; peak " << peak_mb() << " MB\n";
  auto middle = [&] { table.go_to(static_cast<std::int32_t>(records / 2)); };
  std::cout << "next text from the middle: "
            << median_ms(runs, middle, [&] { lorvan::next_text(table); }) << " ms\n";
  std::cout << "previous text from the middle: "
            << median_ms(runs, middle, [&] { lorvan::previous_text(table); }) << " ms\n";
  std::cout << "FillRelationList: "
            << median_ms(
                   5, [] {}, [&] { lorvan::FillRelationList(state); })
            << " ms (" << state.relation_list.size() << " relations)\n";
  std::cout << "FillTextList: "
            << median_ms(
                   5, [] {}, [&] { lorvan::FillTextList(state); })
            << " ms (" << state.text_list.size() << " texts); peak " << peak_mb() << " MB\n";
  std::cout << "database file: " << fs::file_size(folder / "Lorvan.db") / (1 << 20) << " MB\n";
  // `table` above refers to this object and must not be used from here on. Releasing it also comes
  // before the database file is removed.
  state.table.reset();

  time_sqlite3_import(folder, rows, records, true);
  time_sqlite3_import(folder, rows, records, false);
  // sqlite3 ran in child processes, so its memory is not part of this figure.
  std::cout << "peak memory of this program: " << peak_mb() << " MB\n";
  // A folder given by name keeps the generated files for a second look.
  if (argc > 2) {
    fs::remove(folder / "Lorvan.db");
  } else {
    fs::remove_all(folder);
  }
  return 0;
}
