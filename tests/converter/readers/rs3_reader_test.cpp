/*
 * Checks how read_rs3 fills the node table from RS3 text and how it refuses text it cannot use. A
 * table case is written to t.rs3 in the scratch folder and read into the fixture's state_; the
 * good cases then compare the declared entries, the multinuclear names and the node count, while
 * the bad ones go through expect_reader_error. Segments keep their number as table id and groups
 * stand 5000 higher, so both kinds share one table. Two separate tests cover the limit on
 * multinuclear declarations and a file that cannot be opened.
 */
#include <string>
#include <vector>

#include "converter/readers/readers.h"
#include "reader_test_support.h"

namespace tessmark_test {
namespace {

using tessmark::fatal_stop;
using tessmark::run_failure;

struct rs3_case {
  const char* name;
  // A case need not be a whole document: many hold just a line or two without rst or body tags,
  // and the reader is expected to take them.
  std::string content;
  // Entries stand in ascending table id, as declared_nodes returns them, whatever their order in
  // the file. A parent of -1 means that the element names none; relation and text are empty where
  // the file gives none.
  std::vector<expected_node> expected;
  // Empty by default, so a case without multinuclear declarations can leave it out and still
  // checks that no name was added.
  std::vector<std::string> multinuc = {};
};

// Test names show the case name rather than the bytes of the case.
void PrintTo(const rs3_case& c, std::ostream* os) { *os << c.name; }

class Rs3ReadTest : public scratch_test, public ::testing::WithParamInterface<rs3_case> {};

TEST_P(Rs3ReadTest, DeclaresNodes) {
  tessmark::read_rs3(*state_, log_, write("t.rs3", GetParam().content));
  EXPECT_EQ(declared_nodes(*state_), GetParam().expected);
  EXPECT_EQ(state_->multinuc_relations, GetParam().multinuc);
  // The count covers declared entries alone. A parent that is named but not declared, such as 5008
  // in ParentNamingNothingStillMovesUp, does not raise it.
  EXPECT_EQ(state_->node_count, static_cast<int>(GetParam().expected.size()));
}

// Declares two multinuclear names around one of type "rst", so a case that uses it must expect
// "joint" and "sequence" but not "elaboration". It leaves the body open; the case has to add the
// elements and the closing tags.
const std::string header =
    "<rst>\n"
    "\t<header>\n"
    "\t\t<relations>\n"
    "\t\t\t<rel name=\"joint\" type=\"multinuc\"/>\n"
    "\t\t\t<rel name=\"elaboration\" type=\"rst\"/>\n"
    "\t\t\t<rel name=\"sequence\" type=\"multinuc\" />\n"
    "\t\t</relations>\n"
    "\t</header>\n"
    "\t<body>\n";

// A parent id names a segment if the file has one with that id, even further down, and otherwise a
// group: in UngroupedParentIsGroup parent 3 stays 3 and parent 9 becomes 5009. In HighestIds both
// kinds use 5000, so the segment's parent is entry 5000 and the group is 10000. Ascending ids keep
// their gaps (1, 2, 4 in WholeFile). Ids out of order or from zero are numbered anew: segments 1,
// 19, 2 become 1, 2, 3 and group 20 becomes 5004, the next number after the segments plus 5000.
INSTANTIATE_TEST_SUITE_P(
    Cases, Rs3ReadTest,
    ::testing::Values(
        rs3_case{"WholeFile",
                 header +
                     "\t\t<segment id=\"1\" parent=\"3\" relname=\"span\">We planted beans,"
                     "</segment>\n"
                     "\t\t<segment id=\"2\" parent=\"3\" relname=\"elaboration\">green ones."
                     "</segment>\n"
                     "\t\t<segment id=\"4\" parent=\"2\" relname=\"joint\">And peas.</segment>\n"
                     "\t\t<group id=\"3\" type=\"span\" parent=\"7\" relname=\"joint\"/>\n"
                     "\t\t<group id=\"7\" type=\"multinuc\"/>\n"
                     "\t</body>\n"
                     "</rst>\n",
                 {{1, 5003, "span", "We planted beans,", false},
                  {2, 5003, "elaboration", "green ones.", false},
                  {4, 2, "joint", "And peas.", false},
                  {5003, 5007, "joint", "", false},
                  {5007, -1, "", "", true}},
                 {"joint", "sequence"}},
        rs3_case{
            "DeclarationWithTypeFirst", "<rel type=\"multinuc\" name=\"list\"/>\n", {}, {"list"}},
        rs3_case{"SegmentOverThreeLines",
                 "<segment id=\"1\">one \r\ntwo\r\n\tthree</segment>\n",
                 {{1, -1, "", "one two three", false}}},
        rs3_case{"LeadingSpacesLostTrailingKept",
                 "<segment id=\"1\">   text  </segment>\n",
                 {{1, -1, "", "text  ", false}}},
        rs3_case{"TextStartingWithLineBreaks",
                 "<segment id=\"1\" parent=\"2\" relname=\"span\">\n\ntext</segment>\n"
                 "<segment id=\"2\" />\n",
                 {{1, 2, "span", "text", false}, {2, -1, "", "", false}}},
        rs3_case{"EntitiesNotDecoded",
                 "<segment id=\"1\">Tom &amp; Jerry&#39;s</segment>\n",
                 {{1, -1, "", "Tom &amp; Jerry&#39;s", false}}},
        rs3_case{"UngroupedParentIsGroup",
                 "<segment id=\"1\" parent=\"9\" relname=\"span\">a</segment>\n"
                 "<segment id=\"2\" parent=\"3\" relname=\"cause\">b</segment>\n"
                 "<segment id=\"3\">c</segment>\n"
                 "<group id=\"9\" type=\"span\" />\n",
                 {{1, 5009, "span", "a", false},
                  {2, 3, "cause", "b", false},
                  {3, -1, "", "c", false},
                  {5009, -1, "", "", false}}},
        rs3_case{"ParentNamingNothingStillMovesUp",
                 "<segment id=\"1\" parent=\"8\" relname=\"span\">a</segment>\n",
                 {{1, 5008, "span", "a", false}}},
        rs3_case{"SegmentOnTheLineOfBody",
                 "<body><segment id=\"1\">a</segment>\n<segment id=\"2\">b</segment>\n",
                 {{1, -1, "", "a", false}, {2, -1, "", "b", false}}},
        rs3_case{"AttributesByNameInAnyOrderAndQuote",
                 "<segment relname='span' parent=\"3\" id=\"1\">a</segment>\n"
                 "<group parent = \"7\" relname=\"x\" id=\"3\" type='multinuc'/>\n",
                 {{1, 5003, "span", "a", false}, {5003, 5007, "x", "", true}}},
        rs3_case{"SegmentTagSplitBeforeItsAttributes",
                 "<rst>\n<body>\n<segment\n id=\"1\">a</segment>\n</body>\n</rst>\n",
                 {{1, -1, "", "a", false}}},
        rs3_case{"DeclarationCommentAndDoctypePassedOver",
                 "<?xml version=\"1.0\"?>\n<!DOCTYPE rst [<!ELEMENT rst ANY>]>\n"
                 "<!-- <segment id=\"9\">not read</segment> -->\n<segment id=\"1\">a</segment>\n",
                 {{1, -1, "", "a", false}}},
        rs3_case{"RawAmpersandEscaped",
                 "<segment id=\"1\">Tom & Jerry &amp; &#39; &#x27; &c</segment>\n",
                 {{1, -1, "", "Tom &amp; Jerry &amp; &#39; &#x27; &amp;c", false}}},
        // Segment ids out of file order: segments 1..n in file order, groups after them.
        rs3_case{"RenumberedInFileOrder",
                 "<segment id=\"1\" parent=\"20\" relname=\"span\">a</segment>\n"
                 "<segment id=\"19\" parent=\"1\" relname=\"e\">b</segment>\n"
                 "<segment id=\"2\" parent=\"20\" relname=\"x\">c</segment>\n"
                 "<group id=\"20\" type=\"span\"/>\n",
                 {{1, 5004, "span", "a", false},
                  {2, 1, "e", "b", false},
                  {3, 5004, "x", "c", false},
                  {5004, -1, "", "", false}}},
        rs3_case{
            "IdsFromZeroRenumbered",
            "<segment id=\"0\" parent=\"2\" relname=\"span\">a</segment>\n"
            "<segment id=\"1\" parent=\"9\" relname=\"e\">b</segment>\n"
            "<group id=\"2\" type=\"span\"/>\n",
            {{1, 5003, "span", "a", false}, {2, 5004, "e", "b", false}, {5003, -1, "", "", false}}},
        rs3_case{"LastLineWithoutBreak",
                 "<group id=\"1\" type=\"multinuc\" />",
                 {{5001, -1, "", "", true}}},
        rs3_case{"Code26EndsFile",
                 "<segment id=\"1\">a</segment>\n\x1a<segment id=\"2\">b</segment>\n",
                 {{1, -1, "", "a", false}}},
        rs3_case{"SegmentCutByEndOfFileKeepsItsText",
                 "<segment id=\"1\">last words\n",
                 {{1, -1, "", "last words ", false}}},
        rs3_case{"HighestIds",
                 "<segment id=\"5000\" parent=\"5000\" relname=\"span\">a</segment>\n"
                 "<group id=\"5000\" type=\"span\" />\n",
                 {{5000, 5000, "span", "a", false}, {10000, -1, "", "", false}}},
        rs3_case{"SignalsAndSecedgesIgnored",
                 "<segment id=\"1\">a</segment>\n"
                 "<signals>\n<signal source=\"1\" type=\"dm\" subtype=\"x\" tokens=\"1\"/>\n"
                 "</signals>\n",
                 {{1, -1, "", "a", false}}}),
    [](const auto& info) { return std::string(info.param.name); });

struct rs3_error_case {
  const char* name;
  std::string content;
  // Chooses the branch of expect_reader_error: true expects fatal_stop with the message shown and
  // logged, false expects run_failure with nothing shown.
  bool fatal;
  // A text that is not fatal begins with the colon and line number, because expect_reader_error
  // puts the path in front of it.
  std::string message;  // fatal: exact; otherwise: what follows "t.rs3"
};

// Test names show the case name rather than the bytes of the case.
void PrintTo(const rs3_error_case& c, std::ostream* os) { *os << c.name; }

class Rs3ErrorTest : public scratch_test, public ::testing::WithParamInterface<rs3_error_case> {};

TEST_P(Rs3ErrorTest, Reports) {
  const rs3_error_case& c = GetParam();
  std::string path = write("t.rs3", c.content);
  expect_reader_error(tessmark::read_rs3, path, c.fatal, c.message);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Rs3ErrorTest,
    ::testing::Values(
        rs3_error_case{"Redeclared",
                       "<segment id=\"1\">a</segment>\n<segment id=\"1\">b</segment>\n", true,
                       "Error: node redeclared in RST tree!"},
        rs3_error_case{"GroupRedeclaredInAFileThatKeepsItsIds",
                       "<segment id=\"1\">a</segment>\n<group id=\"2\" type=\"span\"/>\n"
                       "<group id=\"2\" type=\"span\"/>\n",
                       true, "Error: node redeclared in RST tree!"},
        rs3_error_case{"SegmentWithoutClosingTagRunsIntoNextSegment",
                       "<rst>\n<body>\n<segment id=\"3\" parent=\"5\" relname=\"x\">kneaded the "
                       "dough\n<segment id=\"4\" parent=\"5\" relname=\"x\">baked</segment>\n",
                       false, ":3: segment 3 has no closing tag"},
        rs3_error_case{"SegmentWithoutClosingTagOnOneLineWithTheNext",
                       "<segment id=\"3\">a <segment id=\"4\">b</segment>\n", false,
                       ":1: segment 3 has no closing tag"},
        rs3_error_case{"SegmentWithoutClosingTagRunsIntoGroup",
                       "<segment id=\"3\" parent=\"5\" relname=\"x\">a\n"
                       "  <group id=\"5\" type=\"span\"/>\n</body>\n",
                       false, ":1: segment 3 has no closing tag"},
        rs3_error_case{"SegmentWithoutClosingTagRunsIntoEndOfBody",
                       "<segment id=\"3\" parent=\"5\" relname=\"x\">a\n</body>\n</rst>\n", false,
                       ":1: segment 3 has no closing tag"},
        rs3_error_case{"InvalidIdNamesItsLine",
                       "<rst>\n<body>\n\n<segment id=\"x12\">a</segment>\n", false,
                       ":4: 'x12' is not a valid integer"},
        rs3_error_case{"InvalidParentOnSecondPhysicalLine",
                       "<segment id=\"1\"\n parent=\" 2\" relname=\"span\">a</segment>\n", false,
                       ":2: ' 2' is not a valid integer"},
        rs3_error_case{"InvalidGroupId", "<group id=\"\" type=\"span\"/>\n", false,
                       ":1: '' is not a valid integer"},
        rs3_error_case{"ParentOutOfRange",
                       "<group id=\"1\" type=\"span\" parent=\"6000\" relname=\"span\"/>\n", false,
                       ":1: parent id 6000 is outside 1..5000"},
        rs3_error_case{"SegmentWithoutQuotedId", "<segment id=1>a</segment>\n", false,
                       ":1: a segment needs a quoted id"},
        rs3_error_case{"SegmentParentWithoutRelation",
                       "<segment id=\"1\" parent=\"2\">a</segment>\n", false,
                       ":1: a segment with a parent needs quoted id, parent and relation name"},
        rs3_error_case{"GroupParentWithoutType",
                       "<group id=\"1\" parent=\"2\" relname=\"span\"/>\n", false,
                       ":1: a group with a parent needs quoted id, type, parent and relation "
                       "name"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(scratch_test, Rs3TooManyMultinucDeclarationsStopWithoutLogLine) {
  std::string content;
  // 101 declarations are one more than the table of names takes; the same limit and message apply
  // to load_multinuc_list.
  for (int i = 1; i <= 101; ++i) {
    content += "<rel name=\"r" + std::to_string(i) + "\" type=\"multinuc\"/>\n";
  }
  EXPECT_THROW(tessmark::read_rs3(*state_, log_, write("t.rs3", content)), fatal_stop);
  EXPECT_EQ(ui_.messages, std::vector<std::string>{"Error: too many multinuclear relations!"});
  // Unlike a redeclared node, this stop leaves no log line, which is why the test spells out its
  // checks instead of calling expect_reader_error with fatal set.
  EXPECT_TRUE(log_.lines().empty());
}

TEST_F(scratch_test, Rs3MissingFileFailsTheRunNamingIt) {
  std::string path = (dir_ / "absent.rs3").string();
  try {
    tessmark::read_rs3(*state_, log_, path);
    // FAIL() returns from the test, so a read that ends without an exception cannot pass for a
    // success.
    FAIL() << "no failure";
  } catch (const run_failure& failure) {
    // rfind with position 0 can match only at the very start, so the result 0 means that the text
    // begins with the path and this wording. Whatever follows is left open and is printed if the
    // check fails.
    EXPECT_EQ(std::string(failure.what()).rfind(path + ": cannot open the file", 0), 0u)
        << failure.what();
  }
}

}  // namespace
}  // namespace tessmark_test
