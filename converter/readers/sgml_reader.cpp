// SGML files of the RST Annotation Tool: one element per line, unquoted attribute values
// taken by position, segment text after the start tag of a "node".
#include <string>
#include <string_view>

#include "converter/readers/byte_source.h"
#include "converter/readers/reader_support.h"
#include "converter/readers/readers.h"

namespace tessmark {

namespace {

bool is_line_break(char c) { return c == '\r' || c == '\n'; }

enum class value_end { space, angle, line_break, file_end };

class sgml_scanner {
 public:
  sgml_scanner(tessmark_state& state, conversion_log& log, const std::string& path)
      : state_(state), log_(log), source_(path) {}

  void read() {
    while (!source_.at_end()) {
      if (source_.current() != '<') {
        finding found = source_.found_at(source_.offset(), "< is missing");
        found.code = finding_code::text_outside_element;
        found.exclaimed = true;
        log_.fatal(std::move(found));
      }
      read_element();
    }
  }

 private:
  void read_element() {
    element_offset_ = source_.offset();
    source_.advance();
    std::size_t name_start = source_.offset();
    while (!source_.at_end() && source_.current() != ' ' && source_.current() != '>' &&
           !is_line_break(source_.current())) {
      source_.advance();
    }
    name_ = std::string(source_.text().substr(name_start, source_.offset() - name_start));

    int id = -1;
    int parent = -1;
    std::string relation;
    std::string text;
    bool multinuc = false;
    if (name_ == "node") {
      std::size_t id_at = source_.offset();
      id = read_id("id");
      parent = read_id("parent id");
      skip_to_value();
      relation = std::string(read_value(true));
      // The start tag must close on its own line, or the text would be taken from the next.
      while (!source_.at_end() && source_.current() != '>') {
        if (is_line_break(source_.current())) {
          fail("the 'node' start tag does not end with '>' on its line");
        }
        source_.advance();
      }
      if (source_.at_end()) ends_inside();
      while (!source_.at_end() && (source_.current() == ' ' || source_.current() == '>')) {
        source_.advance();
      }
      // A text cut off by the end of the file is kept as far as it goes.
      while (!source_.at_end() && source_.current() != '<') {
        append_segment_char(text, source_.current());
        source_.advance();
      }
      // Without its closing tag the text would stop at the next element, whose line the
      // skip below would then swallow.
      if (starts_another_element(source_.text().substr(source_.offset()))) {
        unclosed_segment(source_, element_offset_, id_text(id_at));
      }
    } else if (name_ == "span" || name_ == "multinuc") {
      multinuc = name_ == "multinuc";
      skip_to_value();
      std::size_t at = source_.offset();
      std::string_view value = read_value(true);
      id = checked_id(value, at, "id");
      if (last_end_ == value_end::space) {
        skip_to_value();
        at = source_.offset();
        value = read_value(true);
        // Two values (id and parent without a relation) is no accepted form.
        if (last_end_ != value_end::space) missing_values();
        parent = checked_id(value, at, "parent id");
        skip_to_value();
        relation = std::string(read_value(true));
      }
    } else {
      fail("unknown element '" + name_ + "' (only node, span and multinuc are read)");
    }
    skip_rest_of_line();
    // Every relation that is neither "span" nor listed as multinuclear joins a satellite.
    const bool satellite = parent != -1 && relation != "span" && !is_multinuclear(state_, relation);
    declare_node(state_, log_, source_, element_offset_, id, parent, std::move(relation),
                 std::move(text), multinuc);
    state_.nodes[id].satellite = satellite;
  }

  // The id value as written at `at` (after its attribute name).
  std::string_view id_text(std::size_t at) const {
    std::string_view rest = source_.text().substr(at);
    rest = rest.substr(rest.find('=') + 1);
    return rest.substr(0, rest.find_first_of(" >\r\n"));
  }

  int read_id(const char* what) {
    skip_to_value();
    std::size_t at = source_.offset();
    std::string_view value = read_value(false);
    return checked_id(value, at, what);
  }

  int checked_id(std::string_view value, std::size_t at, const char* what) {
    int id = parse_id_value(source_, value, at);
    check_id_range(source_, at, what, id, 1, max_nodes);
    return id;
  }

  // Spaces, then the attribute name up to and including "=". The value must be on the
  // element's line and inside its start tag.
  void skip_to_value() {
    while (!source_.at_end() && source_.current() == ' ') source_.advance();
    while (true) {
      if (source_.at_end()) ends_inside();
      char c = source_.current();
      source_.advance();
      if (c == '=') return;
      if (c == '>' || is_line_break(c)) missing_values();
    }
  }

  // A value runs up to a space, or also up to ">" where the value may close the tag.
  std::string_view read_value(bool may_end_tag) {
    std::size_t start = source_.offset();
    last_end_ = value_end::file_end;
    while (!source_.at_end()) {
      char c = source_.current();
      if (c == ' ') {
        last_end_ = value_end::space;
        break;
      }
      if (may_end_tag && c == '>') {
        last_end_ = value_end::angle;
        break;
      }
      if (is_line_break(c)) {
        last_end_ = value_end::line_break;
        break;
      }
      source_.advance();
    }
    return source_.text().substr(start, source_.offset() - start);
  }

  void skip_rest_of_line() {
    while (!source_.at_end() && !is_line_break(source_.current())) source_.advance();
    while (!source_.at_end() && is_line_break(source_.current())) source_.advance();
  }

  [[noreturn]] void fail(const std::string& what) { throw source_.failure(element_offset_, what); }
  [[noreturn]] void ends_inside() { fail("the file ends inside a '" + name_ + "' element"); }
  [[noreturn]] void missing_values() {
    if (name_ == "node") fail("a 'node' element needs an id, a parent id and a relation name");
    fail("a '" + name_ + "' element needs either its id alone or its id, a parent id and a " +
         "relation name");
  }

  tessmark_state& state_;
  conversion_log& log_;
  byte_source source_;
  std::size_t element_offset_ = 0;
  std::string name_;
  value_end last_end_ = value_end::file_end;
};

}  // namespace

void read_sgml(tessmark_state& state, conversion_log& log, const std::string& path) {
  sgml_scanner(state, log, path).read();
}

}  // namespace tessmark
