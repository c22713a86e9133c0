// The relation record file (.lorvan): the one format that Tessmark writes and Lorvan reads
// and rewrites. This file is the only place that knows its fields, their order, flattening
// and the reading rules.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace record_format {

inline constexpr std::size_t field_count = 18;

// Field names in file order; Lorvan's table has `Id` in front of them.
inline constexpr std::array<std::string_view, field_count> field_names = {"Relation",
                                                                          "Extended",
                                                                          "Embedded",
                                                                          "Volitional",
                                                                          "Order",
                                                                          "Span1",
                                                                          "L1",
                                                                          "H1",
                                                                          "Span2",
                                                                          "L2",
                                                                          "H2",
                                                                          "From",
                                                                          "Segments_distance",
                                                                          "Marker1",
                                                                          "Position1",
                                                                          "Marker2",
                                                                          "Position2",
                                                                          "Comments"};

// Field positions (0-based, in file order), so that code names the field it means.
namespace field {
inline constexpr std::size_t relation = 0, extended = 1, embedded = 2, volitional = 3, order = 4,
                             span1 = 5, l1 = 6, h1 = 7, span2 = 8, l2 = 9, h2 = 10, from = 11,
                             segments_distance = 12, marker1 = 13, position1 = 14, marker2 = 15,
                             position2 = 16, comments = 17;
}  // namespace field
static_assert(field_names[field::marker1] == "Marker1" &&
              field_names[field::comments] == "Comments");

// True for the fields read as integers (L1, H1, L2, H2, Segments_distance), by 0-based index.
bool is_integer_field(std::size_t index);

// ASCII letters in capitals, every other byte as it is: how Order is written from a
// nuclearity ("sn" gives "SN"), and how both programs show it.
std::string upper_ascii(std::string_view text);

// "#" becomes "_", each CR and each LF one space; the length stays the same.
std::string flatten(std::string_view value);
// The same, appended to `out`.
void append_flattened(std::string& out, std::string_view value);

// flatten(), and each byte 26 (Ctrl-Z) one space as well: reading a record file stops at
// the first one, so a Ctrl-Z left in a field would lose every record after it.
std::string flatten_for_record_file(std::string_view value);

// One record line: every field followed by "#", then CR LF. Values are written as given;
// callers flatten what may hold "#", CR or LF.
std::string format_record(const std::array<std::string, field_count>& fields);

// Splits one line at "#": fields past the end of a short line are empty, text after the
// 18th "#" is ignored. Nothing is trimmed or un-flattened.
std::array<std::string, field_count> split_record(std::string_view line);

// Cuts file content into lines at CR and LF; runs of line breaks make no empty lines, and
// the last line needs no line break. Each line keeps its 1-based line number in the file.
struct record_line {
  std::size_t line_number;
  std::string_view text;
};
std::vector<record_line> record_lines(std::string_view content);

// The same lines, from content that comes in pieces, so that a large file need not be held
// whole: feed() hands each line that a piece completes to `take`, and the last piece (which
// may be empty) is fed with `last` set. A line's text lasts only for the call to `take`.
class line_reader {
 public:
  template <typename Take>
  void feed(std::string_view piece, bool last, Take take);

 private:
  std::string pending_;  // the start of a line that the end of a piece cut
  std::size_t line_number_ = 1;
  bool after_cr_ = false;  // the last piece ended in a CR, whose LF may open the next piece
};

// Strict decimal integer: optional sign and digits, within 32 bits. False otherwise.
bool parse_int32(std::string_view text, int& value);

// A file name passes when it contains ".lorvan" (exact, case-sensitive).
bool has_record_extension(std::string_view name);

// The name of the n-th backup of the record file of `input_path`: input_path +
// ".annotations-N.bak", with every ".lorvan" of the file's name written "_lorvan", so that
// Lorvan's import never takes a backup for a current record file.
std::string backup_name(const std::string& input_path, int n);

template <typename Take>
void line_reader::feed(std::string_view piece, bool last, Take take) {
  std::size_t pos = 0;
  if (after_cr_ && !piece.empty()) {
    after_cr_ = false;
    if (piece[0] == '\n') pos = 1;  // the second half of a CR LF
  }
  // The line that ends at `end` in this piece, joined to what an earlier piece left.
  auto hand_over = [&](std::size_t end) {
    std::string_view text = piece.substr(pos, end - pos);
    if (!pending_.empty()) {
      pending_.append(text);
      text = pending_;
    }
    if (!text.empty()) take(record_line{line_number_, text});
    pending_.clear();
  };
  while (pos < piece.size()) {
    std::size_t end = piece.find_first_of("\r\n", pos);
    if (end == std::string_view::npos) {
      if (!last) {
        pending_.append(piece.substr(pos));
        return;
      }
      end = piece.size();
      hand_over(end);
      pos = end;
      break;
    }
    hand_over(end);
    // A CR LF pair is one line break; every other CR or LF is one more.
    if (piece[end] == '\r') {
      if (end + 1 < piece.size()) {
        if (piece[end + 1] == '\n') ++end;
      } else {
        after_cr_ = !last;
      }
    }
    ++line_number_;
    pos = end + 1;
  }
  if (last && !pending_.empty()) hand_over(pos);
}

}  // namespace record_format
