// The whole of one input file in memory, scanned byte by byte with one byte of look-ahead.
// A byte with code 26 ends the file, as it did for the tools that wrote these annotations; a
// NUL byte before it is refused, naming its line.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "converter/conversion_log.h"
#include "converter/finding.h"

namespace tessmark {

// Reads `path` whole; throws run_failure naming the file when it cannot be opened or read, or
// when it is no regular file (a FIFO would hang the run, a device never end it).
std::string read_input_file(const std::string& path);

// What the run says, after a file's name, of a file it does not read for its type.
inline constexpr std::string_view not_a_regular_file =
    "not a regular file (a folder, a FIFO or a device); it is not read";

inline constexpr std::string_view utf8_byte_order_mark = "\xEF\xBB\xBF";

// Cursor over the file's bytes up to the first code 26, after a UTF-8 byte order mark.
class byte_source {
 public:
  explicit byte_source(const std::string& path);

  bool at_end() const { return pos_ >= end_; }
  // The current byte (the look-ahead); only valid while !at_end().
  char current() const { return data_[pos_]; }
  void advance() { ++pos_; }
  std::size_t offset() const { return pos_; }
  void seek(std::size_t offset) { pos_ = offset < end_ ? offset : end_; }

  // The bytes before the end of file.
  std::string_view text() const { return std::string_view(data_).substr(0, end_); }
  const std::string& path() const { return path_; }
  // An error about the byte at `offset`: this file, its line and `text`.
  finding found_at(std::size_t offset, std::string text) const;
  // The run failure of that error, to throw: "path:line: text".
  run_failure failure(std::size_t offset, std::string text) const;
  // 1-based line of `offset`, counted on from the last call so that a reader asking in
  // file order pays one pass over the file.
  std::size_t line_of(std::size_t offset) const;

 private:
  std::string path_;
  std::string data_;
  std::size_t pos_ = 0;
  std::size_t end_ = 0;
  mutable std::size_t counted_to_ = 0;    // line_of has counted the breaks before this offset
  mutable std::size_t counted_line_ = 1;  // the line at counted_to_
};

// Appends a segment byte the way both annotation readers normalise segment texts: a tab,
// CR or LF becomes one space, only after some text and never after a space.
inline void append_segment_char(std::string& text, char c) {
  if (c == '\t' || c == '\r' || c == '\n') {
    if (!text.empty() && text.back() != ' ') text.push_back(' ');
  } else {
    text.push_back(c);
  }
}

}  // namespace tessmark
