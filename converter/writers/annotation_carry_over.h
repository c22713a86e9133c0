// Annotations that survive a new conversion: the markers, positions and comments that
// annotators wrote into an earlier relation record file of the same text are handed on to
// the new records of the same relation over the same segments.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "common/relation_record.h"

namespace tessmark {

using record_fields = std::array<std::string, record_format::field_count>;

// The old records of one relation record file, read before the file is replaced.
class annotation_carry_over {
 public:
  // Nothing to carry: what --discard-annotations and a first conversion start from.
  annotation_carry_over() = default;

  // Reads `record_file_path` when it exists (nothing to carry when it does not). Throws
  // run_failure naming the file and line when it is not a valid relation record file; the
  // caller must then leave it untouched.
  static annotation_carry_over read_old_file(const std::string& record_file_path);

  // True when some old record holds a non-empty Marker1, Position1, Marker2, Position2 or
  // Comments; only then do the old records matter.
  bool holds_annotations() const { return annotated_ > 0; }

  // Gives `record` the five annotation fields of the first old record not yet used with the
  // same Relation, L1, H1, L2 and H2, and marks that old record used. Returns true when the
  // fields it took hold an annotation; a caller that fills annotations of its own (from
  // signals, say) fills them only where this returns false.
  bool carry_into(record_fields& record);

  // Annotated old records that no new record took, in the order of the old file.
  std::vector<record_fields> unplaced() const;
  // How many new records took an annotation.
  std::size_t kept() const { return kept_; }
  // The old file's bytes, for keeping them under a backup name.
  const std::string& old_content() const { return old_content_; }

 private:
  struct old_record {
    record_fields fields;
    bool annotated = false;
    bool used = false;
  };
  std::vector<old_record> old_;
  std::string old_content_;
  std::size_t annotated_ = 0;
  std::size_t kept_ = 0;
};

// "elaboration (segments 1-2, 3-3)": how warnings name a record.
std::string describe_record(const record_fields& record);

// The first of input_path + ".annotations-1.bak", "-2", ... that does not exist yet, created
// with `content`. The name holds no ".lorvan", so Lorvan's import does not take the backup
// for a current record file.
std::string write_annotation_backup(const std::string& input_path, const std::string& content);

}  // namespace tessmark
