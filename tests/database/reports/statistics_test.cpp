#include "database/reports/statistics.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <sstream>

#include "database/encoding.h"
#include "tests/database/reports/record_fixture.h"
#include "tests/database/table/temp_db.h"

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

// The report of a table holding these records, through a real table, which is read text by
// text.
std::string table_report(const std::vector<record_values>& records) {
  testing::scratch_dir dir;
  relation_table table(dir.db());
  std::int32_t id = 0;
  for (record_values record : records) {
    record[0] = ++id;
    table.insert(record);
  }
  std::ostringstream out;
  write_statistics(table, out, ".");
  return out.str();
}

record_values in_text(record_values record, const std::string& from) {
  record[12] = from;
  return record;
}

// The same records, each field of an ISO-8859-1 text (From aside) written in UTF-8.
std::vector<record_values> in_utf8(std::vector<record_values> records,
                                   const std::string& latin1_from) {
  for (auto& record : records) {
    if (std::get<std::string>(record[12]) != latin1_from) continue;
    for (std::size_t i = 0; i < record.size(); ++i)
      if (auto* text = std::get_if<std::string>(&record[i]); text && i != 12)
        *text = latin1_to_utf8(*text);
  }
  return records;
}

// "réponse" typed into an ISO-8859-1 text and into a UTF-8 text is one value: over a table
// of both encodings every value is read in its own text's encoding and the report is UTF-8,
// as if every text were UTF-8; a table of one encoding is reported in its own bytes.
TEST(StatisticsReport, AValueCountsOnceOverTextsOfBothEncodings) {
  const std::string l = "/w/Gr\xFCn/l.lorvan", u = "/w/u.lorvan", a = "/w/a.lorvan";
  const auto latin1 = [&](std::string relation, std::string marker) {
    return in_text(make(std::move(relation), "NS", std::move(marker)), l);
  };
  const auto utf8 = [&](std::string relation, std::string marker) {
    return in_text(make(std::move(relation), "NS", std::move(marker)), u);
  };
  const record_values ascii = in_text(make("Joint", "NN", "and"), a);
  struct table_case {
    const char* title;
    std::vector<record_values> records;
  };
  const table_case mixed[] = {
      {"ISO-8859-1 first",
       {latin1("Begr\xFCndung", "r\xE9ponse"), ascii, latin1("Joint", "R\xC9PONSE"),
        utf8("Begr\xC3\xBCndung", "r\xC3\xA9ponse")}},
      {"UTF-8 first",
       {utf8("Begr\xC3\xBCndung", "r\xC3\xA9ponse"), ascii, latin1("Begr\xFCndung", "r\xE9ponse"),
        latin1("Joint", "r\xE9ponse")}},
      // Text l in two runs; its first run alone would pass for UTF-8 ("Ã©" in ISO-8859-1).
      {"a text in two runs",
       {latin1("Joint", "r\xC3\xA9ponse"), utf8("Joint", "r\xC3\xA9ponse"),
        latin1("Begr\xFCndung", "")}},
  };
  for (const table_case& c : mixed) {
    const std::string report = table_report(c.records);
    EXPECT_EQ(report, table_report(in_utf8(c.records, l))) << c.title;
    EXPECT_TRUE(is_utf8(report)) << c.title;
  }
  const std::string report = table_report(mixed[1].records);
  EXPECT_NE(report.find("\r\nBegr\xC3\xBCndung: 50% (2 occurrence(s))\r\n"), std::string::npos)
      << report;
  EXPECT_NE(report.find("\r\nr\xC3\xA9ponse(beginning) - none:\r\n"
                        "\tBegr\xC3\xBCndung-NS, with 2 occurrence(s)\r\n"
                        "\tJoint-NS, with 1 occurrence(s)\r\n"),
            std::string::npos)
      << report;
  const std::string apart = table_report(mixed[2].records);
  EXPECT_NE(apart.find("\r\nr\xC3\x83\xC2\xA9ponse(beginning) - none:\r\n"), std::string::npos)
      << apart;

  // One encoding, ISO-8859-1 or UTF-8: the stored bytes, as the records give them.
  for (const std::vector<record_values>& one :
       {std::vector<record_values>{latin1("Begr\xFCndung", "r\xE9ponse"), ascii},
        std::vector<record_values>{utf8("Begr\xC3\xBCndung", "r\xC3\xA9ponse"), ascii}})
    EXPECT_EQ(table_report(one), report_of(one));
}

}  // namespace
}  // namespace lorvan
