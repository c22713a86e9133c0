#include "common/tree_picture.h"

#include <algorithm>
#include <charconv>
#include <stdexcept>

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

}  // namespace

std::string to_xml_utf8(std::string_view bytes) {
  std::string out;
  for (char32_t c : decode(bytes)) utf8::append(out, xml_safe(c));
  return out;
}

std::string escape_xml(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&apos;";
        break;
      default:
        out.push_back(c);
    }
  }
  return out;
}

picture draw_tree(const picture_tree& tree) {
  const std::vector<picture_node>& nodes = tree.nodes;
  const int count = static_cast<int>(nodes.size());
  if (tree.root < 0 || tree.root >= count) throw std::invalid_argument("tree without a root");

  // Pre-order, left before right, without recursion: deep chains stay off the call stack.
  std::vector<int> pre;
  std::vector<char> seen(nodes.size(), 0);
  std::vector<int> stack{tree.root};
  while (!stack.empty()) {
    const int k = stack.back();
    stack.pop_back();
    if (k < 0 || k >= count) throw std::invalid_argument("child index out of range");
    if (seen[k]) throw std::invalid_argument("node reached twice");
    seen[k] = 1;
    pre.push_back(k);
    if (!nodes[k].is_segment) {
      stack.push_back(nodes[k].right);
      stack.push_back(nodes[k].left);
    }
  }

  std::vector<placed> at(nodes.size());
  int columns = 0;
  for (int k : pre) {
    if (!nodes[k].is_segment) continue;
    placed& p = at[k];
    p.left = margin + columns * (column_width + column_gap);
    p.right = p.left + column_width;
    p.anchor = p.left + column_width / 2;
    p.first_id = p.last_id = nodes[k].segment_id;
    ++columns;
  }
  // Children come after their parent in pre-order, so the reverse visits children first.
  int top_level = 0;
  for (auto it = pre.rbegin(); it != pre.rend(); ++it) {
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

  std::vector<std::vector<std::u32string>> lines(nodes.size());
  std::size_t most_lines = 0;
  for (int k : pre) {
    if (!nodes[k].is_segment) continue;
    lines[k] = wrap(decode(nodes[k].text), chars_per_line);
    most_lines = std::max(most_lines, lines[k].size());
  }

  const double segment_top = margin + 8 + top_level * level_step;
  for (int k : pre) at[k].top = segment_top - at[k].level * level_step;
  const double width = 2 * margin + std::max(columns, 1) * (column_width + column_gap) - column_gap;
  const double height =
      segment_top + text_top + static_cast<double>(most_lines) * line_height + margin;

  picture result;
  picture_layout& layout = result.layout;
  layout.width = width;
  layout.height = height;
  layout.node_ids.resize(nodes.size());
  layout.node_boxes.resize(nodes.size());
  std::vector<std::string> used_ids;
  for (int k : pre) {
    const placed& p = at[k];
    std::string id = nodes[k].is_segment
                         ? "s" + std::to_string(p.first_id)
                         : "r" + std::to_string(p.first_id) + "-" + std::to_string(p.last_id);
    // Trees read back from records may repeat a segment; ids must stay unique in the file.
    if (std::find(used_ids.begin(), used_ids.end(), id) != used_ids.end()) {
      id += "-n" + std::to_string(k);
    }
    used_ids.push_back(id);
    layout.node_ids[k] = id;
  }

  std::string& out = result.svg;
  out = svg_header(width, height);

  if (tree.highlighted >= 0 && tree.highlighted < count && seen[tree.highlighted]) {
    const placed& p = at[tree.highlighted];
    box area{p.left - 6, p.top - (nodes[tree.highlighted].is_segment ? 6 : 12),
             p.right - p.left + 12, 0};
    area.height = height - margin / 2 - area.y;
    layout.highlighted = area;
    if (nodes[tree.highlighted].is_segment) {
      layout.focus = box{p.left, p.top, column_width, text_top};
    }
    out += "<rect id=\"highlight\" x=\"" + num(area.x) + "\" y=\"" + num(area.y) + "\" width=\"" +
           num(area.width) + "\" height=\"" + num(area.height) +
           "\" rx=\"6\" fill=\"#fff1b8\" stroke=\"#e0a000\" stroke-width=\"2\"/>\n";
  }

  for (int k : pre) {
    const picture_node& n = nodes[k];
    const placed& p = at[k];
    if (n.is_segment) {
      layout.node_boxes[k] = box{p.left, p.top - 2, column_width, height - p.top + 2};
    } else {
      const double bottom = std::max(at[n.left].top, at[n.right].top) + 2;
      layout.node_boxes[k] = box{p.left - 2, p.top - 2, p.right - p.left + 4, bottom - p.top + 2};
    }
    out += "<g id=\"" + layout.node_ids[k] + "\">\n";
    if (n.is_segment) {
      out += "<line x1=\"" + num(p.left + 4) + "\" y1=\"" + num(p.top) + "\" x2=\"" +
             num(p.right - 4) + "\" y2=\"" + num(p.top) + "\" stroke=\"" + ink +
             "\" stroke-width=\"1\"/>\n";
      out += "<text x=\"" + num(p.anchor) + "\" y=\"" + num(p.top + 13) +
             "\" text-anchor=\"middle\" font-weight=\"bold\" fill=\"" + ink + "\">" +
             std::to_string(n.segment_id) + "</text>\n";
      // One text element a line: Qt's renderer ignores the place of a tspan inside a text.
      double y = p.top + text_top;
      for (const std::u32string& line : lines[k]) {
        const std::string at = "x=\"" + num(p.left + 4) + "\" y=\"" + num(y) + "\"";
        out += "<text " + at + " fill=\"" + ink + "\"><tspan " + at + ">" + xml_text(line) +
               "</tspan></text>\n";
        y += line_height;
      }
      out += "</g>\n";
      continue;
    }
    const placed& l = at[n.left];
    const placed& r = at[n.right];
    const std::string name = xml_text(decode(n.name));
    const double name_width = static_cast<double>(decode(n.name).size()) * char_width;
    double label_x, label_y;
    if (n.order == "NN") {
      out += "<line x1=\"" + num(l.anchor) + "\" y1=\"" + num(p.top) + "\" x2=\"" + num(r.anchor) +
             "\" y2=\"" + num(p.top) + "\" stroke=\"" + ink + "\" stroke-width=\"2\"/>\n";
      for (const placed* child : {&l, &r}) {
        out += "<line x1=\"" + num(child->anchor) + "\" y1=\"" + num(p.top) + "\" x2=\"" +
               num(child->anchor) + "\" y2=\"" + num(child->top) + "\" stroke=\"" + ink +
               "\" stroke-width=\"1\"/>\n";
      }
      label_x = p.anchor;
      label_y = p.top + 16;
    } else {
      const bool left_is_nucleus = n.order == "NS";
      const placed& nucleus = left_is_nucleus ? l : r;
      const placed& satellite = left_is_nucleus ? r : l;
      out += "<line x1=\"" + num(p.left + 4) + "\" y1=\"" + num(p.top) + "\" x2=\"" +
             num(p.right - 4) + "\" y2=\"" + num(p.top) + "\" stroke=\"" + ink +
             "\" stroke-width=\"1\"/>\n";
      out += "<line x1=\"" + num(nucleus.anchor) + "\" y1=\"" + num(p.top) + "\" x2=\"" +
             num(nucleus.anchor) + "\" y2=\"" + num(nucleus.top) + "\" stroke=\"" + ink +
             "\" stroke-width=\"1\"/>\n";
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
    out += "<text x=\"" + num(label_x) + "\" y=\"" + num(label_y) +
           "\" text-anchor=\"middle\" fill=\"" + label_ink + "\">" + name + "</text>\n";
    const box label{label_x - name_width / 2, label_y - font_size, name_width, font_size + 3};
    layout.labels.push_back({to_xml_utf8(n.name), label});
    if (k == tree.highlighted) layout.focus = label;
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
