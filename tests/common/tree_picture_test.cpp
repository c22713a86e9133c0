/*
 * Checks the SVG text and the layout that draw_tree makes from a picture_tree, a flat list of
 * nodes in which a relation names its two children by index. The small trees are built with
 * segment and relation, and the results are read back by searching the SVG for exact pieces or by
 * comparing boxes in the layout. Malformed trees must throw, and very deep ones must still be
 * drawn. draw_message, which needs no tree, is checked at the end.
 */
#include "common/tree_picture.h"

#include <gtest/gtest.h>

#include <regex>
#include <stdexcept>
#include <string>

namespace {

using tree_picture::picture_node;
using tree_picture::picture_tree;

// Leaves is_segment at its default, which relation below has to switch off.
picture_node segment(int id, std::string text) {
  picture_node n;
  n.segment_id = id;
  n.text = std::move(text);
  return n;
}

// left and right are positions in picture_tree::nodes, not segment ids; a caller must keep them in
// step with the order of the list.
picture_node relation(std::string name, std::string order, int left, int right) {
  picture_node n;
  n.is_segment = false;
  n.name = std::move(name);
  n.order = std::move(order);
  n.left = left;
  n.right = right;
  return n;
}

// [0] cause SN over [1] seg 1 and [2] joint NN over seg 2 and seg 3.
picture_tree three_segments() {
  picture_tree tree;
  tree.nodes = {relation("cause", "SN", 1, 2), segment(1, "Because it rained,"),
                relation("joint", "NN", 3, 4), segment(2, "we stayed home"),
                segment(3, "and read.")};
  tree.root = 0;
  return tree;
}

std::size_t count_of(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  // Moves on by one character after a hit, so overlapping hits count too: "aa" is found twice in
  // "aaa".
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

TEST(TreePicture, EveryNodeHasAnIdAndEveryRelationItsLabel) {
  const tree_picture::picture p = tree_picture::draw_tree(three_segments());
  // A relation's id is made of the first and last segment below it, a segment's of its own number.
  // The closing quote is part of the search, so that "s1" would not also match "s10".
  for (const char* id : {"id=\"r1-3\"", "id=\"s1\"", "id=\"r2-3\"", "id=\"s2\"", "id=\"s3\""})
    EXPECT_EQ(count_of(p.svg, id), 1u) << id;
  ASSERT_EQ(p.layout.labels.size(), 2u);
  // Labels come in the order of the relations here, with segments left out: nodes 0 and 2 give
  // labels 0 and 1.
  EXPECT_EQ(p.layout.labels[0].first, "cause");
  EXPECT_EQ(p.layout.labels[1].first, "joint");
  EXPECT_NE(p.svg.find(">cause</text>"), std::string::npos);
  EXPECT_NE(p.svg.find(">joint</text>"), std::string::npos);
  // Sized to content, with a matching viewBox.
  const std::string size = "width=\"" + std::to_string(int(p.layout.width)) + "\" height=\"" +
                           std::to_string(int(p.layout.height)) + "\" viewBox=\"0 0 " +
                           std::to_string(int(p.layout.width)) + " " +
                           std::to_string(int(p.layout.height)) + "\"";
  EXPECT_NE(p.svg.find(size), std::string::npos) << p.svg.substr(0, 300);
  // A mononuclear relation draws a curve and its arrow head; a multinuclear one none.
  EXPECT_EQ(count_of(p.svg, "<path d=\"M"), 2u);
  EXPECT_EQ(p.svg.find("id=\"highlight\""), std::string::npos);
  EXPECT_FALSE(p.layout.highlighted);
}

TEST(TreePicture, RelationsStandOneStepAboveTheTallerChild) {
  const tree_picture::picture p = tree_picture::draw_tree(three_segments());
  // The span line or bar of each relation is its first line; read its height.
  auto top_of = [&](const std::string& id) {
    std::smatch m;
    // Expects the line element directly after the opening tag of the group. If the drawing order
    // changes, the search fails and stod then throws on the empty match.
    const std::regex line("<g id=\"" + id + "\">\n<line x1=\"[0-9.]+\" y1=\"([0-9.]+)\"");
    EXPECT_TRUE(std::regex_search(p.svg, m, line)) << id;
    return std::stod(m[1]);
  };
  const double segments = top_of("s1");
  EXPECT_EQ(top_of("s2"), segments);
  const double joint = top_of("r2-3");
  const double cause = top_of("r1-3");
  // SVG's y grows downwards, so a smaller value stands higher.
  EXPECT_LT(joint, segments);
  // The left child of "cause" is a segment and its right child is "joint". Equal steps show that
  // its height is taken from "joint", the taller of the two.
  EXPECT_DOUBLE_EQ(segments - joint, joint - cause);
}

TEST(TreePicture, TextIsEscapedWrappedAndAlwaysUtf8) {
  picture_tree tree;
  tree.nodes = {relation("r<&>\"'", "NS", 1, 2),
                segment(1, "caf\xE9 & <b> \"quoted\"\r\nnext"),       // ISO-8859-1
                segment(2, "na\xC3\xAFve " + std::string(50, 'x'))};  // UTF-8, a long word
  tree.root = 0;
  const std::string svg = tree_picture::draw_tree(tree).svg;
  EXPECT_NE(svg.find(">r&lt;&amp;&gt;&quot;&apos;</text>"), std::string::npos);
  EXPECT_NE(svg.find("caf\xC3\xA9 &amp; &lt;b&gt;"), std::string::npos);
  // The line break in the segment closes the text element, and what follows it starts another one.
  EXPECT_NE(svg.find("&quot;quoted&quot;</tspan></text>\n<text"), std::string::npos);
  EXPECT_NE(svg.find("na\xC3\xAFve"), std::string::npos);
  EXPECT_EQ(svg.find('\r'), std::string::npos);
  // The long word is cut into lines of the column's width, one tspan a line.
  EXPECT_NE(svg.find(">" + std::string(21, 'x') + "</tspan>"), std::string::npos);
  // 50 = 21 + 21 + 8. A last piece of 8 also shows that the long word starts on a line of its own;
  // after "na\xC3\xAFve " the cuts would fall elsewhere.
  EXPECT_NE(svg.find(">" + std::string(8, 'x') + "</tspan>"), std::string::npos);

  // A byte that is not valid UTF-8 is read as ISO-8859-1, so FF becomes C3 BF. The control
  // character 01 is not allowed in XML 1.0 and turns into a space.
  EXPECT_EQ(tree_picture::to_xml_utf8("\xFF\x01"), "\xC3\xBF ");
  // Valid UTF-8 passes through unchanged.
  EXPECT_EQ(tree_picture::to_xml_utf8("\xE2\x82\xAC"), "\xE2\x82\xAC");
  EXPECT_EQ(tree_picture::to_xml_utf8("\xEF\xBF\xBF"), "\xEF\xBF\xBD");  // not a character
}

TEST(TreePicture, HighlightedNodeGetsAnAreaInsideThePicture) {
  picture_tree tree = three_segments();
  tree.highlighted = 2;
  const tree_picture::picture p = tree_picture::draw_tree(tree);
  ASSERT_TRUE(p.layout.highlighted);
  const tree_picture::box& b = *p.layout.highlighted;
  EXPECT_GT(b.x, 0);
  EXPECT_GT(b.y, 0);
  EXPECT_LT(b.x + b.width, p.layout.width);
  EXPECT_LT(b.y + b.height, p.layout.height);
  // The eye goes first to the relation's label.
  ASSERT_TRUE(p.layout.focus);
  // Node 2 is the second relation, hence label 1.
  EXPECT_EQ(p.layout.focus->x, p.layout.labels[1].second.x);
  EXPECT_EQ(p.layout.focus->y, p.layout.labels[1].second.y);
  // Drawn under everything else, so the nodes stay readable.
  EXPECT_LT(p.svg.find("id=\"highlight\""), p.svg.find("<g id="));
}

TEST(TreePicture, NodesThatFormNoTreeAreRefused) {
  picture_tree loop;
  // The right child is index 0, the relation itself, so following the children would never end.
  loop.nodes = {relation("a", "NN", 1, 0), segment(1, "x")};
  loop.root = 0;
  EXPECT_THROW(tree_picture::draw_tree(loop), std::invalid_argument);
  picture_tree outside;
  // Index 7 lies beyond a list of two nodes.
  outside.nodes = {relation("a", "NN", 1, 7), segment(1, "x")};
  outside.root = 0;
  EXPECT_THROW(tree_picture::draw_tree(outside), std::invalid_argument);
  EXPECT_THROW(tree_picture::draw_tree(picture_tree{}), std::invalid_argument);
}

TEST(TreePicture, DeepChainIsDrawnWithoutRecursion) {
  // Each relation's satellite is the next relation: 20000 levels.
  picture_tree tree;
  const int depth = 20000;
  for (int k = 0; k < depth; ++k) {
    // Relation k stands at index 2k, its segment at 2k + 1 and the next relation at 2k + 2. For
    // the last one, k = 19999, the right child is 40000, the closing segment added after the loop.
    tree.nodes.push_back(relation("elaboration", "NS", 2 * k + 1, 2 * k + 2));
    tree.nodes.push_back(segment(k + 1, "s"));
  }
  tree.nodes.push_back(segment(depth + 1, "end"));
  tree.root = 0;
  const tree_picture::picture p = tree_picture::draw_tree(tree);
  EXPECT_EQ(p.layout.labels.size(), static_cast<std::size_t>(depth));
}

TEST(TreePicture, MessagePictureSaysWhy) {
  // A message is escaped just as node text is.
  const tree_picture::picture p = tree_picture::draw_message("No tree for <a & b>.");
  EXPECT_NE(p.svg.find("No tree for &lt;a &amp; b&gt;."), std::string::npos);
  EXPECT_NE(p.svg.find("viewBox=\"0 0 "), std::string::npos);
}

}  // namespace
