// The picture of one RST tree as a standalone SVG document: the segments in a row at the
// bottom, each relation one step above its taller child, an arc from satellite to nucleus
// or a bar over the members of a multinuclear relation. Both programs draw through it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tree_picture {

// How a picture that compares two trees marks a node: its span has no partner in the other
// tree, or the partner differs in nuclearity or relation.
enum class node_mark { none, unmatched, differs };

// The colours a mark is drawn in, for legends beside the picture.
struct mark_style {
  const char* fill;
  const char* stroke;
};
mark_style style_of(node_mark mark);

// One node of the tree to draw. A segment has `segment_id` and `text`; a relation has `name`,
// `order` ("NN", "NS" or "SN": the letters of `left` and `right`) and two children, given as
// indexes into picture_tree::nodes.
struct picture_node {
  bool is_segment = true;
  int segment_id = 0;
  std::string text;  // bytes: UTF-8, else read as ISO-8859-1
  std::string name;  // bytes, as `text`
  std::string order;
  int left = -1;
  int right = -1;
  // Drawn as a coloured ground behind a segment's text or a relation's name.
  node_mark mark = node_mark::none;
};

struct picture_tree {
  std::vector<picture_node> nodes;
  int root = -1;
  int highlighted = -1;  // index into nodes, or -1
};

// A rectangle in picture units (1 unit = 1 pixel at 100%).
struct box {
  double x = 0, y = 0, width = 0, height = 0;
};

// Where things landed, for viewers that scroll to a node and for tests.
struct picture_layout {
  double width = 0, height = 0;
  std::optional<box> highlighted;  // the highlighted node's area
  std::optional<box> focus;        // where to look first: the relation's label, or the segment
  std::vector<std::pair<std::string, box>> labels;  // relation names as drawn, in node order
  std::vector<std::string> node_ids;                // the `id` of each node, by index
  std::vector<box> node_boxes;  // what each node draws covers at most this area, by index
};

struct picture {
  std::string svg;
  picture_layout layout;
};

// Draws the tree. Throws std::invalid_argument when the nodes do not form a tree under
// `root` (a child index out of range, a node reached twice).
picture draw_tree(const picture_tree& tree);

// A picture that says there is no tree to draw, with the reason given.
picture draw_message(std::string_view message);

// Text bytes as UTF-8 that XML accepts: kept when the whole text is valid UTF-8, otherwise
// each byte read as ISO-8859-1; control characters other than tab become spaces.
std::string to_xml_utf8(std::string_view bytes);

// Text bytes read as to_xml_utf8 reads them, with & < > " ' escaped as the picture writes its
// texts, so that XML and HTML pages around a picture show texts alike.
std::string escaped_text(std::string_view bytes);

}  // namespace tree_picture
