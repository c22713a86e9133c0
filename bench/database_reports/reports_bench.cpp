// Statistics report and text export over a large relation table, each measured against one
// plain read of the whole table. Every measurement runs in a child process of its own, so
// its peak memory is its own.
//
//   lorvan_reports_bench [RECORDS] [FOLDER]    (defaults: 1000000, the temporary folder)
//
// The table is built once per size and kept in FOLDER for later runs.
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

#include "database/reports/statistics.h"
#include "database/reports/text_export.h"

namespace fs = std::filesystem;
using lorvan::record_values;
using lorvan::relation_table;

namespace {

// Texts of about 60 relations each, markers on about 40 percent of the spans, as in an
// annotated corpus.
void build_table(const fs::path& database, int records) {
  static const char* relations[] = {
      "Elaboration", "Contrast",       "Cause",        "Result",       "Condition", "Concession",
      "Background",  "Joint",          "Sequence",     "Purpose",      "Evidence",  "Justify",
      "Antithesis",  "Restatement",    "Summary",      "Circumstance", "Means",     "Motivation",
      "Evaluation",  "Interpretation", "Solutionhood", "Enablement",   "List",      "Same-unit"};
  static const char* orders[] = {"NS", "SN", "NN"};
  static const char* positions[] = {"Beginning", "Middle", "End", "Multiple"};
  std::mt19937 random(42);
  std::vector<std::string> markers;
  for (const char* m : {"and", "but",   "because", "so",      "then",      "although", "while",
                        "if",  "when",  "in fact", "however", "therefore", "moreover", "also",
                        "as",  "since", "thus",    "yet",     "or",        "after"}) {
    markers.push_back(m);
    std::string upper = m;
    upper[0] = static_cast<char>(upper[0] - 'a' + 'A');
    markers.push_back(upper);
  }
  std::string words = "the annotators read each span of the text and mark its discourse ";
  relation_table table(database);
  table.begin_transaction();
  int text = 0;
  for (int id = 1; id <= records; ++id) {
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
    r[18] = std::string(random() % 20 ? "" : "checked\r\nagain #2");
    table.insert(r);
  }
  table.commit_transaction();
}

struct figures {
  double seconds;      // wall time
  double cpu_seconds;  // user and system time: steadier on a busy machine
  long peak_kib;
};

// Runs `work` in a child process; its wall time and peak resident memory.
figures measure(const std::function<void()>& work) {
  auto start = std::chrono::steady_clock::now();
  pid_t child = fork();
  if (child == 0) {
    work();
    std::_Exit(0);
  }
  int status = 0;
  struct rusage usage {};
  wait4(child, &status, 0, &usage);
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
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
  if (!fs::exists(database)) {
    std::cout << "building a table of " << records << " records in " << database << "...\n";
    auto f = measure([&] { build_table(database, records); });
    std::cout << "  built in " << f.seconds << " s\n";
  }
  fs::path report = folder / "lorvan_bench_report.txt";
  fs::path exported = folder / "lorvan_bench_export.txt";

  auto read = measure([&] {
    relation_table table(database);
    std::size_t bytes = 0;
    table.scan([&](const record_values& r) {
      for (const auto& field : r)
        if (const auto* text = std::get_if<std::string>(&field)) bytes += text->size();
      return true;
    });
    if (bytes == 0) std::_Exit(1);
  });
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
  for (auto [name, f] : {std::pair{"plain read (scan)", read},
                         std::pair{"statistics report", stats}, std::pair{"text export", text}})
    std::printf("%-22s %8.2f %8.2f %8.2f %8.2f %10.1f\n", name, f.seconds, f.seconds / read.seconds,
                f.cpu_seconds, f.cpu_seconds / read.cpu_seconds, f.peak_kib / 1024.0);
  std::printf("report %.1f KiB, export %.1f MiB\n", fs::file_size(report) / 1024.0,
              fs::file_size(exported) / 1048576.0);
  fs::remove(report);
  fs::remove(exported);
  return 0;
}
