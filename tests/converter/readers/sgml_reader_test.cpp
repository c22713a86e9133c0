/*
 * Feeds small SGML texts to read_sgml through a scratch file named t.sgml and checks what it
 * leaves behind. One table holds inputs that are accepted, with the nodes they must declare; a
 * second holds inputs that are refused, with the message and whether it ends the program or only
 * the run. GoogleTest turns every row into a test of its own, named after the row. The two tests
 * at the end stand apart from the tables: one builds its input in a loop, the other needs a path
 * where no file exists.
 */
#include <string>
#include <vector>

#include "converter/readers/readers.h"
#include "reader_test_support.h"

namespace tessmark_test {
namespace {

using tessmark::fatal_stop;
using tessmark::run_failure;

// An accepted input and the nodes it must declare. In the expected nodes, a parent of -1 with an
// empty relation stands for an element that gave its id alone, and the last member is true for
// multinuc elements.
struct sgml_case {
  // Becomes the end of the test's name, so it must be unique within the table and hold only
  // letters, digits and underscores.
  const char* name;
  std::string content;
  // Listed by rising id and not in file order: ByteOrderMarkSkipped declares 5001 before 1, yet
  // expects 1 first.
  std::vector<expected_node> expected;
};

// Test names show the case name rather than the bytes of the case.
void PrintTo(const sgml_case& c, std::ostream* os) { *os << c.name; }

// GoogleTest ties a parameter type to a fixture class, so the accepted and the refused cases each
// need their own.
class SgmlReadTest : public scratch_test, public ::testing::WithParamInterface<sgml_case> {};

TEST_P(SgmlReadTest, DeclaresNodes) {
  tessmark::read_sgml(*state_, log_, write("t.sgml", GetParam().content));
  EXPECT_EQ(declared_nodes(*state_), GetParam().expected);
  // The state keeps its own count beside the nodes, so a node counted twice or not at all fails
  // here even when the list above matches.
  EXPECT_EQ(state_->node_count, static_cast<int>(GetParam().expected.size()));
  // Accepted input must also be silent, including the odd rows where the text is cut by the end of
  // the file or by code 26.
  EXPECT_TRUE(ui_.messages.empty());
}

// The text rows fix how white space is treated: leading spaces and line breaks go, and a later
// line break with the white space around it leaves one space, so "one \n\ttwo" gives "one two".
// Inner and trailing spaces stay, as in "a  b ". In Code26InsideText the literal is split after
// \x1a because a hex escape takes in every hex digit that follows, and the "c" would otherwise
// become part of it.
INSTANTIATE_TEST_SUITE_P(
    Cases, SgmlReadTest,
    ::testing::Values(
        sgml_case{"SmallTree",
                  "<node id=1 parent=5001 relname=span>The rain stopped,</node>\r\n"
                  "<node id=2 parent=5001 relname=result>so we went out.</node>\r\n"
                  "<span id=5001>\r\n",
                  {{1, 5001, "span", "The rain stopped,", false},
                   {2, 5001, "result", "so we went out.", false},
                   {5001, -1, "", "", false}}},
        sgml_case{"SpanIdOnlyIgnoresRestOfLine",
                  "<span id=5001> whatever=5 follows\n",
                  {{5001, -1, "", "", false}}},
        sgml_case{"MultinucWithThreeValues",
                  "<multinuc id=5002 parent=5003 relname=list>\n",
                  {{5002, 5003, "list", "", true}}},
        sgml_case{"MultinucIdOnly", "<multinuc id=5002>\n", {{5002, -1, "", "", true}}},
        sgml_case{"ByteOrderMarkSkipped",
                  "\xEF\xBB\xBF<span id=5001>\r\n<node id=1 parent=5001 relname=span>a</node>\r\n",
                  {{1, 5001, "span", "a", false}, {5001, -1, "", "", false}}},
        sgml_case{"TextOverTwoLines",
                  "<node id=1 parent=2 relname=span>first half\nsecond half</node>\n",
                  {{1, 2, "span", "first half second half", false}}},
        sgml_case{"LineBreakBeforeClosingTagLeavesOneSpace",
                  "<node id=1 parent=2 relname=span>text\r\n</node>\n",
                  {{1, 2, "span", "text ", false}}},
        sgml_case{"NoSpaceDoubledAtLineEnd",
                  "<node id=1 parent=2 relname=span>one \n\ttwo</node>\n",
                  {{1, 2, "span", "one two", false}}},
        sgml_case{"LeadingSpacesDroppedInnerSpacesKept",
                  "<node id=1 parent=2 relname=span>   a  b </node>\n",
                  {{1, 2, "span", "a  b ", false}}},
        sgml_case{"LeadingLineBreakDropped",
                  "<node id=1 parent=2 relname=span>\nafter</node>\n",
                  {{1, 2, "span", "after", false}}},
        sgml_case{"AfterClosingTagIgnored",
                  "<node id=1 parent=2 relname=span>x</node> junk <node id=9>\n"
                  "<node id=3 parent=2 relname=span>y</node>\n",
                  {{1, 2, "span", "x", false}, {3, 2, "span", "y", false}}},
        sgml_case{
            "EmptyText", "<node id=1 parent=2 relname=span></node>\n", {{1, 2, "span", "", false}}},
        sgml_case{"ExtraAttributesAndAngles",
                  "<node id=1 parent=2 relname=span type=x >> text</node>\n",
                  {{1, 2, "span", "text", false}}},
        sgml_case{"ValuesTakenAsWritten",
                  "<node id=1 parent=2 relname=\"span\">x</node>\n",
                  {{1, 2, "\"span\"", "x", false}}},
        sgml_case{"EmptyLinesBetweenElements",
                  "<span id=5001>\n\n\r\n<span id=5002>\n",
                  {{5001, -1, "", "", false}, {5002, -1, "", "", false}}},
        sgml_case{"Code26EndsFile",
                  "<node id=1 parent=2 relname=span>x</node>\n\x1a garbage\n",
                  {{1, 2, "span", "x", false}}},
        sgml_case{"Code26InsideText",
                  "<node id=1 parent=2 relname=span>ab\x1a"
                  "c</node>\n",
                  {{1, 2, "span", "ab", false}}},
        sgml_case{"TextCutByEndOfFileKept",
                  "<node id=1 parent=2 relname=span>abc",
                  {{1, 2, "span", "abc", false}}},
        sgml_case{"SpanIdAtEndOfFile", "<span id=7", {{7, -1, "", "", false}}},
        sgml_case{"HighestIds",
                  "<span id=10000 parent=10000 relname=span>\n",
                  {{10000, 10000, "span", "", false}}},
        sgml_case{"BytesPassThrough",
                  "<node id=1 parent=2 relname=caus\xe9>caf\xc3\xa9 &amp;</node>\n",
                  {{1, 2, "caus\xe9", "caf\xc3\xa9 &amp;", false}}}),
    [](const auto& info) { return std::string(info.param.name); });

// What ends the program (fatal) and what ends only the run, with the message each gives.
struct sgml_error_case {
  // Used as the test's name, under the same limits as in the table of accepted inputs.
  const char* name;
  std::string content;
  // Also decides the form of the message: fatal texts name no place, while the others go on from
  // the path with a line number, as in ":2: 'x12' is not a valid integer".
  bool fatal;
  std::string message;  // fatal: exact; otherwise: what follows "t.sgml"
};

// Test names show the case name rather than the bytes of the case.
void PrintTo(const sgml_error_case& c, std::ostream* os) { *os << c.name; }

class SgmlErrorTest : public scratch_test, public ::testing::WithParamInterface<sgml_error_case> {};

TEST_P(SgmlErrorTest, Reports) {
  const sgml_error_case& c = GetParam();
  // The path is kept because messages that end only the run begin with it, and it depends on the
  // scratch folder.
  std::string path = write("t.sgml", c.content);
  expect_reader_error(tessmark::read_sgml, path, c.fatal, c.message);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SgmlErrorTest,
    ::testing::Values(
        sgml_error_case{"LeadingSpace", " <span id=5001>\n", true, "Error: < is missing!"},
        sgml_error_case{"LeadingBlankLine", "\n<span id=5001>\n", true, "Error: < is missing!"},
        sgml_error_case{"PlainTextLine", "<span id=5001>\nsome text\n", true,
                        "Error: < is missing!"},
        sgml_error_case{"Redeclared",
                        "<span id=5001>\n<multinuc id=5001 parent=5002 relname=list>\n", true,
                        "Error: node redeclared in RST tree!"},
        sgml_error_case{"NodeWithoutClosingTagRunsIntoNextNode",
                        "<span id=5001>\n<node id=3 parent=5001 relname=span>kneaded the dough\n"
                        "<node id=4 parent=5001 relname=span>and baked it</node>\n",
                        false, ":2: segment 3 has no closing tag"},
        sgml_error_case{"NodeWithoutClosingTagRunsIntoSpan",
                        "<node id=3 parent=5001 relname=span>kneaded\nthe dough\n<span id=5001>\n",
                        false, ":1: segment 3 has no closing tag"},
        sgml_error_case{"InvalidId", "<span id=5001>\n<node id=x12 parent=2 relname=a>x</node>\n",
                        false, ":2: 'x12' is not a valid integer"},
        sgml_error_case{"InvalidParent", "<node id=1 parent=5o01 relname=span>x</node>\n", false,
                        ":1: '5o01' is not a valid integer"},
        sgml_error_case{"NodeIdWithoutSpace", "<node id=1>x</node>\n", false,
                        ":1: '1>x</node>' is not a valid integer"},
        sgml_error_case{"IdZero", "<span id=0>\n", false, ":1: id 0 is outside 1..10000"},
        sgml_error_case{"IdTooHigh", "<span id=10001>\n", false,
                        ":1: id 10001 is outside 1..10000"},
        sgml_error_case{"ParentOutOfRange", "<node id=1 parent=-1 relname=span>x</node>\n", false,
                        ":1: parent id -1 is outside 1..10000"},
        sgml_error_case{"UnknownElementName", "<span id=5001>\n<Node id=1 parent=2 relname=a>\n",
                        false,
                        ":2: unknown element 'Node' (only node, span and multinuc are read)"},
        sgml_error_case{"SpanWithTwoValues", "<span id=5001 parent=5002>\n<span id=5002>\n", false,
                        ":1: a 'span' element needs either its id alone or its id, a parent id "
                        "and a relation name"},
        sgml_error_case{"NodeWithTwoValues", "<node id=1 parent=2>x</node>\n", false,
                        ":1: '2>x</node>' is not a valid integer"},
        sgml_error_case{"NodeMissingRelation", "<node id=1 parent=2\n", false,
                        ":1: a 'node' element needs an id, a parent id and a relation name"},
        sgml_error_case{"StartTagNotClosedOnItsLine",
                        "<node id=1 parent=2 relname=span\n>text</node>\n", false,
                        ":1: the 'node' start tag does not end with '>' on its line"},
        sgml_error_case{"EndOfFileInsideStartTag", "<span id=5001>\n<node id=1 parent=2 rel", false,
                        ":2: the file ends inside a 'node' element"}),
    [](const auto& info) { return std::string(info.param.name); });

// Fills the tree to exactly max_nodes with distinct ids, which must all be accepted, and then adds
// one element more.
TEST_F(scratch_test, SgmlTooManyNodesIsFatal) {
  std::string content;
  for (int id = 1; id <= tessmark::max_nodes; ++id)
    content += "<span id=" + std::to_string(id) + ">\n";
  // Id 1 is in range but already declared, so this element breaks two rules at once. The message
  // expected below shows that the full tree must be noticed before the repeated id.
  content += "<span id=1>\n";
  EXPECT_THROW(tessmark::read_sgml(*state_, log_, write("t.sgml", content)), fatal_stop);
  // The text must reach the user interface once, as its only message, besides the exception being
  // thrown.
  EXPECT_EQ(ui_.messages,
            std::vector<std::string>{"Error: there are too many nodes in the RST tree!"});
}

TEST_F(scratch_test, SgmlMissingFileFailsTheRunNamingIt) {
  std::string path = (dir_ / "absent.sgml").string();
  // Caught by hand rather than with EXPECT_THROW, because the text of the exception is checked
  // too.
  try {
    tessmark::read_sgml(*state_, log_, path);
    // Reached only if the reader returns normally; without it a missing exception would let the
    // test pass.
    FAIL() << "no failure";
  } catch (const run_failure& failure) {
    // rfind with position 0 tests for a prefix, so whatever follows these words, such as a reason
    // from the system, is left open.
    EXPECT_EQ(std::string(failure.what()).rfind(path + ": cannot open the file", 0), 0u)
        << failure.what();
  }
}

}  // namespace
}  // namespace tessmark_test
