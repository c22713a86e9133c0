// RS3 files of RSTTool and rstWeb, read line by line by substring search: segments under
// their own ids, groups leaf_limit higher, multinuclear relations from the header.
#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "converter/readers/byte_source.h"
#include "converter/readers/reader_support.h"
#include "converter/readers/readers.h"

namespace tessmark {

namespace {

bool contains(std::string_view line, std::string_view part) {
  return line.find(part) != std::string_view::npos;
}

// Lines with these markers carry no node, even when an element follows on the same line.
constexpr std::array<std::string_view, 8> ignored_markers = {
    "<rst>", "<header>", "<relations>", "<body>", "</rst>", "</header>", "</relations>", "</body>"};

// The first few double-quoted values of a line, with where each one starts and ends.
struct quoted_values {
  static constexpr std::size_t capacity = 4;
  std::array<std::string_view, capacity> value;
  std::array<std::size_t, capacity> start{};  // of the value, in the line
  std::array<std::size_t, capacity> close{};  // the closing quote, in the line
  std::size_t count = 0;

  explicit quoted_values(std::string_view line) {
    std::size_t from = 0;
    while (count < capacity) {
      std::size_t open = line.find('"', from);
      if (open == std::string_view::npos) break;
      std::size_t end = line.find('"', open + 1);
      if (end == std::string_view::npos) break;
      value[count] = line.substr(open + 1, end - open - 1);
      start[count] = open + 1;
      close[count] = end;
      ++count;
      from = end + 1;
    }
  }
};

class rs3_scanner {
 public:
  rs3_scanner(tessmark_state& state, conversion_log& log, const std::string& path)
      : state_(state), log_(log), source_(path) {}

  void read() {
    std::string_view text = source_.text();
    std::size_t pos = 0;
    while (pos < text.size()) {
      pos = text.find_first_not_of("\r\n\t ", pos);
      if (pos == std::string_view::npos) break;
      std::size_t line_end = text.find_first_of("\r\n", pos);
      if (line_end == std::string_view::npos) line_end = text.size();
      std::string_view line = text.substr(pos, line_end - pos);
      // A segment's text may run over several lines; it ends with its closing tag.
      if (contains(line, "<segment ") && !contains(line, "</segment>")) {
        std::size_t close = text.find("</segment>", line_end);
        line_end = close == std::string_view::npos ? text.size() : close + 10;
        line = text.substr(pos, line_end - pos);
      }
      if (contains(line, "<segment ")) check_segment_closed(text, pos, line);
      classify(line, pos);
      pos = line_end;
    }
    // The scanner sees one element a line; a file written otherwise would convert to nothing
    // and still report "Done!".
    if (segments_ == 0 && contains(text, "<segment")) {
      throw run_failure(make_finding(finding::level::error, source_.path(), 0,
                                     "no segment could be read; RS3 elements must stand one per "
                                     "line"));
    }
    adjust_parents();
    mark_satellites();
    state_.naming = node_naming::segments_and_groups;
  }

 private:
  void classify(std::string_view line, std::size_t line_offset) {
    for (std::string_view marker : ignored_markers) {
      if (contains(line, marker)) return;
    }
    const bool relation = contains(line, "<rel ");
    if (relation) declare_relation(line, line_offset);
    if (relation && contains(line, "type=\"multinuc\"")) {
      add_multinuc_relation(state_, log_, std::string(quoted_values(line).value[0]), source_.path(),
                            static_cast<int>(source_.line_of(line_offset)));
    } else if (relation && contains(line, "type=\"rst\"")) {
      satellite_relations_.emplace_back(quoted_values(line).value[0]);
    } else if (contains(line, "<segment ")) {
      read_segment(line, line_offset);
    } else if (contains(line, "<group ")) {
      read_group(line, line_offset);
    }
  }

  // Every <rel> of the header with its line, multinuclear or not, so that a check can tell
  // the names declared twice or used without a declaration.
  void declare_relation(std::string_view line, std::size_t line_offset) {
    const quoted_values values(line);
    if (values.count == 0) return;
    state_.declared_relations.push_back({std::string(values.value[0]),
                                         contains(line, "type=\"multinuc\""),
                                         static_cast<int>(source_.line_of(line_offset))});
  }

  // A segment whose text runs into the next element has lost its "</segment>"; reading on
  // would take the next segment's line into this one and drop it.
  void check_segment_closed(std::string_view text, std::size_t line_offset, std::string_view line) {
    std::size_t tag = line_offset + line.find("<segment ");
    std::size_t tag_end = text.find('>', tag);
    if (tag_end == std::string_view::npos) return;
    std::size_t next = text.find('<', tag_end);
    if (next != std::string_view::npos && starts_another_element(text.substr(next))) {
      unclosed_segment(source_, line_offset, quoted_values(line).value[0]);
    }
  }

  void read_segment(std::string_view line, std::size_t line_offset) {
    quoted_values values(line);
    if (values.count < 1) fail(line_offset, "a segment needs a quoted id");
    int id = checked_id(values, 0, line_offset, "segment id");
    int parent = -1;
    std::string relation;
    std::size_t last_close = values.close[0];
    if (contains(line, "parent=")) {
      if (values.count < 3) {
        fail(line_offset, "a segment with a parent needs quoted id, parent and relation name");
      }
      parent = checked_id(values, 1, line_offset, "parent id");
      relation = std::string(values.value[2]);
      last_close = values.close[2];
    }
    // Only the collected line is looked at: a start tag without ">" gives an empty text.
    std::string text;
    std::size_t at = line.find('>', last_close + 1);
    if (at != std::string_view::npos) {
      while (at < line.size() && (line[at] == '>' || line[at] == ' ')) ++at;
      for (; at < line.size() && line[at] != '<'; ++at) append_segment_char(text, line[at]);
    }
    declare_node(state_, log_, source_, line_offset, id, parent, std::move(relation),
                 std::move(text), false);
    ++segments_;
  }

  void read_group(std::string_view line, std::size_t line_offset) {
    quoted_values values(line);
    if (values.count < 1) fail(line_offset, "a group needs a quoted id");
    int id = checked_id(values, 0, line_offset, "group id");
    bool multinuc = values.count >= 2 && values.value[1] == "multinuc";
    int parent = -1;
    std::string relation;
    if (contains(line, "parent=")) {
      if (values.count < 4) {
        fail(line_offset, "a group with a parent needs quoted id, type, parent and relation name");
      }
      parent = checked_id(values, 2, line_offset, "parent id");
      relation = std::string(values.value[3]);
    }
    declare_node(state_, log_, source_, line_offset, state_.leaf_limit + id, parent,
                 std::move(relation), "", multinuc);
  }

  // Ids and raw parent ids lie in 1..leaf_limit, so that groups fit above the segments.
  int checked_id(const quoted_values& values, std::size_t index, std::size_t line_offset,
                 const char* what) {
    std::size_t at = line_offset + values.start[index];
    int id = parse_id_value(source_, values.value[index], at);
    check_id_range(source_, at, what, id, 1, state_.leaf_limit);
    return id;
  }

  // A raw parent id that names no declared segment names a group, stored leaf_limit higher.
  void adjust_parents() {
    for (int id = 1; id <= max_nodes; ++id) {
      node_vector& entry = state_.nodes[id];
      if (entry.declared && entry.parent != -1 && !state_.nodes[entry.parent].declared) {
        entry.parent += state_.leaf_limit;
      }
    }
  }

  // A relation declared "rst" makes its node a satellite; a name declared both ways is
  // multinuclear among the members of a multinuclear group and a satellite elsewhere.
  void mark_satellites() {
    if (satellite_relations_.empty()) return;
    for (int id = 1; id <= max_nodes; ++id) {
      node_vector& entry = state_.nodes[id];
      if (!entry.declared || entry.parent == -1) continue;
      if (std::find(satellite_relations_.begin(), satellite_relations_.end(), entry.relation) ==
          satellite_relations_.end()) {
        continue;
      }
      const bool under_multinuc = entry.parent >= 1 && entry.parent <= max_nodes &&
                                  state_.nodes[entry.parent].declared &&
                                  state_.nodes[entry.parent].multinuc;
      entry.satellite = !(under_multinuc && is_multinuclear(state_, entry.relation));
    }
  }

  [[noreturn]] void fail(std::size_t offset, const std::string& what) {
    throw source_.failure(offset, what);
  }

  tessmark_state& state_;
  conversion_log& log_;
  byte_source source_;
  int segments_ = 0;
  std::vector<std::string> satellite_relations_;  // declared type="rst", in header order
};

}  // namespace

void read_rs3(tessmark_state& state, conversion_log& log, const std::string& path) {
  rs3_scanner(state, log, path).read();
}

}  // namespace tessmark
