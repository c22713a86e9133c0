// Annotations that survive a new conversion: the markers, positions and comments that
// annotators wrote into an earlier relation record file of the same text are handed on to
// the new records of the same relation over the same segments, and whatever cannot be handed
// on, or was edited where a conversion does not look, is named so that the old file is kept.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "common/relation_record.h"

namespace tessmark {

using record_fields = std::array<std::string, record_format::field_count>;

// An old record that no new record took, and why.
struct unplaced_record {
  enum class cause {
    no_match,     // no new record of the same Relation, L1, H1, L2 and H2
    surplus,      // the old file holds more records of that key than the new one
    misshapen,    // its line holds another number of '#' than a record does
    unencodable,  // a field holds a character the new file's encoding cannot hold
    unreadable,   // an annotation holds a NUL byte or a Ctrl-Z, which Lorvan's import refuses
  };
  std::size_t number = 0;  // among the old file's records, from 1
  std::size_t line = 0;    // in the old file
  record_fields fields;    // without Span1, Span2 and From
  bool annotated = false;
  cause why = cause::no_match;
  std::size_t separators = 0;  // misshapen: the '#' in its line
  char32_t character = 0;      // unencodable, unreadable: the first character that does not fit
};

// What carrying the old records into the new ones did.
struct carry_result {
  std::size_t kept = 0;  // new records that took an old record's annotations
  // "record 2 (segments 1-1 / 2-5): Relation attribution-negative is now
  // attribution-positive": old records whose new record (the one that took them, or the one
  // over the same segments) differs in Relation, Extended, Embedded, Volitional or Order.
  std::vector<std::string> changes;
  std::vector<unplaced_record> unplaced;  // in the order of the old file

  // Whether the old file is kept under a backup name: something in it is not in the new one.
  bool keeps_old_file() const { return !changes.empty() || !unplaced.empty(); }
  // Whether there is anything to tell about the old file at all.
  bool worth_reporting() const { return kept > 0 || keeps_old_file(); }
};

// The records of an earlier relation record file, read before the file is replaced. Only what
// is compared or carried is kept of them, never their span texts, so that a large old file
// costs little more than its records' keys and annotations.
class annotation_carry_over {
 public:
  // Nothing to carry: what --discard-annotations and a first conversion start from.
  annotation_carry_over() = default;

  // Takes the next line of the file `path` (see record_format::line_reader). Throws
  // run_failure naming the file and line when it is not a relation record file (a number
  // field that is no integer, the test Lorvan's import makes); the caller must then leave the
  // file untouched.
  void add_line(const std::string& path, const record_format::record_line& line);

  std::size_t record_count() const { return old_.size(); }
  // Whether any record taken holds an annotation.
  bool any_annotated() const;

  // Hands the annotation fields of the old records on to `records`, the new records in file
  // order, whose span texts are left out of them and given whole in `span_texts` (any text
  // that holds every span text of the records, for their encoding). Old and new records of
  // the same Relation, L1, H1, L2 and H2 pair in file order; where the old file holds more of
  // them, its annotated ones go first and the rest are not placed, and where the new file
  // holds more, the extra ones take nothing. When the old file is in the other encoding than
  // the new records, its records are converted whole before they are compared.
  carry_result carry_into(std::vector<record_fields>& records,
                          std::string_view span_texts = {}) const;

 private:
  struct old_record {
    std::size_t number;
    std::size_t line;
    record_fields fields;  // without Span1, Span2 and From
    std::size_t separators;
    bool annotated;
  };
  std::vector<old_record> old_;
  // What the old records' bytes said of their encoding, span texts included.
  bool high_bytes_ = false;
  bool not_utf8_ = false;
};

// "elaboration (segments 1-2, 3-3)": how warnings name a record.
std::string describe_record(const record_fields& record);

}  // namespace tessmark
