// What a conversion tells about the record file it replaced: the warnings that name each old
// record not carried over as it was, and one summary line.
#include <cstdint>
#include <string>

#include "converter/writers/writers.h"

namespace tessmark {

namespace {

std::string count_of(std::size_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// Hex digits are put in front one by one, lowest first, until the value is used up and there are
// at least four. So 0xE9 gives "9", "E9", "0E9" and then "U+00E9", while a value above 0xFFFF
// keeps all its digits.
std::string hex_code(char32_t c) {
  static constexpr char digits[] = "0123456789ABCDEF";
  std::string text;
  for (auto value = static_cast<std::uint32_t>(c); value > 0 || text.size() < 4; value >>= 4)
    text.insert(text.begin(), digits[value & 0xF]);
  return "U+" + text;
}

// The warning for one old record that no new record took.
std::string unplaced_text(const unplaced_record& old, const std::string& backup) {
  // The record's annotations are plural and the record itself singular, so this tail and the verbs
  // below both turn on `annotated` and must agree.
  const std::string where =
      "; " + std::string(old.annotated ? "they are" : "it is") + " kept in " + backup;
  const std::string what = old.annotated ? "the annotations of " + describe_record(old.fields)
                                         : "record " + std::to_string(old.number) + ", " +
                                               describe_record(old.fields) + ",";
  switch (old.why) {
    case unplaced_record::cause::no_match:
      return what + (old.annotated ? " match" : " matches") + " no new record" + where;
    case unplaced_record::cause::surplus:
      return what + (old.annotated ? " find" : " finds") +
             " no new record left: the old file holds more records of that relation over those "
             "segments than the new one" +
             where;
    // Doesn't use `what`: with shifted fields, describe_record would name a wrong relation and
    // wrong segments. The record number and the line still hold.
    case unplaced_record::cause::misshapen:
      return "record " + std::to_string(old.number) + " (line " + std::to_string(old.line) +
             ") holds " + std::to_string(old.separators) + " '#' where a record holds " +
             std::to_string(record_format::field_count) +
             ", so its fields cannot be told apart; it is kept in " + backup;
    case unplaced_record::cause::unencodable:
      return what + " hold " + hex_code(old.character) +
             ", which the encoding of the new file, ISO-8859-1, cannot hold" + where;
    // carry_into sets this cause only for a NUL or a byte 26 found in an annotation, so testing
    // for 0 tells the two apart.
    case unplaced_record::cause::unreadable:
      return what + " hold " + (old.character == 0 ? "a NUL byte" : "a Ctrl-Z (byte 26)") +
             ", which Lorvan's import refuses" + where;
  }
  return what + where;
}

}  // namespace

void report_carried_annotations(conversion_log& log, const std::string& record_file,
                                const relation_record_outcome& outcome) {
  // A refusal is reported as an error of the file and ends the report, so no summary follows it.
  if (!outcome.refusal.empty()) {
    log.file_error(record_file + ": " + outcome.refusal);
    return;
  }
  // Told before the check below, so that it is heard even when nothing was carried over.
  if (!outcome.cut_short.empty())
    log.log_line("\tWarning: " + record_file + ": " + outcome.cut_short);
  const carry_result& carried = outcome.carried;
  if (!carried.worth_reporting()) return;
  for (const std::string& change : carried.changes) log.log_line("\tWarning: " + change);
  std::size_t annotated = 0;
  for (const unplaced_record& old : carried.unplaced) {
    log.log_line("\tWarning: " + unplaced_text(old, outcome.backup_path));
    if (old.annotated) ++annotated;
  }
  std::string summary =
      record_file + ": " +
      count_of(carried.kept, "record kept its annotations", "records kept their annotations");
  // The counts can overlap: an old record with an edited Relation can be named in `changes`
  // through the free new record over its segments and still be listed in `unplaced`.
  if (!carried.changes.empty()) {
    summary += "; " +
               count_of(carried.changes.size(), "record differs from its new record",
                        "records differ from their new records") +
               " in Relation, Extended, Embedded, Volitional or Order";
  }
  if (annotated > 0) {
    summary += "; " + count_of(annotated, "annotated record", "annotated records") +
               " could not be placed";
  }
  // `annotated` counts a part of `unplaced`, so the subtraction cannot wrap: 5 unplaced with 2
  // annotated leave 3 plain ones.
  if (const std::size_t plain = carried.unplaced.size() - annotated; plain > 0) {
    summary += "; " + count_of(plain, "record", "records") + " without annotations could not be " +
               "placed";
  }
  if (!outcome.backup_path.empty()) summary += ", the old file is kept as " + outcome.backup_path;
  log.log_line("\t" + summary);
  // The window gets the same sentence as the log, without the tab.
  log.ui().show_summary(summary);
}

}  // namespace tessmark
