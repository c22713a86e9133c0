#include "database/reports/statistics.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <sstream>

#include "tests/database/reports/record_fixture.h"

namespace lorvan {
namespace {

using testing::load_records;
using testing::read_bytes;

// Golden files are rewritten, for a person to read the diff, with LORVAN_ACCEPT=1.
void expect_golden(const std::string& name, const std::string& actual) {
  std::string path = std::string(TEST_SOURCE_DIR) + "/fixture/" + name;
  if (std::getenv("LORVAN_ACCEPT")) testing::write_bytes(path, actual);
  EXPECT_EQ(read_bytes(path), actual) << "differs from " << path;
}

std::string report_of(const std::vector<record_values>& records, std::string_view point = ".") {
  statistics_tally tally;
  for (const auto& record : records) tally.add(record);
  std::ostringstream out;
  tally.write(out, point);
  return out.str();
}

record_values make(std::string relation, std::string order, std::string marker1 = "",
                   std::string marker2 = "") {
  record_values r;
  r[1] = std::move(relation);
  r[5] = std::move(order);
  if (!marker1.empty()) r[14] = std::move(marker1), r[15] = std::string("Beginning");
  if (!marker2.empty()) r[16] = std::move(marker2), r[17] = std::string("End");
  return r;
}

TEST(FormatPercent, FifteenDigitsShortestForm) {
  struct row {
    std::int64_t part, whole;
    std::string_view point, expected;
  };
  for (const row& c :
       {row{1, 3, ".", "33.3333333333333"}, row{2, 3, ".", "66.6666666666667"},
        row{1, 8, ".", "12.5"}, row{4, 4, ".", "100"}, row{0, 7, ".", "0"},
        row{1, 200000, ".", "0.0005"}, row{1, 2000000, ".", "5E-5"}, row{1, 8, ",", "12,5"},
        row{2, 3, "\xd9\xab",
            "66\xd9\xab"
            "6666666666667"},
        // Far beyond what 32-bit part * 100 would hold.
        row{30000000, 60000000, ".", "50"}})
    EXPECT_EQ(FormatPercent(c.part, c.whole, c.point), c.expected) << c.part << "/" << c.whole;
}

TEST(FormatPercent, SameDigitsUnderADecimalCommaLocale) {
  // The window's toolkit takes LC_NUMERIC from the user's environment.
  const std::string saved = std::setlocale(LC_NUMERIC, nullptr);
  bool comma = false;
  for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8", "es_ES.UTF-8",
                           "es_ES.utf8", "nl_NL.UTF-8", "nl_NL.utf8"}) {
    if (std::setlocale(LC_NUMERIC, name) && std::string(std::localeconv()->decimal_point) == ",") {
      comma = true;
      break;
    }
  }
  if (!comma) {
    std::setlocale(LC_NUMERIC, saved.c_str());
    GTEST_SKIP() << "no locale with a decimal comma is installed";
  }
  EXPECT_EQ(FormatPercent(1, 8, ","), "12,5");
  EXPECT_EQ(FormatPercent(4, 4, ","), "100");
  EXPECT_EQ(FormatPercent(1, 3, "."), "33.3333333333333");
  EXPECT_EQ(FormatPercent(1, 2000000, ","), "5E-5");
  EXPECT_EQ(FormatPercent(3, 20000000, ","), "1,5E-5");
  std::setlocale(LC_NUMERIC, saved.c_str());
}

// Every section of a table that holds each case worth a line: case-different relations and
// markers, "NN" relations, a marker of spaces, blank Relation and Order, shared pairs.
TEST(StatisticsReport, MatchesGoldenReport) {
  auto records = load_records(std::string(TEST_SOURCE_DIR) + "/fixture/stats_input.lorvan");
  ASSERT_EQ(records.size(), 16u);
  expect_golden("stats_expected.txt", report_of(records));
}

TEST(StatisticsReport, RelationsInOrderOfFirstAppearance) {
  std::string report = report_of({make("A", "NS"), make("B", "SN"), make("A", "NS")});
  EXPECT_EQ(report.substr(0, report.find("\r\n\r\n\r\n")),
            "*** Relations and their frequency in the database ***\r\n\r\n"
            "A: 66.6666666666667% (2 occurrence(s))\r\n"
            "B: 33.3333333333333% (1 occurrence(s))");
}

TEST(StatisticsReport, BlankRelationAndOrderAreCountedAsEmptyText) {
  record_values blank;  // every field null, as a record imported with empty fields
  std::string report = report_of({blank, make("", "SN"), make("A", "")});
  EXPECT_NE(report.find("\r\n\r\n: 66.6666666666667% (2 occurrence(s))\r\n"), std::string::npos);
  EXPECT_NE(report.find("\r\n-: 33.3333333333333% (1 occurrence(s))\r\n"
                        "-SN: 33.3333333333333% (1 occurrence(s))\r\n"
                        "A-: 33.3333333333333% (1 occurrence(s))\r\n"),
            std::string::npos);
}

TEST(StatisticsReport, WithoutMarkersLastSectionsHaveOnlyTheirHeadings) {
  std::string report = report_of({make("A", "NN"), make("A", "NN")});
  const std::string tail =
      "----------\r\n\r\n\r\n"
      "*** Relations, their order, and their markers (in the first and second propositions) "
      "with number of occurrences in the database ***\r\n\r\n\r\n\r\n"
      "*** Markers (in the first and second propositions) and the relations they signal, with "
      "number of occurrences in the database ***\r\n\r\n";
  ASSERT_GE(report.size(), tail.size());
  EXPECT_EQ(report.substr(report.size() - tail.size()), tail);
  EXPECT_NE(report.find("A:\r\n\tnumber of occurrences (marked or not): 2\r\n"
                        "\tmarked relations: 0% (0 occurrence(s))\r\n"
                        "\tonly 1st proposition marked: 0% (0 occurrence(s))\r\n"
                        "\tonly 2nd proposition marked: 0% (0 occurrence(s))\r\n"
                        "\tboth propositions marked: 0% (0 occurrence(s))\r\n----------\r\n"),
            std::string::npos);
}

TEST(StatisticsReport, DecimalSeparatorIsPassedThrough) {
  std::string report = report_of({make("A", "NS"), make("B", "SN"), make("A", "NS")}, ",");
  EXPECT_NE(report.find("A: 66,6666666666667% (2 occurrence(s))"), std::string::npos);
}

}  // namespace
}  // namespace lorvan
