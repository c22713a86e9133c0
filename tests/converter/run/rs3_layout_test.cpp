// RS3 files in the layouts other tools write convert byte for byte as their twin written one
// element a line, with ids from 1 in file order; and a Potsdam file whose ids are out of file
// order converts in file order.
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "conversion_support.h"

namespace tessmark_test {
namespace {

namespace fs = std::filesystem;

// Segments 2 and 3 are joint under multinuclear group 5, segment 4 elaborates 3, and 5 is the span
// of root group 6, for which segment 1 is the preparation. Keep an "&amp;" in the text: the
// RawAmpersand case looks it up here, and without one find gives npos and replace throws
// out_of_range.
const std::string twin =
    "<rst>\n"
    "\t<header>\n"
    "\t\t<relations>\n"
    "\t\t\t<rel name=\"joint\" type=\"multinuc\"/>\n"
    "\t\t\t<rel name=\"preparation\" type=\"rst\"/>\n"
    "\t\t\t<rel name=\"elaboration\" type=\"rst\"/>\n"
    "\t\t</relations>\n"
    "\t</header>\n"
    "\t<body>\n"
    "\t\t<segment id=\"1\" parent=\"6\" relname=\"preparation\">Tom &amp; Jerry:</segment>\n"
    "\t\t<segment id=\"2\" parent=\"5\" relname=\"joint\">they ran,</segment>\n"
    "\t\t<segment id=\"3\" parent=\"5\" relname=\"joint\">they hid</segment>\n"
    "\t\t<segment id=\"4\" parent=\"3\" relname=\"elaboration\">behind the shed.</segment>\n"
    "\t\t<group id=\"5\" type=\"multinuc\" parent=\"6\" relname=\"span\"/>\n"
    "\t\t<group id=\"6\" type=\"span\"/>\n"
    "\t</body>\n"
    "</rst>\n";

// Group 4 is both the root and the parent of the two joint segments. The case compared with this
// twin types group 4 as span instead of multinuc, so equal output means the declared type makes no
// difference for this root.
const std::string multinuclear_twin =
    "<rst>\n"
    "\t<header>\n"
    "\t\t<relations>\n"
    "\t\t\t<rel name=\"joint\" type=\"multinuc\"/>\n"
    "\t\t\t<rel name=\"elaboration\" type=\"rst\"/>\n"
    "\t\t</relations>\n"
    "\t</header>\n"
    "\t<body>\n"
    "\t\t<segment id=\"1\" parent=\"4\" relname=\"joint\">They ran,</segment>\n"
    "\t\t<segment id=\"2\" parent=\"4\" relname=\"joint\">they hid</segment>\n"
    "\t\t<segment id=\"3\" parent=\"2\" relname=\"elaboration\">behind the shed.</segment>\n"
    "\t\t<group id=\"4\" type=\"multinuc\"/>\n"
    "\t</body>\n"
    "</rst>\n";

struct layout_case {
  // Also becomes the suffix of the test name, so it has to be unique among the cases and free of
  // spaces and hyphens.
  const char* name;
  std::string content;
  // A reference, so the string has to outlive every copy of the case. The two constants above have
  // static storage; a temporary given here would dangle.
  const std::string& twin;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// layout_case. Without it a failing case is shown as raw bytes.
void PrintTo(const layout_case& c, std::ostream* os) { *os << c.name; }

class Rs3LayoutTest : public conversion_test, public ::testing::WithParamInterface<layout_case> {
 protected:
  std::map<std::string, std::string> convert(const std::string& content) {
    // The qualification is needed: this one-argument overload hides the base's convert. Both sides
    // of a comparison pass through here, so they ask for the same outputs. The result maps a file
    // name such as doc.lorvan to its content.
    return conversion_test::convert(
        content, "rs3",
        {"logical-structure", "relation-records", "xml", "tree-statistics", "dis", "rsd"});
  }
};

TEST_P(Rs3LayoutTest, ConvertsAsItsTwin) {
  const std::map<std::string, std::string> twin_files = convert(GetParam().twin);
  // The six outputs asked for give eight files. Without this count, two conversions that both
  // returned nothing would compare equal below.
  EXPECT_EQ(twin_files.size(), 8u);
  // Map equality covers names as well as contents, so a missing or additional file fails just like
  // a changed byte.
  EXPECT_EQ(convert(GetParam().content), twin_files);
}

// Each case changes the layout and keeps the tree. IdsFromZero lowers every id and parent by one,
// so its segment 0 with parent 5 is the twin's segment 1 with parent 6. ElementsSplitOverLines
// also reorders attributes and uses single quotes. In CommentsAndDoctype segment 7 sits inside a
// comment and must not become a node.
INSTANTIATE_TEST_SUITE_P(
    Layouts, Rs3LayoutTest,
    ::testing::Values(
        layout_case{"WholeFileOnOneLine",
                    "<?xml version=\"1.0\" encoding=\"utf-8\"?><rst><header><relations>"
                    "<rel name=\"joint\" type=\"multinuc\"/><rel name=\"preparation\" "
                    "type=\"rst\"/><rel name=\"elaboration\" type=\"rst\"/></relations></header>"
                    "<body><segment id=\"1\" parent=\"6\" relname=\"preparation\">Tom &amp; "
                    "Jerry:</segment><segment id=\"2\" parent=\"5\" relname=\"joint\">they ran,"
                    "</segment><segment id=\"3\" parent=\"5\" relname=\"joint\">they hid</segment>"
                    "<segment id=\"4\" parent=\"3\" relname=\"elaboration\">behind the shed."
                    "</segment><group id=\"5\" type=\"multinuc\" parent=\"6\" relname=\"span\"/>"
                    "<group id=\"6\" type=\"span\"/></body></rst>",
                    twin},
        layout_case{"ElementsSplitOverLines",
                    "<rst>\n<header>\n<relations>\n"
                    "<rel\n name=\"joint\"\n type=\"multinuc\"\n/>\n"
                    "<rel type=\"rst\" name=\"preparation\"/>\n"
                    "<rel name='elaboration' type='rst'/>\n"
                    "</relations>\n</header>\n<body>\n"
                    "<segment\n\tid=\"1\"\n\tparent=\"6\"\n\trelname=\"preparation\"\n>Tom &amp; "
                    "Jerry:</segment>\n"
                    "<segment relname=\"joint\" parent=\"5\" id=\"2\">they ran,</segment>\n"
                    "<segment id=\"3\" parent=\"5\" relname=\"joint\">they hid</segment>\n"
                    "<segment id=\"4\" parent=\"3\" relname=\"elaboration\">behind the shed."
                    "</segment>\n"
                    "<group id=\"5\"\n type=\"multinuc\"\n parent=\"6\"\n relname=\"span\"/>\n"
                    "<group id=\"6\" type=\"span\"/>\n</body>\n</rst>\n",
                    twin},
        layout_case{"IdsFromZero",
                    "<rst>\n<header>\n<relations>\n"
                    "<rel name=\"joint\" type=\"multinuc\"/>\n"
                    "<rel name=\"preparation\" type=\"rst\"/>\n"
                    "<rel name=\"elaboration\" type=\"rst\"/>\n"
                    "</relations>\n</header>\n<body>\n"
                    "<segment id=\"0\" parent=\"5\" relname=\"preparation\">Tom &amp; "
                    "Jerry:</segment>\n"
                    "<segment id=\"1\" parent=\"4\" relname=\"joint\">they ran,</segment>\n"
                    "<segment id=\"2\" parent=\"4\" relname=\"joint\">they hid</segment>\n"
                    "<segment id=\"3\" parent=\"2\" relname=\"elaboration\">behind the shed."
                    "</segment>\n"
                    "<group id=\"4\" type=\"multinuc\" parent=\"5\" relname=\"span\"/>\n"
                    "<group id=\"5\" type=\"span\"/>\n</body>\n</rst>\n",
                    twin},
        layout_case{"CommentsAndDoctype",
                    "<?xml version=\"1.0\"?>\n<!DOCTYPE rst>\n<!-- written by hand -->\n" + twin +
                        "<!-- <segment id=\"7\">not read</segment> -->\n",
                    twin},
        layout_case{"RawAmpersand", std::string(twin).replace(twin.find("&amp;"), 5, "&"), twin},
        layout_case{"MultinuclearRootTypedSpanWithoutFinalLineFeed",
                    "<rst>\n<header>\n<relations>\n"
                    "<rel name=\"joint\" type=\"multinuc\"/>\n"
                    "<rel name=\"elaboration\" type=\"rst\"/>\n"
                    "</relations>\n</header>\n<body>\n"
                    "<segment id=\"1\" parent=\"4\" relname=\"joint\">They ran,</segment>\n"
                    "<segment id=\"2\" parent=\"4\" relname=\"joint\">they hid</segment>\n"
                    "<segment id=\"3\" parent=\"2\" relname=\"elaboration\">behind the shed."
                    "</segment>\n"
                    "<group id=\"4\" type=\"span\"/>\n</body>\n</rst>",
                    multinuclear_twin}),
    [](const auto& info) { return std::string(info.param.name); });

// RSTTool numbered segment 19 when it split it off, and saved it second: it is read second,
// as the preparation satellite of what follows.
TEST_F(Rs3LayoutTest, PotsdamSegmentsAreReadInFileOrder) {
  // Binary mode hands the converter the bytes as they are on disk, line ends included.
  std::ifstream in(fs::path(CORPUS_DIR) / "pcc-rs3" / "maz-00002.rs3", std::ios::binary);
  if (!in) GTEST_SKIP() << "corpus not found at " << CORPUS_DIR;
  // The empty braces make a default-constructed iterator, which marks the end of the stream.
  const std::map<std::string, std::string> files =
      convert(std::string(std::istreambuf_iterator<char>(in), {}));
  const std::string& texts = files.at("doc_segmentos.txt");
  // The segment saved as 19 comes out as 2. Cutting at the first "3: " checks that its line opens
  // the file and that segment 3 follows directly.
  EXPECT_EQ(texts.substr(0, texts.find("3: ")), "2: Die Litanei ist nicht neu :\r\n");
  // The new numbers have to reach the relation records too: 2 is related to 3, not 19 to its
  // neighbour.
  EXPECT_NE(files.at("doc.lorvan")
                .find("preparation#False#False#---#SN#<2> Die Litanei ist "
                      "nicht neu :#2#2#<3> Eltern beschweren sich"),
            std::string::npos);
}

}  // namespace
}  // namespace tessmark_test
