// The tree of the exchange formats built from RS3 files as the reader fills the node table:
// what makes a text not one tree, and the trees issue-free texts give through the API that
// tree scoring uses.
#include "converter/exchange/exchange_tree.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../readers/reader_test_support.h"
#include "converter/exchange/rst_dependencies.h"
#include "converter/readers/readers.h"

namespace tessmark_test {
namespace {

const std::string header =
    "<rst>\n<header>\n<relations>\n"
    "<rel name=\"cause\" type=\"rst\"/>\n"
    "<rel name=\"list\" type=\"multinuc\"/>\n"
    "</relations>\n</header>\n<body>\n";
const std::string footer = "</body>\n</rst>\n";

std::string segment(int id, int parent, const std::string& relation) {
  return "<segment id=\"" + std::to_string(id) + "\" parent=\"" + std::to_string(parent) +
         "\" relname=\"" + relation + "\">text " + std::to_string(id) + "</segment>\n";
}
std::string group(int id, const std::string& type, int parent = 0,
                  const std::string& relation = "") {
  std::string line = "<group id=\"" + std::to_string(id) + "\" type=\"" + type + "\"";
  if (parent > 0) line += " parent=\"" + std::to_string(parent) + "\" relname=\"" + relation + "\"";
  return line + "/>\n";
}

class ExchangeTreeTest : public scratch_test {
 protected:
  tessmark::exchange_reading read(const std::string& body) {
    tessmark::read_rs3(*state_, log_, write("t.rs3", header + body + footer));
    return tessmark::read_exchange_tree(*state_);
  }
};

TEST_F(ExchangeTreeTest, TextsThatAreNotOneTree) {
  struct problem_case {
    std::string body;
    std::string problem;
  };
  const std::vector<problem_case> cases = {
      {segment(1, 12, "span") + segment(2, 40, "span") + group(12, "span") + group(40, "span"),
       "several roots (groups 12 and 40)"},
      {segment(1, 12, "span") + segment(2, 1, "cause") + "<segment id=\"3\">alone</segment>\n" +
           group(12, "span") + group(14, "span") + segment(4, 14, "span"),
       "several roots (groups 12 and 14)"},
      {segment(1, 10, "span") + segment(2, 12, "span") + group(10, "span", 11, "span") +
           group(11, "span", 10, "span") + group(12, "span"),
       "a cycle (groups 10 and 11)"},
      {segment(1, 12, "span") + segment(2, 99, "cause") + group(12, "span"),
       "segment 2 names parent 99, which is no node of the file"},
      {segment(1, 12, "span") + group(12, "span") + group(13, "span", 12, "span"),
       "group 13 has no segment below it"},
      {"", "no segments"},
  };
  for (const problem_case& c : cases) {
    const tessmark::exchange_reading reading = read(c.body);
    EXPECT_FALSE(reading.tree) << c.problem;
    EXPECT_EQ(reading.problem, c.problem);
    tessmark::reset_for_file(*state_);
  }
}

// Unattached segments drop out and the rest are numbered in file order; a text of one
// segment is that segment.
TEST_F(ExchangeTreeTest, SegmentsLeftOutAndNumbered) {
  const tessmark::exchange_reading reading =
      read("<segment id=\"1\">Title</segment>\n" + segment(3, 2, "cause") + segment(2, 12, "span") +
           group(12, "span"));
  ASSERT_TRUE(reading.tree) << reading.problem;
  EXPECT_EQ(reading.left_out, std::vector<int>{1});
  const tessmark::exchange_tree& tree = *reading.tree;
  ASSERT_EQ(tree.segments.size(), 2u);
  // Ids 1, 3, 2 in file order: the reader numbers the segments anew, 1, 2, 3 in file order.
  EXPECT_EQ(tree.nodes[static_cast<std::size_t>(tree.segments[0])].table_id, 2);  // file's 3
  EXPECT_EQ(tree.nodes[static_cast<std::size_t>(tree.segments[1])].table_id, 3);  // file's 2

  tessmark::reset_for_file(*state_);
  const tessmark::exchange_reading alone = read("<segment id=\"1\">Only this .</segment>\n");
  ASSERT_TRUE(alone.tree);
  EXPECT_TRUE(alone.left_out.empty());
  EXPECT_TRUE(alone.tree->nodes[static_cast<std::size_t>(alone.tree->root)].segment);
}

// Tree scoring walks the binary tree. A multinuclear group of four whose first member holds
// a satellite (numbered 2, as it comes second in the file): the member becomes a group over
// itself and the satellite, and the four become M(1-2, X(3, X(4, 5))), each X a nucleus
// with its first child's relation and the span of its children.
TEST_F(ExchangeTreeTest, BinaryTreeThroughTheApi) {
  const tessmark::exchange_reading reading =
      read(segment(1, 10, "list") + segment(5, 1, "cause") + segment(2, 10, "list") +
           segment(3, 10, "list") + segment(4, 10, "list") + group(10, "multinuc"));
  ASSERT_TRUE(reading.tree) << reading.problem;
  const tessmark::exchange_tree tree = tessmark::dis_tree(*reading.tree, true);
  auto node = [&](int index) -> const tessmark::exchange_node& {
    return tree.nodes[static_cast<std::size_t>(index)];
  };
  struct shape {
    int start, end;
    bool segment, satellite;
    std::string relation;
    std::size_t children;
  };
  std::vector<shape> pre_order;
  std::vector<int> pending{tree.root};
  while (!pending.empty()) {
    const tessmark::exchange_node& n = node(pending.back());
    pending.pop_back();
    pre_order.push_back({n.start, n.end, n.segment, n.satellite, n.relation, n.children.size()});
    pending.insert(pending.end(), n.children.rbegin(), n.children.rend());
  }
  const std::vector<shape> expected = {
      {1, 5, false, false, "", 2},     {1, 2, false, false, "list", 2},
      {1, 1, true, false, "span", 0},  {2, 2, true, true, "cause", 0},
      {3, 5, false, false, "list", 2}, {3, 3, true, false, "list", 0},
      {4, 5, false, false, "list", 2}, {4, 4, true, false, "list", 0},
      {5, 5, true, false, "list", 0}};
  ASSERT_EQ(pre_order.size(), expected.size());
  for (std::size_t k = 0; k < expected.size(); ++k) {
    EXPECT_EQ(pre_order[k].start, expected[k].start) << k;
    EXPECT_EQ(pre_order[k].end, expected[k].end) << k;
    EXPECT_EQ(pre_order[k].segment, expected[k].segment) << k;
    EXPECT_EQ(pre_order[k].satellite, expected[k].satellite) << k;
    EXPECT_EQ(pre_order[k].relation, expected[k].relation) << k;
    EXPECT_EQ(pre_order[k].children, expected[k].children) << k;
  }
}

// A span group with two span children is headed by the one with the lowest first segment:
// segment 2 comes first in the file, so it is number 1 and heads group 11 (numbers 1 and 3),
// which heads the text; segment 1 (number 2), the other span child, depends on it.
TEST_F(ExchangeTreeTest, HeadsTakeTheLowestFirstSegment) {
  const tessmark::exchange_reading reading =
      read(segment(2, 11, "span") + segment(1, 12, "span") + segment(3, 11, "span") +
           group(12, "span") + group(11, "span", 12, "span"));
  ASSERT_TRUE(reading.tree) << reading.problem;
  const tessmark::dependency_structure dependencies = tessmark::rst_dependencies(*reading.tree);
  ASSERT_EQ(dependencies.rows.size(), 3u);
  EXPECT_EQ(dependencies.rows[0].head, 0);
  EXPECT_EQ(dependencies.rows[0].relation, "ROOT");
  EXPECT_EQ(dependencies.rows[1].head, 1);
  EXPECT_EQ(dependencies.rows[1].relation, "span_m");
  EXPECT_EQ(dependencies.rows[2].head, 1);
}

}  // namespace
}  // namespace tessmark_test
