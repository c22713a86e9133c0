#include "database/reports/report_file.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "database/reports/compare.h"
#include "database/reports/statistics.h"
#include "database/reports/text_export.h"
#include "tests/database/reports/record_fixture.h"
#include "tests/database/table/temp_db.h"
#include "tests/database/writeback/disk_faults.h"

namespace lorvan {
namespace {

namespace fs = std::filesystem;

// Each way the disk can fail while a report is written: the report is refused with a message
// naming OUT and the system's reason, the old OUT stays whole and nothing is left beside it.
TEST(ReportFile, DiskFailuresKeepTheOldReportWhole) {
  testing::scratch_dir dir;
  relation_table table(dir.db());
  table.insert(testing::make_record(1, "Joint", "/a/t.lorvan", "and"));
  {
    relation_table other(dir.path() / "other.db");
    other.insert(testing::make_record(1, "Joint", "/b/t.lorvan"));
  }
  const fs::path out = dir.path() / "report.txt";
  const std::pair<const char*, std::function<void()>> reports[] = {
      {"statistics", [&] { statistics_report(table, out, "."); }},
      {"export", [&] { text_export_report(table, out); }},
      {"compare",
       [&] {
         comparison_report(table, dir.path() / "other.db", out, comparison_form::report, ".");
       }},
  };
  testing::write_bytes(out.string(), "the old report\n");
  std::set<std::string> before;
  for (const auto& entry : fs::directory_iterator(dir.path()))
    before.insert(entry.path().filename().string());
  for (const auto& [report, run] : reports) {
    for (const testing::disk_fault& fault : testing::disk_faults) {
      // A report can be made again at once, so it is renamed into place without a flush.
      if (std::string(fault.what).find("fsync") != std::string::npos) continue;
      SCOPED_TRACE(std::string(report) + ", " + fault.what);
      testing::fault_in_place failing(fault);
      try {
        run();
        ADD_FAILURE() << "written";
      } catch (const report_error& error) {
        EXPECT_EQ(std::string(error.what()),
                  "cannot write " + out.string() + ": " + atomic_file::error_text(fault.error));
      }
      EXPECT_EQ(testing::read_bytes(out.string()), "the old report\n");
      std::set<std::string> now;
      for (const auto& entry : fs::directory_iterator(dir.path()))
        now.insert(entry.path().filename().string());
      EXPECT_EQ(now, before);
    }
  }
  // With the disk well again each report is written.
  for (const auto& [report, run] : reports) {
    run();
    EXPECT_NE(testing::read_bytes(out.string()), "the old report\n") << report;
  }
}

}  // namespace
}  // namespace lorvan
