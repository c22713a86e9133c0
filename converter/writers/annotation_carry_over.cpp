#include "converter/writers/annotation_carry_over.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string_view>

#include "converter/conversion_log.h"
#include "converter/writers/output_file.h"
#include "converter/writers/writers.h"

namespace tessmark {

namespace {

// Marker1, Position1, Marker2, Position2, Comments.
constexpr std::size_t first_annotation_field = 13;
// Relation, L1, H1, L2, H2: what names one relation instance of a text.
constexpr std::array<std::size_t, 5> key_fields = {0, 6, 7, 9, 10};

bool same_key(const record_fields& a, const record_fields& b) {
  for (std::size_t k : key_fields) {
    if (a[k] != b[k]) return false;
  }
  return true;
}

bool has_annotation(const record_fields& record) {
  for (std::size_t k = first_annotation_field; k < record_format::field_count; ++k) {
    if (!record[k].empty()) return true;
  }
  return false;
}

std::string read_whole(const std::string& path) {
  errno = 0;
  std::ifstream in(path, std::ios::binary);
  std::string content;
  if (in) content.assign(std::istreambuf_iterator<char>(in), {});
  if (!in && !in.eof()) {
    throw run_failure(path + ": cannot read the file (" + std::strerror(errno) + ")");
  }
  return content;
}

}  // namespace

annotation_carry_over annotation_carry_over::read_old_file(const std::string& record_file_path) {
  annotation_carry_over carry;
  std::error_code ec;
  if (!std::filesystem::exists(record_file_path, ec)) return carry;
  carry.old_content_ = read_whole(record_file_path);
  for (const record_format::record_line& line : record_format::record_lines(carry.old_content_)) {
    old_record record{record_format::split_record(line.text)};
    // The same test as Lorvan's import: a line whose number fields are no integers is not a
    // record, so the file may be anything, and replacing it could destroy someone's work.
    for (std::size_t k = 0; k < record_format::field_count; ++k) {
      int value = 0;
      if (record_format::is_integer_field(k) &&
          !record_format::parse_int32(record.fields[k], value)) {
        throw run_failure(record_file_path + ":" + std::to_string(line.line_number) +
                          ": not a relation record file (" +
                          std::string(record_format::field_names[k]) + " '" + record.fields[k] +
                          "' is not an integer); it was left as it is. Move it away, or convert "
                          "with --discard-annotations to replace it");
      }
    }
    record.annotated = has_annotation(record.fields);
    if (record.annotated) ++carry.annotated_;
    carry.old_.push_back(std::move(record));
  }
  return carry;
}

bool annotation_carry_over::carry_into(record_fields& record) {
  for (old_record& old : old_) {
    if (old.used || !same_key(old.fields, record)) continue;
    old.used = true;
    for (std::size_t k = first_annotation_field; k < record_format::field_count; ++k) {
      record[k] = old.fields[k];
    }
    if (old.annotated) ++kept_;
    return old.annotated;
  }
  return false;
}

std::vector<record_fields> annotation_carry_over::unplaced() const {
  std::vector<record_fields> result;
  for (const old_record& old : old_) {
    if (old.annotated && !old.used) result.push_back(old.fields);
  }
  return result;
}

std::string describe_record(const record_fields& record) {
  return record[0] + " (segments " + record[6] + "-" + record[7] + ", " + record[9] + "-" +
         record[10] + ")";
}

void report_carried_annotations(conversion_log& log, const std::string& record_file,
                                const relation_record_outcome& outcome) {
  if (!outcome.annotations_carried) return;
  for (const record_fields& record : outcome.unplaced) {
    log.log_line("\tWarning: the annotations of " + describe_record(record) +
                 " match no new record; they are kept in " + outcome.backup_path);
  }
  std::string summary = record_file + ": " + std::to_string(outcome.kept) +
                        (outcome.kept == 1 ? " record kept its" : " records kept their") +
                        " annotations";
  if (!outcome.unplaced.empty()) {
    summary += "; " + std::to_string(outcome.unplaced.size()) + " annotated " +
               (outcome.unplaced.size() == 1 ? "record" : "records") +
               " could not be placed, the old file is kept as " + outcome.backup_path;
  }
  log.log_line("\t" + summary);
  log.ui().show_summary(summary);
}

std::string write_annotation_backup(const std::string& input_path, const std::string& content) {
  for (int n = 1;; ++n) {
    std::string name = input_path + ".annotations-" + std::to_string(n) + ".bak";
    if (write_new_file(name, content)) return name;
  }
}

}  // namespace tessmark
