#include "converter/readers/byte_source.h"

#include "common/atomic_file.h"
#include "converter/conversion_log.h"

namespace tessmark {

std::string read_input_file(const std::string& path) {
  std::string data;
  const atomic_file::read_result read = atomic_file::read_regular(path, data);
  switch (read.what) {
    case atomic_file::read_result::status::done:
      return data;
    case atomic_file::read_result::status::cannot_open:
      throw run_failure(path + ": cannot open the file (" + atomic_file::error_text(read.error) +
                        ")");
    case atomic_file::read_result::status::not_regular:
      throw run_failure(path + ": " + std::string(not_a_regular_file));
    case atomic_file::read_result::status::cannot_read:
      break;
  }
  throw run_failure(path + ": cannot read the file (" + atomic_file::error_text(read.error) + ")");
}

std::size_t line_at(std::string_view text, std::size_t offset) {
  std::size_t line = 1;
  if (offset > text.size()) offset = text.size();
  for (std::size_t i = 0; i < offset; ++i) {
    if (text[i] == '\n' || (text[i] == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n'))) {
      ++line;
    }
  }
  return line;
}

std::string position_prefix(const std::string& path, std::string_view text, std::size_t offset) {
  return path + ":" + std::to_string(line_at(text, offset)) + ": ";
}

byte_source::byte_source(const std::string& path) : path_(path), data_(read_input_file(path)) {
  // Editors put a UTF-8 byte order mark in front of the text; it is no part of the markup.
  // It holds no line break, so line numbers stay right.
  if (data_.rfind(utf8_byte_order_mark, 0) == 0) data_.erase(0, utf8_byte_order_mark.size());
  std::size_t stop = data_.find('\x1a');
  end_ = stop == std::string::npos ? data_.size() : stop;
  // A NUL would pass into the outputs, and a record file holding one is refused by Lorvan.
  const std::size_t nul = text().find('\0');
  if (nul != std::string_view::npos) {
    throw run_failure(where(nul) + "a NUL byte (code 0) stands in the text; remove it and " +
                      "convert again");
  }
}

std::string byte_source::where(std::size_t offset) const {
  return position_prefix(path_, text(), offset);
}

std::size_t byte_source::line_of(std::size_t offset) const {
  const std::string_view all = text();
  if (offset > all.size()) offset = all.size();
  if (offset < counted_to_) {
    counted_to_ = 0;
    counted_line_ = 1;
  }
  for (std::size_t i = counted_to_; i < offset; ++i) {
    if (all[i] == '\n' || (all[i] == '\r' && (i + 1 >= all.size() || all[i + 1] != '\n'))) {
      ++counted_line_;
    }
  }
  counted_to_ = offset;
  return counted_line_;
}

}  // namespace tessmark
