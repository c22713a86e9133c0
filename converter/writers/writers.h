// The outputs derived from the tree of one file, and the run-wide tree statistics.
#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "common/tree_picture.h"
#include "converter/conversion_log.h"
#include "converter/model.h"
#include "converter/options.h"
#include "converter/writers/annotation_carry_over.h"
#include "converter/writers/output_file.h"

namespace tessmark {

// Logical structure for the Vindel analyser: path + "_RSTrees.txt" and, without spans in
// the structure, path + "_segmentos.txt".
std::string logical_term(const node_tree* node, bool spans_in_structure);
void write_logical_structure(const tessmark_state& state, const std::string& path,
                             bool spans_in_structure);

// How often a record file that changes while it is replaced is carried over again.
inline constexpr int record_file_retries = 3;

// The segments under the two spans of each record, in the records' order. The leaves of any
// node are a run of the tree's leaves, so each span is a range of `leaves`.
struct relation_spans {
  struct range {
    std::size_t begin = 0;
    std::size_t end = 0;
    std::size_t size() const { return end - begin; }
  };
  std::vector<int> leaves;            // segment ids in the tree's leaf order
  std::vector<std::size_t> position;  // [segment id]: its place in `leaves`, or npos
  std::vector<std::array<range, 2>> records;

  bool holds(const range& span, int segment) const {
    if (segment < 0 || static_cast<std::size_t>(segment) >= position.size()) return false;
    std::size_t at = position[static_cast<std::size_t>(segment)];
    return at >= span.begin && at < span.end;
  }
};

// The relation records of a tree (path + ".lorvan"), one per relation instance in pre-order,
// without their span texts. A span's text is the labels of its leaves, each two subtrees
// joined by a space, so every span text is a piece of one text, that of the whole tree; a
// record's texts are taken from it as the record is written, and never held for each record,
// which would cost the size of the text times the depth of the tree.
struct relation_record_plan {
  struct piece {
    std::size_t begin = 0;
    std::size_t end = 0;
  };
  bool has_tree = false;
  std::vector<record_fields> records;            // Span1 and Span2 left empty
  std::string text;                              // the tree's text; empty without records
  std::vector<std::array<piece, 2>> span_texts;  // [record]: where its two span texts lie
  relation_spans spans;
};
relation_record_plan plan_relation_records(const std::string& input_path, const node_tree* node);

// The records of `node` and its subtree, in pre-order, with empty annotation fields and
// without their span texts (see relation_record_plan).
std::vector<record_fields> relation_records(const std::string& input_path, const node_tree* node);
relation_spans relation_record_spans(const node_tree* node);

// Writes `record`, record `r` of the plan with its annotations, as one line, its span texts
// taken from the plan; `line` is room for the line, kept from one record to the next.
void write_record_line(output_stream& out, const record_fields& record,
                       const relation_record_plan& plan, std::size_t r, std::string& line);

// What writing one relation record file did with the file it replaced.
struct relation_record_outcome {
  carry_result carried;     // what became of the old file's records
  std::string backup_path;  // where the old file is kept, when it is
  // Why FILE.lorvan was left as it is, after its name; empty when it was written.
  std::string refusal;
  // Why the old file was taken for one that a crash cut short, and so carried nothing; empty
  // when it was not.
  std::string cut_short;
};

// Writes input_path + ".lorvan" whole and at once, with the records of `node` (none for an
// absent tree). With `keep_annotations`, the annotations of an existing file pass to the
// matching new records first (see annotation_carry_over), and the old file is kept under a
// backup name when some of it is not in the new one. The old file is left as it is, with the
// reason in `refusal`, when it may not be replaced (see read_old_record_file), when the
// conversion gives no records while it holds some, or when someone else keeps writing it while
// the new one is made: each time it changes before the new one can take its place, the
// carry-over starts again from what it holds now.
relation_record_outcome write_relation_records(const std::string& input_path, const node_tree* node,
                                               bool keep_annotations = false);

// The relation record step of a run: as write_relation_records, with the markers that the
// file's signals give (when it has them), and the outcome reported on `log` (see
// report_carried_annotations). While the file is staged for a later commit, the new file is
// made now and put in place at the commit, and when the old file has changed by then, the
// step is done again there.
void write_relation_record_file(tessmark_state& state, conversion_log& log,
                                const conversion_options& options, const std::string& path);

// Logs a warning for each old record whose relation fields differ from its new record and
// for each old record that found no new one (whether or not warnings are on: they are about
// data), then the summary of what was kept and where the old file went, which the user
// interface also shows. A refused file is a file error instead.
void report_carried_annotations(conversion_log& log, const std::string& record_file,
                                const relation_record_outcome& outcome);

// XML tree: path + ".xml".
std::string xml_element(int depth, const node_tree* node);
void write_xml_tree(const std::string& path, const node_tree* root);

// Picture of the tree: path + ".svg". picture_of gives none for a missing or broken tree.
std::optional<tree_picture::picture_tree> picture_of(const node_tree* root);
void write_svg_tree(const std::string& path, const node_tree* root);

// Tree-shape statistics over a run: "statistics.pl" in `directory`.
void tally_tree_shapes(shape_tally& tally, const node_tree* node);
// Adds the tally of later files to `tally`, as if they had been tallied into it.
void add_tree_shapes(shape_tally& tally, const shape_tally& more);
void write_tree_statistics(const shape_tally& tally, const std::filesystem::path& directory);

// Relation names harvested from .dis files: sorted, then "dis_relations.txt" in `directory`.
void write_dis_relations(tessmark_state& state, const std::filesystem::path& directory);
// Adds the names of later files that `names` does not hold yet, in their order.
void add_dis_relations(std::vector<std::string>& names, const std::vector<std::string>& more);

// The conversion log of a completed run: "RST_log.txt" in `directory`, CR LF line ends.
void write_run_log(const std::vector<std::string>& lines, const std::filesystem::path& directory);

}  // namespace tessmark
