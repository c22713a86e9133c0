/*
 * Checks how a .dis tree becomes a node table, and which error stops the run when it cannot.
 * Leaves keep their own numbers as segments; inner nodes are numbered on from the last leaf in
 * pre-order and stored 5000 higher. Parent links then depend on the nuclei: a lone nucleus hangs
 * on its group as span and carries the satellites, while several nuclei make the group
 * multinuclear and satellites hang on the group itself. The malformed cases compare the message
 * after the path, line number included.
 */
#include <string>
#include <vector>

#include "converter/readers/readers.h"
#include "reader_test_support.h"

namespace tessmark_test {
namespace {

class DisReadTest : public scratch_test {};

// Four leaves under a span node whose nucleus is a three-member multinuclear node with a
// satellite of its own, extents that do not match the children, and texts that hold
// parentheses, "_", entities' characters and line breaks.
const std::string mixed_tree =
    "( Root (span 1 9)\n"
    "  ( Satellite (leaf 1) (rel2par background) (text _!  (a) first_part_!) )\n"
    "  ( Nucleus (span 7 7) (rel2par span)\n"
    "    ( Nucleus (leaf 2) (rel2par list) (text _!x < y & z > w_!) )\n"
    "    ( Satellite (leaf 3) (rel2par elaboration) (text _!\ttab\r\nand\n\nlines _ !_!) )\n"
    "    ( Nucleus (span 4 4) (rel2par list)\n"
    "      ( Nucleus (leaf 4) (text _!last_!) )\n"
    "    )\n"
    "    ( Nucleus (leaf 5) (rel2par list) (text _!fifth_!) )\n"
    "  )\n"
    ")\n";

// The root becomes 5006, its nucleus 5007 and the one-leaf span inside that 5008. Leaf 1 hangs on
// 5007, the root's nucleus, but leaf 3 hangs on 5007 as the group, because that node has three
// nuclei. Leaf 4 has no rel2par and still gets span, being the only nucleus of 5008. The extents
// play no part. In the texts, outer blanks go, runs of blanks and line breaks become one space,
// and markup characters become entities.
TEST_F(DisReadTest, LeavesBecomeSegmentsAndInnerNodesGroupsInPreOrder) {
  tessmark::read_dis(*state_, log_, write("t.dis", mixed_tree));
  // Five leaves, so the groups are 6, 7 and 8, stored 5000 higher.
  const std::vector<expected_node> expected = {
      {1, 5007, "background", "(a) first_part", false},
      {2, 5007, "list", "x &lt; y &amp; z &gt; w", false},
      {3, 5007, "elaboration", "tab and lines _ !", false},
      {4, 5008, "span", "last", false},
      {5, 5007, "list", "fifth", false},
      {5006, -1, "", "", false},
      {5007, 5006, "span", "", true},
      {5008, 5007, "list", "", false},
  };
  EXPECT_EQ(declared_nodes(*state_), expected);
  // Three nuclei carry the name, but it is listed once; the satellite relations stay out of the
  // list.
  EXPECT_EQ(state_->multinuc_relations, std::vector<std::string>{"list"});
  EXPECT_EQ(state_->node_count, 8);
}

// With three leaves the root is group 4, stored as 5004. Both satellites point to leaf 2 and not
// to 5004, whether they come before or after the nucleus. The input also has no blanks between
// terms, which must be accepted.
TEST_F(DisReadTest, SatellitesOfASpanNodeHangOnItsNucleus) {
  tessmark::read_dis(*state_, log_,
                     write("t.dis",
                           "(Root(span 1 3)(Satellite(leaf 1)(rel2par a)(text _!one_!))"
                           "(Nucleus(leaf 2)(rel2par span)(text _!two_!))"
                           "(Satellite(leaf 3)(rel2par b)(text _!three_!)))"));
  const std::vector<expected_node> expected = {
      {1, 2, "a", "one", false},
      {2, 5004, "span", "two", false},
      {3, 2, "b", "three", false},
      {5004, -1, "", "", false},
  };
  EXPECT_EQ(declared_nodes(*state_), expected);
  EXPECT_TRUE(state_->multinuc_relations.empty());
}

// If the three bytes of the mark were not skipped, they would stand where the opening parenthesis
// is expected.
TEST_F(DisReadTest, ByteOrderMarkIsSkipped) {
  tessmark::read_dis(*state_, log_,
                     write("t.dis",
                           "\xEF\xBB\xBF(Root(span 1 2)(Nucleus(leaf 1)(rel2par span)"
                           "(text _!one_!))(Satellite(leaf 2)(rel2par a)(text _!two_!)))"));
  const std::vector<expected_node> expected = {
      {1, 5003, "span", "one", false},
      {2, 1, "a", "two", false},
      {5003, -1, "", "", false},
  };
  EXPECT_EQ(declared_nodes(*state_), expected);
}

// No group is made for a lone leaf: segment 1 itself has parent -1 and an empty relation.
TEST_F(DisReadTest, ASingleLeafIsTheRoot) {
  tessmark::read_dis(*state_, log_, write("t.dis", "( Root (leaf 1) (text _! only_!) )\n"));
  EXPECT_EQ(declared_nodes(*state_), (std::vector<expected_node>{{1, -1, "", "only", false}}));
}

struct dis_error_case {
  const char* name;
  std::string content;
  std::string message;  // after the path
};

TEST_F(DisReadTest, MalformedTreesStopTheRunNamingFileAndLine) {
  const std::string leaf = "( Nucleus (leaf 1) (rel2par span) (text _!a_!) )\n";
  const dis_error_case cases[] = {
      {"empty file", "  \n", ":2: the file holds no tree"},
      {"no opening parenthesis", "Root (span 1 1)", ":1: '(' expected"},
      {"not a root at the top", "( Nucleus (leaf 1) (text _!a_!) )", ":1: Root expected"},
      {"unknown kind", "( Root (span 1 1)\n ( Nucleas (leaf 1) (text _!a_!) ) )",
       ":2: Nucleus or Satellite expected, not 'Nucleas'"},
      {"bad extent", "( Root (spam 1 2)\n" + leaf + ")", ":1: (span A B) or (leaf K) expected"},
      {"extent not closed", "( Root (span 1 1\n" + leaf + ")", ":2: ')' expected"},
      {"rel2par not closed", "( Root (span 1 1)\n( Nucleus (leaf 1) (rel2par span (text _!a_!) )",
       ":2: ')' expected"},
      {"text not closed", "( Root (span 1 1)\n( Nucleus (leaf 1) (text _!a) )\n)",
       ":2: the text is never closed with '_!'"},
      {"text without marks", "( Root (leaf 1) (text a) )", ":1: '_!' expected"},
      {"node never closed", "( Root (span 1 1)\n" + leaf, ":1: '(' is never closed"},
      {"one parenthesis too many", "( Root (span 1 1)\n" + leaf + ")\n)\n",
       ":4: ')' without its '('"},
      {"leaf without text", "( Root (span 1 2)\n" + leaf + "( Satellite (leaf 2) (rel2par e) )\n)",
       ":3: leaf 2 has no text"},
      {"text on an inner node", "( Root (span 1 1) (text _!x_!)\n" + leaf + ")",
       ":1: only a leaf carries a text"},
      {"inner node without a nucleus",
       "( Root (span 1 2)\n( Satellite (leaf 1) (rel2par e) (text _!a_!) )\n)",
       ":1: a span node without a Nucleus child"},
      {"inner node without children", "( Root (span 1 2)\n)", ":1: a span node without children"},
      {"satellite without relation",
       "( Root (span 1 2)\n" + leaf + "( Satellite (leaf 2) (text _!b_!) )\n)",
       ":3: this node needs (rel2par NAME)"},
      {"repeated leaf number",
       "( Root (span 1 2)\n" + leaf + "( Satellite (leaf 1) (rel2par e) (text _!b_!) )\n)",
       ":3: leaf 1 appears twice"},
      {"leaf number not an integer", "( Root (leaf x1) (text _!a_!) )",
       ":1: 'x1' is not a valid integer"},
      {"leaf number beyond the table", "( Root (leaf 5001) (text _!a_!) )",
       ":1: leaf number 5001 is outside 1..5000"},
      {"text after the tree", "( Root (leaf 1) (text _!a_!) )\n( Root",
       ":2: text after the end of the tree"},
  };
  for (const dis_error_case& c : cases) {
    SCOPED_TRACE(c.name);
    // A read that fails may leave part of its table behind, so each case gets a new state.
    state_ = std::make_unique<tessmark::tessmark_state>();
    expect_reader_error(tessmark::read_dis, write("t.dis", c.content), false, c.message);
  }
}

// The tree is well formed, so its size is the only thing that can stop the read. Group numbers
// follow the leaves: with 2501 leaves, 2499 groups reach 5000, and the 2500th would need entry
// 10001.
TEST_F(DisReadTest, MoreNodesThanTheTableHoldsStopTheRun) {
  // 2501 leaves need 2500 groups in a binary tree: one more than fits above 5000.
  std::string tree = "( Root (span 1 2501)\n";
  for (int k = 1; k < 2501; ++k) {
    tree += "( Nucleus (span " + std::to_string(k) + " 2501) (rel2par span)\n";
    tree += "( Satellite (leaf " + std::to_string(k) + ") (rel2par e) (text _!t_!) )\n";
  }
  tree += "( Nucleus (leaf 2501) (rel2par span) (text _!t_!) )\n";
  // Closes the root and the 2500 nuclei opened in the loop, 2501 nodes in all.
  for (int k = 0; k <= 2500; ++k) tree += ")\n";
  const std::string path = write("t.dis", tree);
  expect_reader_error(tessmark::read_dis, path, false,
                      ":4998: too many nodes: 2501 leaves and their groups must number at most "
                      "5000");
}

}  // namespace
}  // namespace tessmark_test
