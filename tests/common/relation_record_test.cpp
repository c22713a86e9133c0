/*
 * Checks the text form of a relation record in both directions. On the way out, flatten takes '#'
 * and line breaks out of a value and format_record closes each field with '#' and the line with CR
 * LF. On the way back, record_lines or line_reader cuts the content into numbered lines without
 * their breaks, split_record cuts a line into its fields, and parse_int32 reads the integer ones.
 * The tests share no state; two of them start from the record that sample_fields builds.
 */
#include "common/relation_record.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using record_format::field_count;

// Gives all 18 fields; the last five are empty, so a formatted line ends in "0" and six '#', one
// for the "0" and five for the empty fields.
std::array<std::string, field_count> sample_fields() {
  return {"cause", "False", "False",           "False", "SN", "<1> a", "1", "1", "<2> b",
          "2",     "2",     "/d/t.rs3.lorvan", "0",     "",   "",      "",  "",  ""};
}

TEST(RelationRecord, FlattenKeepsLengthAndOtherBytes) {
  // CR LF becomes two spaces, not one: each byte is replaced by one byte, which is what keeps the
  // length.
  EXPECT_EQ(record_format::flatten("a#b\r\nc\nd\re"), "a_b  c d e");
  EXPECT_EQ(record_format::flatten("\xe9t\xe9 \"x\" <y>"), "\xe9t\xe9 \"x\" <y>");
  EXPECT_EQ(record_format::flatten(""), "");
}

TEST(RelationRecord, FormatEndsEveryFieldWithHashAndTheLineWithCrLf) {
  const std::string line = record_format::format_record(sample_fields());
  EXPECT_EQ(line, "cause#False#False#False#SN#<1> a#1#1#<2> b#2#2#/d/t.rs3.lorvan#0######\r\n");
  EXPECT_EQ(std::count(line.begin(), line.end(), '#'), 18);
}

TEST(RelationRecord, SplitIsTheInverseOfFormatForFlattenedFields) {
  const auto fields = sample_fields();
  std::string line = record_format::format_record(fields);
  line.resize(line.size() - 2);  // without CR LF, as record_lines hands it over
  EXPECT_EQ(record_format::split_record(line), fields);
}

TEST(RelationRecord, SplitShortAndLongLines) {
  // Fields that a short line does not reach come back empty instead of failing.
  auto short_fields = record_format::split_record("a#b");
  EXPECT_EQ(short_fields[0], "a");
  EXPECT_EQ(short_fields[1], "b");
  for (std::size_t k = 2; k < field_count; ++k) EXPECT_EQ(short_fields[k], "") << k;

  auto adjacent = record_format::split_record("a##c#");
  EXPECT_EQ(adjacent[1], "");
  EXPECT_EQ(adjacent[2], "c");

  // Builds "0#1#...17#beyond#more", 20 pieces for 18 fields. The last field must be "17" alone and
  // not take in the surplus.
  std::string long_line;
  for (std::size_t k = 0; k < field_count; ++k) long_line += std::to_string(k) + "#";
  long_line += "beyond#more";
  auto long_fields = record_format::split_record(long_line);
  EXPECT_EQ(long_fields[17], "17");
}

TEST(RelationRecord, LinesEndAtCrLfOrLfOrCrAndSkipBlankRuns) {
  const std::string crlf = "r1\r\nr2\r\n";
  // Starts with a blank line, has a run of blank lines in the middle and ends without a line
  // break, yet yields the same two records as the plain CR LF content.
  const std::string mixed = "\r\nr1\n\n\r\nr2";
  for (const std::string& content : {crlf, mixed}) {
    auto lines = record_format::record_lines(content);
    ASSERT_EQ(lines.size(), 2u) << content;
    EXPECT_EQ(lines[0].text, "r1");
    EXPECT_EQ(lines[1].text, "r2");
  }
  auto lines = record_format::record_lines("a\rb\r\n\r\nc");
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].line_number, 1u);
  EXPECT_EQ(lines[1].line_number, 2u);
  EXPECT_EQ(lines[2].line_number, 4u);
  EXPECT_TRUE(record_format::record_lines("").empty());
}

// A file read in pieces gives the lines of the whole, wherever the pieces are cut: inside a
// line, between the CR and the LF of one line break, or right after either.
TEST(RelationRecord, LinesReadInPiecesAreTheLinesOfTheWhole) {
  const std::string content = "\r\nr1\n\n\r\nlong record line#x#\r\r\nlast";
  std::vector<std::pair<std::size_t, std::string>> whole;
  for (const auto& line : record_format::record_lines(content))
    whole.emplace_back(line.line_number, std::string(line.text));
  ASSERT_EQ(whole.size(), 3u);
  EXPECT_EQ(whole[2], std::make_pair(std::size_t{7}, std::string("last")));
  // Takes each pair of cuts with cut <= second, so pieces may also be empty, at the start, in the
  // middle or at the end.
  for (std::size_t cut = 0; cut <= content.size(); ++cut) {
    for (std::size_t second = cut; second <= content.size(); ++second) {
      std::vector<std::pair<std::size_t, std::string>> pieces;
      record_format::line_reader reader;
      auto take = [&](const record_format::record_line& line) {
        // The text is copied at once, so the comparison does not depend on how long the reader
        // keeps the bytes behind it.
        pieces.emplace_back(line.line_number, std::string(line.text));
      };
      const std::string_view all = content;
      reader.feed(all.substr(0, cut), false, take);
      reader.feed(all.substr(cut, second - cut), false, take);
      // The flag true marks the end of the input. Without it "last", which no line break closes,
      // could not be told from a line still to be continued.
      reader.feed(all.substr(second), true, take);
      EXPECT_EQ(pieces, whole) << "cut at " << cut << " and " << second;
    }
  }
}

TEST(RelationRecord, UpperAsciiChangesOnlyAsciiLetters) {
  EXPECT_EQ(record_format::upper_ascii("sn"), "SN");
  EXPECT_EQ(record_format::upper_ascii("nn-x1\xE9"), "NN-X1\xE9");
  EXPECT_EQ(record_format::upper_ascii(""), "");
}

TEST(RelationRecord, IntegerFieldsAndStrictParsing) {
  for (std::size_t k = 0; k < field_count; ++k) {
    const std::string_view name = record_format::field_names[k];
    const bool integer =
        name == "L1" || name == "H1" || name == "L2" || name == "H2" || name == "Segments_distance";
    EXPECT_EQ(record_format::is_integer_field(k), integer) << name;
  }
  struct row {
    const char* text;
    bool ok;
    int value;
  };
  // The rows include both ends of the 32-bit range and the first value above it. The lowest value
  // is written as -2147483647 - 1 because 2147483648 does not fit an int literal.
  const row rows[] = {{"0", true, 0},
                      {"-3", true, -3},
                      {"+7", true, 7},
                      {"2147483647", true, 2147483647},
                      {"-2147483648", true, -2147483647 - 1},
                      {"2147483648", false, 0},
                      {"", false, 0},
                      {"-", false, 0},
                      {" 1", false, 0},
                      {"1 ", false, 0},
                      {"1a", false, 0},
                      {"99999999999999999999", false, 0}};
  for (const row& r : rows) {
    // The start value matches no row, so a successful parse that forgot to store its result would
    // show. After a failed parse the value is not looked at.
    int value = 12345;
    EXPECT_EQ(record_format::parse_int32(r.text, value), r.ok) << r.text;
    if (r.ok) {
      EXPECT_EQ(value, r.value) << r.text;
    }
  }
}

TEST(RelationRecord, NameTestIsExactAndAnywhere) {
  EXPECT_TRUE(record_format::has_record_extension("t01.rs3.lorvan"));
  EXPECT_TRUE(record_format::has_record_extension("t01.rs3.lorvan.bak"));
  EXPECT_FALSE(record_format::has_record_extension("t01.rs3.LORVAN"));
  EXPECT_FALSE(record_format::has_record_extension("t01.rs3"));
}

}  // namespace
