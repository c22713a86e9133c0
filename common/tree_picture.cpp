#include "common/tree_picture.h"

#include <algorithm>
#include <charconv>
#include <stdexcept>
#include <unordered_set>

#include "common/utf8.h"

namespace tree_picture {

namespace {

// Layout in picture units. A column holds about 21 characters of 12-unit sans-serif text;
// the estimate of 6.6 units a character keeps long words from running into the next column.
constexpr double margin = 20;
constexpr double column_width = 150;
constexpr double column_gap = 20;
constexpr double level_step = 56;
constexpr double char_width = 6.6;
constexpr double line_height = 15;
constexpr double font_size = 12;
constexpr std::size_t chars_per_line = 21;
constexpr double text_top = 30;  // first text baseline below a segment's top
constexpr double arc_rise = 22;  // an arc's apex below its relation's span line
constexpr const char* ink = "#222222";
constexpr const char* label_ink = "#1f4e9a";

using utf8::decode;

// Characters XML 1.0 refuses become a space (controls) or U+FFFD (the two non-characters).
char32_t xml_safe(char32_t c) {
  if (c < 0x20) return U' ';
  if (c == 0xFFFE || c == 0xFFFF) return 0xFFFD;
  return c;
}

// Escaped UTF-8 of decoded text.
std::string xml_text(std::u32string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char32_t c : text) {
    switch (c) {
      case U'&':
        out += "&amp;";
        break;
      case U'<':
        out += "&lt;";
        break;
      case U'>':
        out += "&gt;";
        break;
      case U'"':
        out += "&quot;";
        break;
      case U'\'':
        out += "&apos;";
        break;
      default:
        utf8::append(out, xml_safe(c));
    }
  }
  return out;
}

// Lines of at most `width` characters, broken at spaces; a longer word is cut.
std::vector<std::u32string> wrap(std::u32string_view text, std::size_t width) {
  std::vector<std::u32string> lines;
  std::u32string line;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && xml_safe(text[i]) == U' ') ++i;
    std::size_t end = i;
    while (end < text.size() && xml_safe(text[end]) != U' ') ++end;
    if (i == end) break;
    std::u32string_view word = text.substr(i, end - i);
    i = end;
    while (!word.empty()) {
      const std::size_t room = line.empty() ? width : width - std::min(width, line.size() + 1);
      if (word.size() <= room) {
        if (!line.empty()) line += U' ';
        line += word;
        word = {};
      } else if (!line.empty()) {
        lines.push_back(std::move(line));
        line.clear();
      } else {
        line = word.substr(0, width);
        word.remove_prefix(width);
        lines.push_back(std::move(line));
        line.clear();
      }
    }
  }
  if (!line.empty()) lines.push_back(std::move(line));
  return lines;
}

// Coordinates with at most one decimal, always with ".", whatever the locale.
std::string num(double value) {
  char buffer[32];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 1);
  std::string text(buffer, result.ptr);
  if (text.size() > 2 && text.compare(text.size() - 2, 2, ".0") == 0) text.resize(text.size() - 2);
  if (text == "-0") text = "0";
  return text;
}

std::string svg_header(double width, double height) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"" +
         num(width) + "\" height=\"" + num(height) + "\" viewBox=\"0 0 " + num(width) + " " +
         num(height) + "\" font-family=\"DejaVu Sans, Arial, sans-serif\" font-size=\"" +
         num(font_size) + "\">\n<rect width=\"" + num(width) + "\" height=\"" + num(height) +
         "\" fill=\"#ffffff\"/>\n";
}

struct placed {
  int level = 0;
  double left = 0, right = 0;  // column edges covered
  double anchor = 0;           // where the parent's lines meet this node
  double top = 0;              // y of the node's top
  int first_id = 0, last_id = 0;
};

// Where every node of a tree goes, before anything is drawn.
struct tree_layout {
  std::vector<int> pre;        // node indexes in pre-order, left before right
  std::vector<char> reached;   // by index: the node is in the tree under the root
  std::vector<placed> at;      // by index
  std::vector<std::vector<std::u32string>> lines;  // a segment's wrapped text, by index
  double width = 0, height = 0;
};

// Pre-order without recursion, so that deep chains stay off the call stack; checks that the
// nodes form a tree under the root.
void order_nodes(const picture_tree& tree, tree_layout& out) {
  const std::vector<picture_node>& nodes = tree.nodes;
  const int count = static_cast<int>(nodes.size());
  if (tree.root < 0 || tree.root >= count) throw std::invalid_argument("tree without a root");
  out.reached.assign(nodes.size(), 0);
  std::vector<int> stack{tree.root};
  while (!stack.empty()) {
    const int k = stack.back();
    stack.pop_back();
    if (k < 0 || k >= count) throw std::invalid_argument("child index out of range");
    if (out.reached[k]) throw std::invalid_argument("node reached twice");
    out.reached[k] = 1;
    out.pre.push_back(k);
    if (!nodes[k].is_segment) {
      stack.push_back(nodes[k].right);
      stack.push_back(nodes[k].left);
    }
  }
}

// Segments in a row, one column each, in text order; each relation one level above its taller
// child, over the columns of both.
tree_layout lay_out(const picture_tree& tree) {
  const std::vector<picture_node>& nodes = tree.nodes;
  tree_layout layout;
  order_nodes(tree, layout);
  std::vector<placed>& at = layout.at;
  at.resize(nodes.size());
  layout.lines.resize(nodes.size());
  int columns = 0;
  std::size_t most_lines = 0;
  for (int k : layout.pre) {
    if (!nodes[k].is_segment) continue;
    placed& p = at[k];
    p.left = margin + columns * (column_width + column_gap);
    p.right = p.left + column_width;
    p.anchor = p.left + column_width / 2;
    p.first_id = p.last_id = nodes[k].segment_id;
    ++columns;
    layout.lines[k] = wrap(decode(nodes[k].text), chars_per_line);
    most_lines = std::max(most_lines, layout.lines[k].size());
  }
  // Children come after their parent in pre-order, so the reverse visits children first.
  int top_level = 0;
  for (auto it = layout.pre.rbegin(); it != layout.pre.rend(); ++it) {
    const picture_node& n = nodes[*it];
    if (n.is_segment) continue;
    placed& p = at[*it];
    const placed& l = at[n.left];
    const placed& r = at[n.right];
    p.level = std::max(l.level, r.level) + 1;
    p.left = std::min(l.left, r.left);
    p.right = std::max(l.right, r.right);
    p.anchor = (p.left + p.right) / 2;
    p.first_id = std::min(l.first_id, r.first_id);
    p.last_id = std::max(l.last_id, r.last_id);
    top_level = std::max(top_level, p.level);
  }
  const double segment_top = margin + 8 + top_level * level_step;
  for (int k : layout.pre) at[k].top = segment_top - at[k].level * level_step;
  layout.width = 2 * margin + std::max(columns, 1) * (column_width + column_gap) - column_gap;
  layout.height = segment_top + text_top + static_cast<double>(most_lines) * line_height + margin;
  return layout;
}

// "s3" for a segment, "r1-5" for a relation over segments 1 to 5. Trees read back from records
// may repeat a segment; ids must stay unique in the file, so a repeat gets its index.
std::vector<std::string> node_ids(const picture_tree& tree, const tree_layout& layout) {
  std::vector<std::string> ids(tree.nodes.size());
  std::unordered_set<std::string> used;
  for (int k : layout.pre) {
    const placed& p = layout.at[k];
    std::string id = tree.nodes[k].is_segment
                         ? "s" + std::to_string(p.first_id)
                         : "r" + std::to_string(p.first_id) + "-" + std::to_string(p.last_id);
    if (!used.insert(id).second) {
      id += "-n" + std::to_string(k);
      used.insert(id);
    }
    ids[k] = std::move(id);
  }
  return ids;
}

std::string line_element(double x1, double y1, double x2, double y2, int stroke_width) {
  return "<line x1=\"" + num(x1) + "\" y1=\"" + num(y1) + "\" x2=\"" + num(x2) + "\" y2=\"" +
         num(y2) + "\" stroke=\"" + ink + "\" stroke-width=\"" + std::to_string(stroke_width) +
         "\"/>\n";
}

std::string mark_rect(node_mark mark, const box& area) {
  const mark_style style = style_of(mark);
  return "<rect x=\"" + num(area.x) + "\" y=\"" + num(area.y) + "\" width=\"" + num(area.width) +
         "\" height=\"" + num(area.height) + "\" rx=\"3\" fill=\"" + style.fill + "\" stroke=\"" +
         style.stroke + "\"/>\n";
}

// The segment's rule, its number and its wrapped text.
void draw_segment(std::string& out, const picture_node& n, const placed& p,
                  const std::vector<std::u32string>& lines) {
  if (n.mark != node_mark::none) {
    // From above the rule to below the last line's descenders.
    const double bottom =
        p.top + text_top +
        static_cast<double>(std::max<std::size_t>(lines.size(), 1) - 1) * line_height + 5;
    out += mark_rect(n.mark, box{p.left, p.top - 5, column_width, bottom - (p.top - 5)});
  }
  out += line_element(p.left + 4, p.top, p.right - 4, p.top, 1);
  out += "<text x=\"" + num(p.anchor) + "\" y=\"" + num(p.top + 13) +
         "\" text-anchor=\"middle\" font-weight=\"bold\" fill=\"" + ink + "\">" +
         std::to_string(n.segment_id) + "</text>\n";
  // One text element a line: Qt's renderer ignores the place of a tspan inside a text.
  double y = p.top + text_top;
  for (const std::u32string& line : lines) {
    const std::string at = "x=\"" + num(p.left + 4) + "\" y=\"" + num(y) + "\"";
    out += "<text " + at + " fill=\"" + ink + "\"><tspan " + at + ">" + xml_text(line) +
           "</tspan></text>\n";
    y += line_height;
  }
}

// A bar over the members of a multinuclear relation, or an arc from satellite to nucleus, and
// the relation's name; returns the label's area.
box draw_relation(std::string& out, const picture_node& n, const placed& p, const placed& l,
                  const placed& r) {
  double label_x, label_y;
  if (n.order == "NN") {
    out += line_element(l.anchor, p.top, r.anchor, p.top, 2);
    for (const placed* child : {&l, &r})
      out += line_element(child->anchor, p.top, child->anchor, child->top, 1);
    label_x = p.anchor;
    label_y = p.top + 16;
  } else {
    const bool left_is_nucleus = n.order == "NS";
    const placed& nucleus = left_is_nucleus ? l : r;
    const placed& satellite = left_is_nucleus ? r : l;
    out += line_element(p.left + 4, p.top, p.right - 4, p.top, 1);
    out += line_element(nucleus.anchor, p.top, nucleus.anchor, nucleus.top, 1);
    // Both control points at one height put the curve's apex arc_rise below the span line.
    const double apex = p.top + arc_rise;
    const double control = (apex - 0.125 * (satellite.top + nucleus.top)) / 0.75;
    out += "<path d=\"M " + num(satellite.anchor) + " " + num(satellite.top) + " C " +
           num(satellite.anchor) + " " + num(control) + " " + num(nucleus.anchor) + " " +
           num(control) + " " + num(nucleus.anchor) + " " + num(nucleus.top - 2) +
           "\" fill=\"none\" stroke=\"" + label_ink + "\" stroke-width=\"1.5\"/>\n";
    // The curve arrives vertically, so the head points straight down.
    out += "<path d=\"M " + num(nucleus.anchor) + " " + num(nucleus.top) + " L " +
           num(nucleus.anchor - 4) + " " + num(nucleus.top - 9) + " L " +
           num(nucleus.anchor + 4) + " " + num(nucleus.top - 9) + " Z\" fill=\"" + label_ink +
           "\"/>\n";
    label_x = (satellite.anchor + nucleus.anchor) / 2;
    label_y = apex - 4;
  }
  const std::u32string name = decode(n.name);
  const double name_width = static_cast<double>(name.size()) * char_width;
  const box label{label_x - name_width / 2, label_y - font_size, name_width, font_size + 3};
  if (n.mark != node_mark::none) {
    out += mark_rect(n.mark, box{label.x - 3, label.y - 1, label.width + 6, label.height + 2});
  }
  out += "<text x=\"" + num(label_x) + "\" y=\"" + num(label_y) +
         "\" text-anchor=\"middle\" fill=\"" + label_ink + "\">" + xml_text(name) + "</text>\n";
  return label;
}

}  // namespace

mark_style style_of(node_mark mark) {
  switch (mark) {
    case node_mark::unmatched:
      return {"#fbd3d0", "#c62828"};
    case node_mark::differs:
      return {"#e4d8f5", "#6a3d9a"};
    case node_mark::none:
      break;
  }
  return {"none", "none"};
}

std::string escaped_text(std::string_view bytes) { return xml_text(decode(bytes)); }

std::string to_xml_utf8(std::string_view bytes) {
  std::string out;
  for (char32_t c : decode(bytes)) utf8::append(out, xml_safe(c));
  return out;
}

picture draw_tree(const picture_tree& tree) {
  const std::vector<picture_node>& nodes = tree.nodes;
  const tree_layout placement = lay_out(tree);
  const std::vector<placed>& at = placement.at;

  picture result;
  picture_layout& layout = result.layout;
  layout.width = placement.width;
  layout.height = placement.height;
  layout.node_ids = node_ids(tree, placement);
  layout.node_boxes.resize(nodes.size());

  std::string& out = result.svg;
  out = svg_header(layout.width, layout.height);
  const int highlighted = tree.highlighted;
  if (highlighted >= 0 && highlighted < static_cast<int>(nodes.size()) &&
      placement.reached[highlighted]) {
    const placed& p = at[highlighted];
    const bool segment = nodes[highlighted].is_segment;
    box area{p.left - 6, p.top - (segment ? 6 : 12), p.right - p.left + 12, 0};
    area.height = layout.height - margin / 2 - area.y;
    layout.highlighted = area;
    if (segment) layout.focus = box{p.left, p.top, column_width, text_top};
    out += "<rect id=\"highlight\" x=\"" + num(area.x) + "\" y=\"" + num(area.y) + "\" width=\"" +
           num(area.width) + "\" height=\"" + num(area.height) +
           "\" rx=\"6\" fill=\"#fff1b8\" stroke=\"#e0a000\" stroke-width=\"2\"/>\n";
  }

  for (int k : placement.pre) {
    const picture_node& n = nodes[k];
    const placed& p = at[k];
    out += "<g id=\"" + layout.node_ids[k] + "\">\n";
    if (n.is_segment) {
      layout.node_boxes[k] = box{p.left, p.top - 2, column_width, layout.height - p.top + 2};
      draw_segment(out, n, p, placement.lines[k]);
    } else {
      const placed& l = at[n.left];
      const placed& r = at[n.right];
      const double bottom = std::max(l.top, r.top) + 2;
      layout.node_boxes[k] = box{p.left - 2, p.top - 2, p.right - p.left + 4, bottom - p.top + 2};
      const box label = draw_relation(out, n, p, l, r);
      layout.labels.push_back({to_xml_utf8(n.name), label});
      if (k == highlighted) layout.focus = label;
    }
    out += "</g>\n";
  }
  out += "</svg>\n";
  return result;
}

picture draw_message(std::string_view message) {
  const std::vector<std::u32string> lines = wrap(decode(message), 70);
  picture result;
  result.layout.width = 2 * margin + 70 * char_width;
  result.layout.height =
      2 * margin + static_cast<double>(std::max<std::size_t>(lines.size(), 1)) * (line_height + 3);
  std::string& out = result.svg;
  out = svg_header(result.layout.width, result.layout.height);
  out += "<g id=\"message\">\n";
  double y = margin + 12;
  for (const std::u32string& line : lines) {
    const std::string at = "x=\"" + num(margin) + "\" y=\"" + num(y) + "\"";
    out += "<text " + at + " fill=\"" + ink + "\"><tspan " + at + ">" + xml_text(line) +
           "</tspan></text>\n";
    y += line_height + 3;
  }
  out += "</g>\n</svg>\n";
  return result;
}

}  // namespace tree_picture
