// The tags of an RS3 file, met one after the other over the whole text, however the file is
// laid out: several on one line, one over several lines, attributes in any order and quoted
// either way. Comments, the XML declaration and a DOCTYPE are passed over.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace tessmark {

// One attribute of a start tag; `quoted` is false for a value written without quotes.
struct markup_attribute {
  std::string_view name;
  std::string_view value;
  std::size_t value_offset = 0;  // in the text
  bool quoted = true;
};

// A start tag (`<group .../>` or `<segment ...>`) or an end tag (`</segment>`).
struct markup_tag {
  std::string_view name;
  bool end_tag = false;
  bool self_closing = false;  // "/>"
  std::size_t offset = 0;     // of its '<'
  std::size_t end = 0;        // just past its '>', or the end of the text
  std::vector<markup_attribute> attributes;

  // The attribute called `name`, or none.
  const markup_attribute* attribute(std::string_view name) const;
};

// Walks the tags of `text` in order.
class markup_scanner {
 public:
  explicit markup_scanner(std::string_view text) : text_(text) {}

  // Fills `tag` with the next tag from the current position; false at the end of the text.
  bool next(markup_tag& tag);
  // Goes on from `offset` (after a segment's text, which the reader takes itself).
  void seek(std::size_t offset) { pos_ = offset; }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
};

}  // namespace tessmark
