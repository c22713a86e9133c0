// The signals and secondary edges of an RS3 file, read whole for the dependency format.
#include <string>
#include <vector>

#include "converter/readers/readers.h"
#include "converter/readers/rs3_signals.h"
#include "reader_test_support.h"

namespace tessmark_test {
namespace {

// Each test calls read_rs3 first and then hands the same state_ and path to the second reader,
// which needs the filled state to turn the file's ids into table ids. Swapping the two calls would
// leave it no nodes to map to.
class RelationNotesTest : public scratch_test {
 protected:
  std::string rs4(const std::string& notes) {
    return write("t.rs4",
                 "<rst>\n<body>\n"
                 "<segment id=\"1\" parent=\"3\" relname=\"span\">It rained ,</segment>\n"
                 "<segment id=\"2\" parent=\"1\" relname=\"cause\">So we stayed .</segment>\n"
                 "<group id=\"3\" type=\"span\"/>\n"
                 "</body>\n" +
                     notes + "</rst>\n");
  }
};

TEST_F(RelationNotesTest, EverySignalAndEdgeInFileOrder) {
  const std::string path =
      rs4("<signals>\n"
          "<signal source=\"2\" type=\"dm\" subtype=\"dm\" tokens=\"4\" status=\"gold\"/>\n"
          "<signal source=\"3\" type=\"graphical\" subtype=\"layout\" tokens=\"\"/>\n"
          "<signal source=\"2-1\" type=\"orphan\" subtype=\"orphan\" tokens=\"5,4\"/>\n"
          "</signals>\n<secedges>\n"
          "<secedge id=\"2-1\" source=\"2\" target=\"1\" relname=\"cause\"/>\n"
          "<secedge id=\"3-9\" source=\"3\" target=\"9\" relname=\"cause\"/>\n"
          "</secedges>\n");
  tessmark::read_rs3(*state_, log_, path);
  const tessmark::rs3_relation_notes notes = tessmark::read_rs3_relation_notes(*state_, path);
  ASSERT_EQ(notes.signals.size(), 3u);
  EXPECT_EQ(notes.signals[0].node, 2);
  EXPECT_EQ(notes.signals[0].status, "gold");
  EXPECT_EQ(notes.signals[0].tokens, std::vector<int>{4});
  EXPECT_EQ(notes.signals[1].node, 5003);  // a raw id that names no segment names a group
  EXPECT_EQ(notes.signals[1].subtype, "layout");
  EXPECT_TRUE(notes.signals[1].tokens.empty());
  EXPECT_TRUE(notes.signals[1].status.empty());
  // "2-1" is the id of a secondary edge, not of a node, so node is -1 and the raw text stays in
  // source.
  EXPECT_EQ(notes.signals[2].node, -1);
  EXPECT_EQ(notes.signals[2].source, "2-1");
  // Tokens keep the order of the attribute; they are not sorted.
  EXPECT_EQ(notes.signals[2].tokens, (std::vector<int>{5, 4}));
  ASSERT_EQ(notes.secondary_edges.size(), 2u);
  EXPECT_EQ(notes.secondary_edges[0].id, "2-1");
  EXPECT_EQ(notes.secondary_edges[0].source, 2);
  EXPECT_EQ(notes.secondary_edges[0].target, 1);
  EXPECT_EQ(notes.secondary_edges[0].relation, "cause");
  // Here an undeclared id gives -1, whereas read_rs3 turns an undeclared parent into a group
  // number.
  EXPECT_EQ(notes.secondary_edges[1].target, -1);  // names no node
  EXPECT_EQ(notes.token_words,
            (std::vector<std::string>{"It", "rained", ",", "So", "we", "stayed", "."}));
}

// In a file numbered anew, signals and edges name the file's ids, and tokens follow the text.
TEST_F(RelationNotesTest, RenumberedFileMapsTheFilesIds) {
  // Segment ids 7 and 3 descend, so the file is numbered anew: 7 becomes 1, 3 becomes 2 and group
  // 0 becomes 5003.
  const std::string path =
      write("t.rs4",
            "<rst>\n<body>\n"
            "<segment id=\"7\" parent=\"0\" relname=\"span\">It rained ,</segment>\n"
            "<segment id=\"3\" parent=\"7\" relname=\"cause\">So we stayed .</segment>\n"
            "<group id=\"0\" type=\"span\"/>\n"
            "</body>\n<signals>\n"
            "<signal source=\"3\" type=\"dm\" subtype=\"dm\" tokens=\"4\"/>\n"
            "<signal source=\"0\" type=\"graphical\" subtype=\"layout\" tokens=\"\"/>\n"
            "</signals>\n<secedges>\n"
            "<secedge id=\"3-7\" source=\"3\" target=\"7\" relname=\"cause\"/>\n"
            "</secedges>\n</rst>\n");
  tessmark::read_rs3(*state_, log_, path);
  const tessmark::rs3_relation_notes notes = tessmark::read_rs3_relation_notes(*state_, path);
  ASSERT_EQ(notes.signals.size(), 2u);
  EXPECT_EQ(notes.signals[0].node, 2);
  EXPECT_EQ(notes.signals[1].node, 5003);
  ASSERT_EQ(notes.secondary_edges.size(), 1u);
  EXPECT_EQ(notes.secondary_edges[0].source, 2);
  EXPECT_EQ(notes.secondary_edges[0].target, 1);
  // Tokens count from 1 and the vector from 0, so token 4 is index 3. Segment 7 comes first in the
  // file and supplies tokens 1 to 3, despite its higher id.
  EXPECT_EQ(notes.token_words[3], "So");
  // Names shown to the user go back to the ids written in the file.
  EXPECT_EQ(tessmark::node_names(*state_, {1, 2, 5003}), "segment 7, segment 3 and group 0");
}

// An editor may write several elements on one line: each is read, none is dropped.
TEST_F(RelationNotesTest, ElementsThatShareALineAreEachRead) {
  const std::string path =
      rs4("<signals>\n"
          "<signal source=\"2\" type=\"dm\" tokens=\"4\"/><signal source=\"2\" type=\"dm\" "
          "tokens=\"5\"/> <signal source=\"1\" type=\"lexical\" tokens=\"1\"/>\n"
          "<signal source=\"2\" type=\"dm\" tokens=\"6\"/>\n"
          "</signals>\n<secedges><secedge id=\"2-1\" source=\"2\" target=\"1\" relname=\"cause\"/>"
          "<secedge id=\"1-2\" source=\"1\" target=\"2\" relname=\"result\"/></secedges>\n");
  tessmark::read_rs3(*state_, log_, path);

  const tessmark::rs3_signal_set set = tessmark::read_rs3_signals(*state_, log_, path, {"dm"});
  std::vector<std::pair<std::size_t, std::string>> signals;
  for (const auto& signal : set.signals) signals.emplace_back(signal.line, signal.token_list);
  EXPECT_EQ(signals,
            (std::vector<std::pair<std::size_t, std::string>>{{8, "4"}, {8, "5"}, {9, "6"}}));

  // This reader takes no such selection, so all four signals come back.
  const tessmark::rs3_relation_notes notes = tessmark::read_rs3_relation_notes(*state_, path);
  std::vector<std::string> types;
  // Joins type and source into one string, so "dm2" is a dm signal on node 2.
  for (const auto& signal : notes.signals) types.push_back(signal.type + signal.source);
  EXPECT_EQ(types, (std::vector<std::string>{"dm2", "dm2", "lexical1", "dm2"}));
  ASSERT_EQ(notes.secondary_edges.size(), 2u);
  EXPECT_EQ(notes.secondary_edges[1].relation, "result");
}

TEST_F(RelationNotesTest, ATokenThatIsNoNumberNamesFileAndLine) {
  const std::string path =
      rs4("<signals>\n<signal source=\"2\" type=\"dm\" subtype=\"dm\" tokens=\"4,x\"/>\n"
          "</signals>\n");
  // Stands outside the try block: the tree itself must read without failure, and the bad token may
  // stop only the second reader.
  tessmark::read_rs3(*state_, log_, path);
  try {
    tessmark::read_rs3_relation_notes(*state_, path);
    FAIL() << "no failure";
  } catch (const tessmark::run_failure& failure) {
    // The message quotes the one bad entry of "4,x", not the whole list.
    EXPECT_EQ(failure.what(), path + ":8: 'x' is not a valid integer");
  }
}

}  // namespace
}  // namespace tessmark_test
