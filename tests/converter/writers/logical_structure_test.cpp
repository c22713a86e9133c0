/*
 * Runs the logical-structure writer on small hand-built trees, first as the string logical_term
 * returns, then as the bytes write_logical_structure leaves on disk. The tree supplies the term in
 * _RSTrees.txt and the declared nodes of the state supply the lines of _segmentos.txt, so the
 * second can be filled while the first is empty. The last argument of both functions puts the
 * segment texts into the term, and the segment file is then left untouched. Output names are built
 * from the input path, so the tests that write files each use a temporary folder of their own.
 */
#include <gtest/gtest.h>

#include "converter/writers/writers.h"
#include "tree_builders.h"

namespace {

using namespace writers_test;

// Listing depends on this flag: node 3 below is given a text without it and must stay out of the
// segment file.
void declare(tessmark::tessmark_state& state, int id, const std::string& text) {
  state.nodes[id].declared = true;
  state.nodes[id].text = text;
}

TEST(LogicalStructure, TermsOfBothModes) {
  auto root = relation("cause", "sn", leaf(1, "It \"rained\"."), leaf(2, ""));
  EXPECT_EQ(tessmark::logical_term(root.get(), false), "cause(s(1), n(2))");
  // Quotes within a text are not escaped: the pair around rained stands bare inside the pair that
  // encloses the segment.
  EXPECT_EQ(tessmark::logical_term(root.get(), true),
            "cause(s(\"1: It \"rained\".\"), n(\"2: \"))");

  auto list =
      relation("list", "nn", relation("list", "nn", leaf(1, "a"), leaf(2, "b")), leaf(3, "c"));
  // The inner list is a nucleus of the outer one, so its whole term is wrapped in n(...) just as
  // leaf 3 is.
  EXPECT_EQ(tessmark::logical_term(list.get(), false), "list(n(list(n(1), n(2))), n(3))");
  EXPECT_EQ(tessmark::logical_term(nullptr, false), "");
  // A leaf gets its status from relation(), so one standing alone has none and its term has no
  // n(...) or s(...) around it.
  auto single = leaf(4, "(x)");
  EXPECT_EQ(tessmark::logical_term(single.get(), true), "\"4: (x)\"");
}

TEST(LogicalStructure, FilesWithSegmentsSeparately) {
  temp_dir dir("separate");
  const std::string input = dir.file("t.rs3");
  tessmark::tessmark_state state;
  declare(state, 1, "a");
  declare(state, 2, "");
  declare(state, 5, "isolated but declared");
  declare(state, 5001, "a group, never listed");
  state.nodes[3].text = "left from an earlier file";  // not declared
  state.root = relation("cause", "ns", leaf(1, "a"), leaf(2, ""));
  tessmark::write_logical_structure(state, input, false);
  EXPECT_EQ(read_file(input + "_RSTrees.txt"), "cause(n(1), s(2))\r\n");
  EXPECT_EQ(read_file(input + "_segmentos.txt"), "1: a\r\n2: \r\n5: isolated but declared\r\n");
}

TEST(LogicalStructure, NoTreeStillListsTheSegments) {
  temp_dir dir("notree");
  const std::string input = dir.file("t.rs3");
  tessmark::tessmark_state state;
  declare(state, 1, "a");
  tessmark::write_logical_structure(state, input, false);
  EXPECT_EQ(read_file(input + "_RSTrees.txt"), "");
  EXPECT_TRUE(std::filesystem::exists(input + "_RSTrees.txt"));
  EXPECT_EQ(read_file(input + "_segmentos.txt"), "1: a\r\n");
}

TEST(LogicalStructure, SpansInStructureLeavesAnOldSegmentFileAlone) {
  temp_dir dir("inline");
  const std::string input = dir.file("t.rs3");
  {
    std::ofstream old(input + "_segmentos.txt", std::ios::binary);
    old << "old";
  }
  {
    // The old text is longer than the new term, so a write that did not truncate would leave a
    // tail behind.
    std::ofstream old(input + "_RSTrees.txt", std::ios::binary);
    old << "a much longer old structure that must go";
  }
  tessmark::tessmark_state state;
  declare(state, 1, "a");
  state.root = leaf(1, "a");
  tessmark::write_logical_structure(state, input, true);
  EXPECT_EQ(read_file(input + "_RSTrees.txt"), "\"1: a\"\r\n");
  EXPECT_EQ(read_file(input + "_segmentos.txt"), "old");
}

TEST(LogicalStructure, UnwritableFolderNamesTheFile) {
  temp_dir dir("fail");
  const std::string input = dir.file("missing/t.rs3");
  tessmark::tessmark_state state;
  try {
    tessmark::write_logical_structure(state, input, false);
    FAIL() << "no exception";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find(input + "_RSTrees.txt"), std::string::npos);
  }
}

}  // namespace
