/*
 * Turns the fields of one relation into a record line and back, and names the backups of record
 * files. A value that may hold "#", CR or LF has to be flattened before format_record, because
 * split_record and the line reader cut at exactly those bytes. Flattening is one way: nothing here
 * restores the original value.
 */
#include "common/relation_record.h"

#include <charconv>
#include <filesystem>

namespace record_format {

bool is_integer_field(std::size_t index) {
  return index == field::l1 || index == field::h1 || index == field::l2 || index == field::h2 ||
         index == field::segments_distance;
}

std::string upper_ascii(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

// Only the appended part is scanned, so "#" separators already in `out` stay.
void append_flattened(std::string& out, std::string_view value) {
  const std::size_t from = out.size();
  out.append(value);
  for (std::size_t k = from; k < out.size(); ++k) {
    char& c = out[k];
    if (c == '#')
      c = '_';
    else if (c == '\r' || c == '\n')
      c = ' ';
  }
}

std::string flatten(std::string_view value) {
  std::string out;
  append_flattened(out, value);
  return out;
}

std::string flatten_for_record_file(std::string_view value) {
  std::string out = flatten(value);
  for (char& c : out) {
    if (c == '\x1a') c = ' ';
  }
  return out;
}

std::string format_record(const std::array<std::string, field_count>& fields) {
  std::string line;
  for (const auto& f : fields) {
    line += f;
    line += '#';
  }
  line += "\r\n";
  return line;
}

std::array<std::string, field_count> split_record(std::string_view line) {
  std::array<std::string, field_count> fields;
  std::size_t start = 0;
  // A "#" at the end of the line leaves start equal to the size, which substr accepts as an empty
  // field. "a#b" fills two fields and leaves sixteen empty.
  for (std::size_t k = 0; k < field_count && start <= line.size(); ++k) {
    std::size_t hash = line.find('#', start);
    if (hash == std::string_view::npos) {
      fields[k] = std::string(line.substr(start));
      break;
    }
    fields[k] = std::string(line.substr(start, hash - start));
    start = hash + 1;
  }
  return fields;
}

// The whole content is fed as one last piece, so nothing is held in pending_ and each text is a
// view into `content`, which must outlive the result.
std::vector<record_line> record_lines(std::string_view content) {
  std::vector<record_line> lines;
  line_reader reader;
  reader.feed(content, true, [&lines](const record_line& line) { lines.push_back(line); });
  return lines;
}

bool parse_int32(std::string_view text, int& value) {
  if (text.empty()) return false;
  std::size_t start = 0;
  bool negative = false;
  if (text[0] == '+' || text[0] == '-') {
    negative = text[0] == '-';
    start = 1;
  }
  if (start == text.size()) return false;
  long long v = 0;
  for (std::size_t i = start; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    v = v * 10 + (text[i] - '0');
    // Stopping here keeps v from overflowing on long input. 2147483648 itself goes on, since it is
    // valid after a minus sign; the range check below refuses it without one.
    if (v > 2147483648LL) return false;
  }
  if (negative) v = -v;
  if (v > 2147483647LL || v < -2147483648LL) return false;
  value = static_cast<int>(v);
  return true;
}

bool has_record_extension(std::string_view name) {
  return name.find(".lorvan") != std::string_view::npos;
}

}  // namespace record_format

namespace record_format {

std::string backup_name(const std::string& input_path, int n) {
  const std::filesystem::path input(input_path);
  std::string name = input.filename().string() + ".annotations-" + std::to_string(n) + ".bak";
  constexpr std::string_view record_mark = ".lorvan";
  for (std::size_t at = name.find(record_mark); at != std::string::npos;
       at = name.find(record_mark, at + 1)) {
    // One byte replaces one, so `at` stays valid: "a.lorvan" with n = 2 gives
    // "a_lorvan.annotations-2.bak".
    name[at] = '_';
  }
  return (input.parent_path() / name).string();
}

}  // namespace record_format
