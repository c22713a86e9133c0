#include "converter/readers/byte_source.h"

#include <utility>

#include "common/atomic_file.h"

namespace tessmark {

std::string read_input_file(const std::string& path) {
  std::string data;
  const atomic_file::read_result read = atomic_file::read_regular(path, data);
  auto failure = [&path](std::string text) {
    return run_failure(make_finding(finding::level::error, path, 0, std::move(text)));
  };
  switch (read.what) {
    case atomic_file::read_result::status::done:
      return data;
    case atomic_file::read_result::status::cannot_open:
      throw failure("cannot open the file (" + atomic_file::error_text(read.error) + ")");
    case atomic_file::read_result::status::not_regular:
      throw failure(std::string(not_a_regular_file));
    case atomic_file::read_result::status::cannot_read:
      break;
  }
  throw failure("cannot read the file (" + atomic_file::error_text(read.error) + ")");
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
    throw failure(nul, "a NUL byte (code 0) stands in the text; remove it and convert again");
  }
}

finding byte_source::found_at(std::size_t offset, std::string text) const {
  return make_finding(finding::level::error, path_, static_cast<int>(line_of(offset)),
                      std::move(text));
}

run_failure byte_source::failure(std::size_t offset, std::string text) const {
  return run_failure(found_at(offset, std::move(text)));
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
