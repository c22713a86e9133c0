#include "converter/writers/annotation_carry_over.h"

#include <algorithm>
#include <map>
#include <optional>

#include "common/utf8.h"
#include "converter/conversion_log.h"

namespace tessmark {

namespace {

namespace field = record_format::field;

// The five fields that annotators fill, in file order.
constexpr std::array<std::size_t, 5> annotation_fields = {
    field::marker1, field::position1, field::marker2, field::position2, field::comments};
// What names one relation instance of a text.
constexpr std::array<std::size_t, 5> key_fields = {field::relation, field::l1, field::h1, field::l2,
                                                   field::h2};
// The segments alone, for finding the new record that an edited Relation stands for.
constexpr std::array<std::size_t, 4> segment_fields = {field::l1, field::h1, field::l2, field::h2};
// What Lorvan lets annotators edit besides the annotations.
constexpr std::array<std::size_t, 5> relation_fields = {
    field::relation, field::extended, field::embedded, field::volitional, field::order};

// A record line as written holds each field followed by "#".
constexpr std::size_t record_separators = record_format::field_count;

bool has_annotation(const record_fields& record) {
  return std::any_of(annotation_fields.begin(), annotation_fields.end(),
                     [&](std::size_t k) { return !record[k].empty(); });
}

template <std::size_t N>
std::string joined(const record_fields& record, const std::array<std::size_t, N>& fields) {
  std::string key;
  for (std::size_t k : fields) key += record[k] + '#';  // no field of a record holds a '#'
  return key;
}

// The encoding of a text as its bytes show it: plain ASCII fits both.
enum class text_encoding { ascii, utf8, latin1 };

// Reads the encoding off field after field.
struct encoding_scan {
  bool high = false;      // some byte of 128 or above
  bool not_utf8 = false;  // some field with such bytes that is no UTF-8

  void add(std::string_view value) {
    if (not_utf8 || std::none_of(value.begin(), value.end(), [](char c) { return c & 0x80; }))
      return;
    high = true;
    not_utf8 = !utf8::is_utf8(value);
  }
  void add_record(const record_fields& fields) {
    for (std::size_t k = 0; k < record_format::field_count; ++k) {
      // The path says nothing about the text: a folder's name has its own encoding.
      if (k != field::from) add(fields[k]);
    }
  }
  text_encoding result() const {
    return not_utf8 ? text_encoding::latin1 : high ? text_encoding::utf8 : text_encoding::ascii;
  }
};

std::string segments(const record_fields& record) {
  return record[field::l1] + "-" + record[field::h1] + " / " + record[field::l2] + "-" +
         record[field::h2];
}

// "record 2 (segments 1-1 / 2-5): Relation a is now b, Order SN is now NS", or empty when the
// relation fields are the same.
std::string change_text(std::size_t number, const record_fields& old_record,
                        const record_fields& new_record) {
  std::string differences;
  for (std::size_t k : relation_fields) {
    if (old_record[k] == new_record[k]) continue;
    if (!differences.empty()) differences += ", ";
    differences += std::string(record_format::field_names[k]) + " " + old_record[k] + " is now " +
                   new_record[k];
  }
  if (differences.empty()) return differences;
  return "record " + std::to_string(number) + " (segments " + segments(old_record) +
         "): " + differences;
}

}  // namespace

void annotation_carry_over::add_line(const std::string& path,
                                     const record_format::record_line& line) {
  old_record record{old_.size() + 1, line.line_number, record_format::split_record(line.text),
                    static_cast<std::size_t>(std::count(line.text.begin(), line.text.end(), '#')),
                    false};
  // The same test as Lorvan's import: a line whose number fields are no integers is not a
  // record, so the file may be anything, and replacing it could destroy someone's work.
  for (std::size_t k = 0; k < record_format::field_count; ++k) {
    int value = 0;
    if (record_format::is_integer_field(k) &&
        !record_format::parse_int32(record.fields[k], value)) {
      throw run_failure(path + ":" + std::to_string(line.line_number) +
                        ": not a relation record file (" +
                        std::string(record_format::field_names[k]) + " '" + record.fields[k] +
                        "' is not an integer); it was left as it is. Move it away, or convert "
                        "with --discard-annotations to replace it");
    }
  }
  encoding_scan scan{high_bytes_, not_utf8_};
  scan.add_record(record.fields);
  high_bytes_ = scan.high;
  not_utf8_ = scan.not_utf8;
  // Only the keys, the relation fields and the annotations are compared or carried.
  for (std::size_t k : {field::span1, field::span2, field::from})
    std::string().swap(record.fields[k]);
  record.annotated = has_annotation(record.fields);
  old_.push_back(std::move(record));
}

bool annotation_carry_over::any_annotated() const {
  return std::any_of(old_.begin(), old_.end(), [](const old_record& r) { return r.annotated; });
}

carry_result annotation_carry_over::carry_into(std::vector<record_fields>& records,
                                               std::string_view span_texts) const {
  carry_result result;
  if (old_.empty()) return result;

  // An old file in one encoding carried into new records in the other: the annotations are
  // converted, so that the new file stays in one encoding.
  const text_encoding from = encoding_scan{high_bytes_, not_utf8_}.result();
  encoding_scan new_scan;
  for (const record_fields& record : records) new_scan.add_record(record);
  if (!records.empty()) new_scan.add(span_texts);
  const text_encoding to = new_scan.result();
  const bool to_utf8 = from == text_encoding::latin1 && to == text_encoding::utf8;
  const bool to_latin1 = from == text_encoding::utf8 && to == text_encoding::latin1;

  std::vector<std::optional<unplaced_record::cause>> refused(old_.size());
  std::vector<record_fields> carried(old_.size());
  std::vector<char32_t> unfit(old_.size(), 0);
  std::vector<bool> decoded(old_.size(), false);  // whether carried[k] holds it all
  std::map<std::string, std::vector<std::size_t>> old_by_key;
  for (std::size_t k = 0; k < old_.size(); ++k) {
    const old_record& old = old_[k];
    // A '#' typed into a field shifts every field after it: what it holds cannot be told.
    if (old.separators != record_separators) {
      refused[k] = unplaced_record::cause::misshapen;
      continue;
    }
    // A NUL byte or a Ctrl-Z typed into an annotation would have Lorvan refuse the new file.
    for (std::size_t f : annotation_fields) {
      const std::size_t at = old.fields[f].find_first_of(std::string_view("\0\x1A", 2));
      if (at == std::string::npos) continue;
      refused[k] = unplaced_record::cause::unreadable;
      unfit[k] = static_cast<unsigned char>(old.fields[f][at]);
      break;
    }
    if (refused[k]) continue;
    // The whole record in the new encoding, so that a Relation such as "elaboración" still
    // matches, and an edit is told in the new file's bytes.
    carried[k] = old.fields;
    for (std::string& value : carried[k]) {
      if (to_utf8) {
        value = utf8::from_latin1(value);
      } else if (to_latin1) {
        std::optional<std::string> latin = utf8::to_latin1(value, &unfit[k]);
        if (!latin) {
          refused[k] = unplaced_record::cause::unencodable;
          break;
        }
        value = std::move(*latin);
      }
    }
    if (refused[k]) continue;
    decoded[k] = true;
    old_by_key[joined(carried[k], key_fields)].push_back(k);
  }

  std::map<std::string, std::vector<std::size_t>> new_by_key;
  for (std::size_t n = 0; n < records.size(); ++n) {
    new_by_key[joined(records[n], key_fields)].push_back(n);
  }

  constexpr std::size_t none = static_cast<std::size_t>(-1);
  std::vector<std::size_t> taker(old_.size(), none);  // the new record that took each old one
  std::vector<bool> took(records.size(), false);
  for (auto& [key, olds] : old_by_key) {
    auto found = new_by_key.find(key);
    const std::size_t room = found == new_by_key.end() ? 0 : found->second.size();
    std::vector<std::size_t> chosen = olds;
    if (olds.size() > room) {
      // More old records than new ones: the annotated ones first, each group in file order.
      std::stable_partition(chosen.begin(), chosen.end(),
                            [&](std::size_t k) { return old_[k].annotated; });
      chosen.resize(room);
      std::sort(chosen.begin(), chosen.end());
      for (std::size_t k : olds) {
        if (!std::binary_search(chosen.begin(), chosen.end(), k)) {
          refused[k] =
              room == 0 ? unplaced_record::cause::no_match : unplaced_record::cause::surplus;
        }
      }
    }
    for (std::size_t i = 0; i < chosen.size(); ++i) {
      const std::size_t k = chosen[i];
      const std::size_t n = found->second[i];
      taker[k] = n;
      took[n] = true;
      for (std::size_t f : annotation_fields) records[n][f] = carried[k][f];
      if (old_[k].annotated) ++result.kept;
    }
  }

  // An old record whose Relation was edited has no new record of its key; the new record over
  // the same segments that took nothing stands for it, so that the edit can be named.
  std::map<std::string, std::vector<std::size_t>> free_by_segments;
  for (std::size_t n = records.size(); n-- > 0;) {
    if (!took[n]) free_by_segments[joined(records[n], segment_fields)].push_back(n);
  }
  for (std::size_t k = 0; k < old_.size(); ++k) {
    const old_record& old = old_[k];
    const record_fields& fields = decoded[k] ? carried[k] : old.fields;
    std::size_t counterpart = taker[k];
    if (counterpart == none && refused[k] != unplaced_record::cause::misshapen) {
      auto free = free_by_segments.find(joined(old.fields, segment_fields));
      if (free != free_by_segments.end() && !free->second.empty()) {
        counterpart = free->second.back();
        free->second.pop_back();
      }
    }
    if (counterpart != none) {
      std::string change = change_text(old.number, fields, records[counterpart]);
      if (!change.empty()) result.changes.push_back(std::move(change));
    }
    if (taker[k] != none) continue;
    unplaced_record lost;
    lost.number = old.number;
    lost.line = old.line;
    lost.fields = fields;
    lost.annotated = old.annotated;
    lost.why = refused[k].value_or(unplaced_record::cause::no_match);
    lost.separators = old.separators;
    lost.character = unfit[k];
    result.unplaced.push_back(std::move(lost));
  }
  return result;
}

std::string describe_record(const record_fields& record) {
  return record[field::relation] + " (segments " + record[field::l1] + "-" + record[field::h1] +
         ", " + record[field::l2] + "-" + record[field::h2] + ")";
}

}  // namespace tessmark
