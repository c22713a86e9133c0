/*
 * Checks the text export byte for byte: the preamble alone, one awkward record, then a fixture of
 * records appended to the preamble and compared with a golden file. Records come from
 * load_records, and append_export_line adds each one to the end of a string the caller owns.
 */
#include "database/reports/text_export.h"

#include <gtest/gtest.h>

#include "tests/database/reports/record_fixture.h"

namespace lorvan {
namespace {

using testing::load_records;

TEST(TextExport, PreambleIsFormatLineEmptyLineAndHeader) {
  EXPECT_EQ(export_preamble(),
            "FORMAT: A record per line; data fields of each record delimited by the symbol "
            "#\r\n\r\n"
            "Id#Relation#Extended#Embedded#Volitional#Order#Span1#L1#H1#Span2#L2#H2#From#"
            "Segments_distance#Marker1#Position1#Marker2#Position2#Comments\r\n");
}

// A comment typed over lines with a "#", a "#" in a short field, a blank integer field and
// a null short text: each record stays one line of 19 fields.
TEST(TextExport, LinesAreFlattenedAndHaveNoTrailingHash) {
  auto records = load_records(std::string(TEST_SOURCE_DIR) + "/fixture/stats_input.lorvan");
  ASSERT_GE(records.size(), 2u);
  record_values& r = records[1];
  // Each byte is replaced on its own: "\r\n" becomes two spaces, a lone "\n" or "\r" one space,
  // and "#" an underscore.
  r[18] = std::string("first line\r\nsecond #2\nthird\r");
  r[14] = std::string("but#so");
  r[7] = std::monostate{};
  r[1] = std::monostate{};
  std::string line;
  append_export_line(line, r);
  EXPECT_EQ(line,
            "2##False#False#---#NN#<2> span one of 2##2#<3> span two#3#3#/data/t01.rs3.lorvan#"
            "0#but_so#Beginning###first line  second _2 third \r\n");
  // Flattening applies to the exported line only; the record keeps its comment as typed.
  EXPECT_EQ(std::get<std::string>(r[18]), "first line\r\nsecond #2\nthird\r");
}

TEST(TextExport, WholeFixtureMatchesGolden) {
  auto records = load_records(std::string(TEST_SOURCE_DIR) + "/fixture/stats_input.lorvan");
  std::string out = export_preamble();
  for (const auto& r : records) append_export_line(out, r);
  std::string path = std::string(TEST_SOURCE_DIR) + "/fixture/export_expected.txt";
  if (std::getenv("LORVAN_ACCEPT")) testing::write_bytes(path, out);
  EXPECT_EQ(testing::read_bytes(path), out);
  std::size_t lines = 0;
  for (char c : out) lines += c == '\n';
  // The 3 are the preamble's format line, empty line and header.
  EXPECT_EQ(lines, records.size() + 3);
}

}  // namespace
}  // namespace lorvan
