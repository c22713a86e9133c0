// Statistics report and text export over a large relation table, each measured against one
// plain read of the whole table; the comparison of two annotators' tables against one plain
// read of both. Every measurement runs in a child process of its own, so
// its peak memory is its own.
//
//   lorvan_reports_bench [RECORDS] [FOLDER]    (defaults: 1000000, the temporary folder)
//
// The tables are built once per size and kept in FOLDER for later runs.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <random>
#include <string>

#include "database/reports/compare.h"
#include "database/reports/statistics.h"
#include "database/reports/text_export.h"

namespace fs = std::filesystem;
using lorvan::record_values;
using lorvan::relation_table;

namespace {

// Texts of about 60 relations each, markers on about 40 percent of the spans, as in an
// annotated corpus. A second annotator's table (`second`) holds the same records in other
// folders, with about one marker in six changed, dropped or added.
void build_table(const fs::path& database, int records, bool second = false) {
  static const char* relations[] = {
      "Elaboration", "Contrast",       "Cause",        "Result",       "Condition", "Concession",
      "Background",  "Joint",          "Sequence",     "Purpose",      "Evidence",  "Justify",
      "Antithesis",  "Restatement",    "Summary",      "Circumstance", "Means",     "Motivation",
      "Evaluation",  "Interpretation", "Solutionhood", "Enablement",   "List",      "Same-unit"};
  static const char* orders[] = {"NS", "SN", "NN"};
  static const char* positions[] = {"Beginning", "Middle", "End", "Multiple"};
  // mt19937 gives the same sequence for a seed everywhere, so both tables start from the same
  // draws. Draws from this generator never depend on `second`; the second annotator's changes come
  // from `other_hand`, and without that split the records of the two tables would drift apart
  // after the first change.
  std::mt19937 random(42);
  std::vector<std::string> markers;
  for (const char* m : {"and", "but",   "because", "so",      "then",      "although", "while",
                        "if",  "when",  "in fact", "however", "therefore", "moreover", "also",
                        "as",  "since", "thus",    "yet",     "or",        "after"}) {
    markers.push_back(m);
    std::string upper = m;
    // ASCII shift to the capital: 'b' - 'a' + 'A' is 'B'. It holds because the markers all begin
    // with a small letter. The list ends up with 40 entries, each marker in both spellings.
    upper[0] = static_cast<char>(upper[0] - 'a' + 'A');
    markers.push_back(upper);
  }
  std::string words = "the annotators read each span of the text and mark its discourse ";
  std::mt19937 other_hand(7);
  relation_table table(database);
  // One transaction for the whole table: outside one, SQLite commits each insert by itself, which
  // takes far longer.
  table.begin_transaction();
  int text = 0;
  for (int id = 1; id <= records; ++id) {
    // Ids 1 to 60 fall in text 1, ids 61 to 120 in text 2; the last text is shorter when `records`
    // is not a multiple of 60.
    if (id % 60 == 1) ++text;
    record_values r;
    r[0] = id;
    r[1] = std::string(relations[random() % std::size(relations)]);
    r[2] = std::string(random() % 3 ? "False" : "True");
    r[3] = std::string("False");
    r[4] = std::string("---");
    r[5] = std::string(orders[random() % 3]);
    r[6] = "<" + std::to_string(id) + "> " + words + words.substr(0, random() % words.size());
    r[7] = id % 500;
    r[8] = id % 500 + 1;
    r[9] = "<" + std::to_string(id + 1) + "> " + words.substr(0, 20 + random() % 40);
    r[10] = id % 500 + 2;
    r[11] = id % 500 + 3;
    r[12] = "/corpus/gum/text" + std::to_string(text) + ".rs3.lorvan";
    r[13] = 0;
    r[14] = std::string();
    r[16] = std::string();
    if (random() % 10 < 4) {
      r[14] = markers[random() % markers.size()];
      r[15] = std::string(positions[random() % 4]);
    }
    if (random() % 10 < 3) {
      r[16] = markers[random() % markers.size()];
      r[17] = std::string(positions[random() % 4]);
    }
    // About one record in twenty carries a line break and a # in this field, so the reports also
    // meet text that holds such characters.
    r[18] = std::string(random() % 20 ? "" : "checked\r\nagain #2");
    if (second) {
      r[12] = "/home/second/gum/text" + std::to_string(text) + ".rs3.lorvan";
      for (std::size_t side : {14u, 16u}) {
        // Of twelve outcomes 0 empties the marker, 1 draws a new one with its position and the
        // other ten keep what is there, so about 2 / 12 of the sides are touched. The new position
        // goes to side + 1: 15 or 17.
        switch (other_hand() % 12) {
          case 0:
            r[side] = std::string();
            break;
          case 1:
            r[side] = markers[other_hand() % markers.size()];
            r[side + 1] = std::string(positions[other_hand() % 4]);
            break;
          default:
            break;
        }
      }
    }
    table.insert(r);
  }
  table.commit_transaction();
}

struct figures {
  double seconds;      // wall time
  double cpu_seconds;  // user and system time: steadier on a busy machine
  // In KiB because that is the unit Linux uses for ru_maxrss.
  long peak_kib;
};

// Runs `work` in a child process; its wall time and peak resident memory.
figures measure(const std::function<void()>& work) {
  auto start = std::chrono::steady_clock::now();
  pid_t child = fork();
  if (child == 0) {
    work();
    // Leaves without static destructors or a flush of buffers copied from the parent, whose
    // pending output would otherwise appear twice. Streams and tables must therefore be local to
    // `work`, so that they close when it returns.
    std::_Exit(0);
  }
  int status = 0;
  struct rusage usage {};
  // wait4 reports this child alone; getrusage(RUSAGE_CHILDREN) would add up the times of all
  // children so far and keep the largest peak among them.
  wait4(child, &status, 0, &usage);
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // A child ended by a signal, as after an uncaught exception, counts as failed too, and so does
  // the exit with 1 in plain_read.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::cerr << "measurement failed\n";
    std::exit(1);
  }
  auto to_seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
  return {seconds, to_seconds(usage.ru_utime) + to_seconds(usage.ru_stime), usage.ru_maxrss};
}

}  // namespace

int main(int argc, char** argv) {
  int records = argc > 1 ? std::atoi(argv[1]) : 1000000;
  fs::path folder = argc > 2 ? fs::path(argv[2]) : fs::temp_directory_path();
  fs::path database = folder / ("lorvan_bench_" + std::to_string(records) + ".db");
  // The name holds only the record count, and an existing file is taken as it is. After a change
  // to build_table the old files have to be deleted by hand, or the figures still describe the
  // former data.
  if (!fs::exists(database)) {
    std::cout << "building a table of " << records << " records in " << database << "...\n";
    auto f = measure([&] { build_table(database, records); });
    std::cout << "  built in " << f.seconds << " s\n";
  }
  fs::path second = folder / ("lorvan_bench_" + std::to_string(records) + "_second.db");
  if (!fs::exists(second)) {
    std::cout << "building a second annotator's table in " << second << "...\n";
    auto f = measure([&] { build_table(second, records, true); });
    std::cout << "  built in " << f.seconds << " s\n";
  }
  fs::path report = folder / "lorvan_bench_report.txt";
  fs::path agreement = folder / "lorvan_bench_agreement.txt";
  fs::path exported = folder / "lorvan_bench_export.txt";

  // Adding up the text sizes makes the scan look at the fields without keeping them. A sum of zero
  // means no text was read and ends the process, so this may run only inside measure, where it is
  // the child that ends.
  auto plain_read = [](relation_table& table) {
    std::size_t bytes = 0;
    table.scan([&](const record_values& r) {
      for (const auto& field : r)
        if (const auto* text = std::get_if<std::string>(&field)) bytes += text->size();
      return true;
    });
    if (bytes == 0) std::_Exit(1);
  };
  auto read = measure([&] {
    relation_table table(database);
    plain_read(table);
  });
  // Opens the second table read-only, as the comparison below does, so the two runs differ only in
  // what they do with the records.
  auto read_both = measure([&] {
    relation_table table(database);
    plain_read(table);
    relation_table other(second, relation_table::read_only);
    plain_read(other);
  });
  auto compare = measure([&] {
    relation_table table(database);
    relation_table other(second, relation_table::read_only);
    auto comparison = lorvan::compare_tables(table, other);
    std::ofstream out(agreement, std::ios::binary);
    out << lorvan::agreement_report(comparison, database.string(), second.string(), ".");
  });
  // The stream closes at the end of the lambda, so writing out the report is part of the measured
  // time.
  auto stats = measure([&] {
    relation_table table(database);
    std::ofstream out(report, std::ios::binary);
    lorvan::write_statistics(table, out, ".");
  });
  auto text = measure([&] {
    relation_table table(database);
    std::ofstream out(exported, std::ios::binary);
    lorvan::write_text_export(table, out);
  });

  std::printf("%d records\n", records);
  std::printf("%-22s %8s %8s %8s %8s %10s\n", "", "wall s", "x read", "cpu s", "x read",
              "peak MiB");
  // Ratios divide by the plain read, whose own row is therefore 1.00; 3 s against a read of 1.5 s
  // prints 2.00.
  for (auto [name, f] : {std::pair{"plain read (scan)", read},
                         std::pair{"statistics report", stats}, std::pair{"text export", text}})
    std::printf("%-22s %8.2f %8.2f %8.2f %8.2f %10.1f\n", name, f.seconds, f.seconds / read.seconds,
                f.cpu_seconds, f.cpu_seconds / read.cpu_seconds, f.peak_kib / 1024.0);
  std::printf("report %.1f KiB, export %.1f MiB\n", fs::file_size(report) / 1024.0,
              fs::file_size(exported) / 1048576.0);
  std::printf("\n%-22s %8s %8s %8s %8s %10s\n", "two tables", "wall s", "x read", "cpu s", "x read",
              "peak MiB");
  for (auto [name, f] : {std::pair{"plain read of both", read_both}, std::pair{"compare", compare}})
    std::printf("%-22s %8.2f %8.2f %8.2f %8.2f %10.1f\n", name, f.seconds,
                f.seconds / read_both.seconds, f.cpu_seconds, f.cpu_seconds / read_both.cpu_seconds,
                f.peak_kib / 1024.0);
  std::printf("agreement report %.1f MiB\n", fs::file_size(agreement) / 1048576.0);
  fs::remove(report);
  fs::remove(exported);
  fs::remove(agreement);
  return 0;
}
