// RS3 files of RSTTool, rstWeb and the tools that write their format, read tag by tag over the
// whole text: segments and groups in file order, multinuclear relations from the header.
#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "converter/nuclearity.h"
#include "converter/readers/byte_source.h"
#include "converter/readers/reader_support.h"
#include "converter/readers/readers.h"
#include "converter/readers/rs3_markup.h"

namespace tessmark {

namespace {

bool is_name_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '-' || c == '.' || c == ':';
}

// Whether the '&' at `at` begins a character or entity reference ("&amp;", "&#39;",
// "&#x27;"); any other '&' is a raw one, which XML does not allow.
bool starts_reference(std::string_view text, std::size_t at) {
  std::size_t k = at + 1;
  if (k < text.size() && text[k] == '#') {
    ++k;
    const bool hex = k < text.size() && (text[k] == 'x' || text[k] == 'X');
    if (hex) ++k;
    const std::size_t digits = k;
    while (k < text.size() && (hex ? std::isxdigit(static_cast<unsigned char>(text[k])) != 0
                                   : text[k] >= '0' && text[k] <= '9')) {
      ++k;
    }
    return k > digits && k < text.size() && text[k] == ';';
  }
  const std::size_t name = k;
  while (k < text.size() && is_name_char(text[k])) ++k;
  return k > name && k < text.size() && text[k] == ';';
}

// A segment or group as the file writes it, before it is given its place in the node table.
struct rs3_element {
  bool segment = false;
  std::size_t offset = 0;  // of its '<'
  int id = 0;              // as written
  bool has_parent = false;
  int parent = 0;  // as written
  std::size_t parent_offset = 0;
  std::string relation;
  std::string text;
  std::string type;  // of a group
};

class rs3_reader {
 public:
  rs3_reader(tessmark_state& state, conversion_log& log, const std::string& path)
      : state_(state), log_(log), source_(path) {}

  void read() {
    const std::string_view text = source_.text();
    markup_scanner scanner(text);
    markup_tag tag;
    while (scanner.next(tag)) {
      if (tag.end_tag) continue;
      if (tag.name == "rel") {
        read_relation(tag);
      } else if (tag.name == "segment") {
        read_segment(tag, text);
      } else if (tag.name == "group") {
        read_group(tag);
      }
    }
    state_.naming = node_naming::segments_and_groups;
    if (keeps_its_ids()) {
      declare_with_own_ids();
    } else {
      declare_renumbered();
    }
    read_span_roots_as_multinuclear();
    mark_satellites();
  }

 private:
  std::string_view quoted(const markup_tag& tag, std::string_view name) const {
    const markup_attribute* a = tag.attribute(name);
    return a != nullptr && a->quoted ? a->value : std::string_view();
  }
  bool has_quoted(const markup_tag& tag, std::string_view name) const {
    const markup_attribute* a = tag.attribute(name);
    return a != nullptr && a->quoted;
  }

  // Every <rel> of the header with its line, multinuclear or not, so that the nuclearity rule
  // and a check can tell names declared twice or used without a declaration.
  void read_relation(const markup_tag& tag) {
    if (!has_quoted(tag, "name")) return;
    const std::string name(quoted(tag, "name"));
    const bool multinuc = quoted(tag, "type") == "multinuc";
    const int line = static_cast<int>(source_.line_of(tag.offset));
    state_.declared_relations.push_back({name, multinuc, line});
    if (multinuc) add_multinuc_relation(state_, log_, name, source_.path(), line);
  }

  int id_value(const markup_tag& tag, std::string_view name) const {
    const markup_attribute* a = tag.attribute(name);
    return parse_id_value(source_, a->value, a->value_offset);
  }

  void read_segment(const markup_tag& tag, std::string_view text) {
    if (!has_quoted(tag, "id")) fail(tag.offset, "a segment needs a quoted id");
    rs3_element segment;
    segment.segment = true;
    segment.offset = tag.offset;
    segment.id = id_value(tag, "id");
    if (tag.attribute("parent") != nullptr) {
      if (!has_quoted(tag, "parent") || !has_quoted(tag, "relname")) {
        fail(tag.offset, "a segment with a parent needs quoted id, parent and relation name");
      }
      segment.has_parent = true;
      segment.parent = id_value(tag, "parent");
      segment.parent_offset = tag.attribute("parent")->value_offset;
      segment.relation = std::string(quoted(tag, "relname"));
    }
    if (!tag.self_closing) read_segment_text(tag, text, segment);
    elements_.push_back(std::move(segment));
  }

  // The text runs from the start tag to the next '<', which must close the segment: a segment
  // whose text runs into the next element has lost its "</segment>".
  void read_segment_text(const markup_tag& tag, std::string_view text, rs3_element& segment) {
    std::size_t at = tag.end;
    while (at < text.size() && (text[at] == '>' || text[at] == ' ')) ++at;
    bool raw_ampersand = false;
    for (; at < text.size() && text[at] != '<'; ++at) {
      if (text[at] == '&' && !starts_reference(text, at)) {
        // Escaped as the file would have had to write it, so that it converts alike.
        segment.text += "&amp;";
        raw_ampersand = true;
      } else {
        append_segment_char(segment.text, text[at]);
      }
    }
    if (at < text.size() && starts_another_element(text.substr(at))) {
      unclosed_segment(source_, tag.offset, quoted(tag, "id"));
    }
    if (raw_ampersand) {
      warn(tag.offset, "segment " + std::string(quoted(tag, "id")) +
                           " has a raw '&' in its text; it is read as '&amp;'");
    }
  }

  void read_group(const markup_tag& tag) {
    if (!has_quoted(tag, "id")) fail(tag.offset, "a group needs a quoted id");
    rs3_element group;
    group.offset = tag.offset;
    group.id = id_value(tag, "id");
    group.type = std::string(quoted(tag, "type"));
    if (tag.attribute("parent") != nullptr) {
      if (!has_quoted(tag, "type") || !has_quoted(tag, "parent") || !has_quoted(tag, "relname")) {
        fail(tag.offset, "a group with a parent needs quoted id, type, parent and relation name");
      }
      group.has_parent = true;
      group.parent = id_value(tag, "parent");
      group.parent_offset = tag.attribute("parent")->value_offset;
      group.relation = std::string(quoted(tag, "relname"));
    }
    elements_.push_back(std::move(group));
  }

  // Segment ids that increase in file order and ids that fit the table are kept; any other
  // file is numbered anew, and the first element that asks for it says why.
  bool keeps_its_ids() {
    int last = 0;
    for (const rs3_element& e : elements_) {
      if (e.id < 1 || e.id > state_.leaf_limit) {
        renumbering_reason_ = std::string(e.segment ? "segment" : "group") + " id " +
                              std::to_string(e.id) + " on line " + line_text(e.offset) +
                              " is outside 1.." + std::to_string(state_.leaf_limit);
        return false;
      }
      if (!e.segment) continue;
      if (e.id <= last) {
        renumbering_reason_ = "the segment ids do not increase in file order (segment " +
                              std::to_string(e.id) + " on line " + line_text(e.offset) +
                              " follows segment " + std::to_string(last) + ")";
        return false;
      }
      last = e.id;
    }
    return true;
  }

  std::string line_text(std::size_t offset) const {
    return std::to_string(source_.line_of(offset));
  }

  // Hands the element's relation and text over to its entry.
  void declare(rs3_element& e, int id, int parent) {
    declare_node(state_, log_, source_, e.offset, id, parent, std::move(e.relation),
                 std::move(e.text), !e.segment && e.type == "multinuc");
  }

  // Segments under their ids, groups leaf_limit higher; a parent id that names no segment
  // names a group.
  void declare_with_own_ids() {
    for (rs3_element& e : elements_) {
      if (e.has_parent) {
        check_id_range(source_, e.parent_offset, "parent id", e.parent, 1, state_.leaf_limit);
      }
      declare(e, e.segment ? e.id : state_.leaf_limit + e.id, -1);
    }
    for (const rs3_element& e : elements_) {
      if (!e.has_parent) continue;
      const int id = e.segment ? e.id : state_.leaf_limit + e.id;
      state_.nodes[id].parent =
          state_.nodes[e.parent].declared ? e.parent : e.parent + state_.leaf_limit;
    }
  }

  // Segments 1..n in file order, groups n+1 on, as rstWeb numbers a file it imports. A parent
  // id that names nothing gets a place of its own above them, so that it stays unresolved.
  void declare_renumbered() {
    rs3_numbering& ids = state_.rs3_ids;
    ids.renumbered = true;
    ids.file_id.assign(max_nodes + 1, no_file_id);
    const int segments = static_cast<int>(
        std::count_if(elements_.begin(), elements_.end(), [](const auto& e) { return e.segment; }));
    const int total = static_cast<int>(elements_.size());
    if (total > state_.leaf_limit) {
      fail(0, "too many segments and groups to number anew (" + std::to_string(total) +
                  "; at most " + std::to_string(state_.leaf_limit) + ")");
    }
    int next_segment = 0;
    int next_group = segments;
    std::vector<int> table_ids;
    for (rs3_element& e : elements_) {
      const int id = e.segment ? ++next_segment : state_.leaf_limit + ++next_group;
      auto& own = e.segment ? ids.segments : ids.groups;
      const auto [at, added] = own.try_emplace(e.id, id);
      // The same id twice: the second names the entry of the first, which refuses it.
      const int table_id = added ? id : at->second;
      declare(e, table_id, -1);
      ids.file_id[table_id] = e.id;
      table_ids.push_back(table_id);
    }
    int next_unresolved = state_.leaf_limit + total;
    std::unordered_map<int, int> unresolved;
    for (std::size_t k = 0; k < elements_.size(); ++k) {
      const rs3_element& e = elements_[k];
      if (!e.has_parent) continue;
      int parent = rs3_table_id(state_, e.parent);
      if (parent == -1) {
        const auto [at, added] = unresolved.try_emplace(e.parent, next_unresolved + 1);
        if (added && ++next_unresolved > max_nodes) {
          fail(e.parent_offset, "parent id " + std::to_string(e.parent) + " names no element");
        }
        parent = at->second;
        ids.file_id[parent] = e.parent;
      }
      state_.nodes[table_ids[k]].parent = parent;
    }
    finding found = make_finding(finding::level::warning, source_.path(), 0,
                                 renumbering_reason_ + "; segments are numbered 1 to " +
                                     std::to_string(segments) + " in file order and groups " +
                                     std::to_string(segments + 1) + " to " + std::to_string(total));
    found.code = finding_code::rs3_renumbered;
    log_.warning(std::move(found), state_.warnings_enabled);
  }

  // isanlp writes the root of a multinuclear text as a group of type "span" whose children
  // all join it by a multinuclear name; it is read as the multinuclear group it stands for.
  void read_span_roots_as_multinuclear() {
    std::vector<int> roots;
    for (const rs3_element& e : elements_) {
      if (!e.segment && !e.has_parent && e.type == "span") {
        // A segment may share the group's id: the group is looked up among the groups.
        const rs3_numbering& ids = state_.rs3_ids;
        roots.push_back(ids.renumbered ? ids.groups.at(e.id) : state_.leaf_limit + e.id);
      }
    }
    if (roots.empty()) return;
    for (int root : roots) {
      std::string members;
      bool only_members = true;
      for (int id = 1; id <= max_nodes && only_members; ++id) {
        const node_vector& child = state_.nodes[id];
        if (!child.declared || child.parent != root) continue;
        only_members = is_multinuclear(state_, child.relation);
        if (members.empty()) members = child.relation;
      }
      if (!only_members || members.empty()) continue;
      state_.nodes[root].multinuc = true;
      warn_at_line(state_.nodes[root].line,
                   node_name(state_, root) +
                       " is typed \"span\" but its children all join it by "
                       "the multinuclear relation \"" +
                       members + "\"; it is read as multinuclear");
    }
  }

  // The one nuclearity rule decides which nodes the file makes satellites; a satellite whose
  // name the header does not declare mononuclear is one by the rule alone, and is told.
  void mark_satellites() {
    for (int id = 1; id <= max_nodes; ++id) {
      node_vector& entry = state_.nodes[id];
      if (!entry.declared || entry.parent == -1) continue;
      const bool parent_multinuc = entry.parent >= 1 && entry.parent <= max_nodes &&
                                   state_.nodes[entry.parent].declared &&
                                   state_.nodes[entry.parent].multinuc;
      entry.satellite =
          nuclearity_of(state_, entry.relation, parent_multinuc) == nuclearity_role::satellite;
      if (!entry.satellite || parent_multinuc || declared_mononuclear(state_, entry.relation)) {
        continue;
      }
      const bool declared_multinuc = is_multinuclear(state_, entry.relation);
      finding found = make_finding(
          finding::level::warning, source_.path(), entry.line,
          node_name(state_, id) + " is attached to " + node_name(state_, entry.parent) + " by \"" +
              entry.relation + "\", which the header " +
              (declared_multinuc ? "declares only as multinuclear" : "does not declare") +
              ", under a parent that is not multinuclear; it counts as a satellite");
      found.code = finding_code::satellite_by_rule;
      found.nodes = {id};
      log_.warning(std::move(found), state_.warnings_enabled);
    }
  }

  void warn(std::size_t offset, const std::string& text) {
    warn_at_line(static_cast<int>(source_.line_of(offset)), text);
  }
  void warn_at_line(int line, const std::string& text) {
    log_.warning(make_finding(finding::level::warning, source_.path(), line, text),
                 state_.warnings_enabled);
  }

  [[noreturn]] void fail(std::size_t offset, const std::string& what) {
    throw source_.failure(offset, what);
  }

  tessmark_state& state_;
  conversion_log& log_;
  byte_source source_;
  std::vector<rs3_element> elements_;  // segments and groups in file order
  std::string renumbering_reason_;
};

}  // namespace

void read_rs3(tessmark_state& state, conversion_log& log, const std::string& path) {
  rs3_reader(state, log, path).read();
}

}  // namespace tessmark
