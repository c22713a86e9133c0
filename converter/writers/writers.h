// The outputs derived from the tree of one file, and the run-wide tree statistics.
#pragma once

#include <array>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/tree_picture.h"
#include "converter/conversion_log.h"
#include "converter/model.h"
#include "converter/writers/annotation_carry_over.h"

namespace tessmark {

// Logical structure for the Vindel analyser: path + "_RSTrees.txt" and, without spans in
// the structure, path + "_segmentos.txt".
std::string logical_term(const node_tree* node, bool spans_in_structure);
void write_logical_structure(const tessmark_state& state, const std::string& path,
                             bool spans_in_structure);

// Relation records: path + ".lorvan".
std::string fill_labels(node_tree* node);
// The records of `node` and its subtree, in pre-order, with empty annotation fields.
std::vector<record_fields> relation_records(const std::string& input_path, const node_tree* node);

// What writing one relation record file did with the annotations of the file it replaced.
struct relation_record_outcome {
  bool annotations_carried = false;     // the old file held annotations
  std::size_t kept = 0;                 // new records that took an annotation
  std::vector<record_fields> unplaced;  // annotated old records that no new record took
  std::string backup_path;              // where the old file is kept, when some were unplaced
};

// Writes input_path + ".lorvan" whole, with the records of `node` (none for an absent tree).
// With `keep_annotations`, the annotations of an existing file pass to the matching new
// records first, and the old file is kept under a backup name when some find no record.
// `fill`, when given, fills further fields of the new records (markers from signals) after
// the carry-over; `carried` tells which records took annotations, which it must leave alone.
using record_fill =
    std::function<void(std::vector<record_fields>& records, const std::vector<bool>& carried)>;
relation_record_outcome write_relation_records(const std::string& input_path, const node_tree* node,
                                               bool keep_annotations = false,
                                               const record_fill& fill = {});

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
relation_spans relation_record_spans(const node_tree* node);

// Logs a warning for each annotated old record that found no new one (whether or not
// warnings are on: they are about data), then the summary of what was kept and where the
// old file went, which the user interface also shows.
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
void write_tree_statistics(const shape_tally& tally, const std::filesystem::path& directory);

// Relation names harvested from .dis files: sorted, then "dis_relations.txt" in `directory`.
void write_dis_relations(tessmark_state& state, const std::filesystem::path& directory);

// The conversion log of a completed run: "RST_log.txt" in `directory`, CR LF line ends.
void write_run_log(const std::vector<std::string>& lines, const std::filesystem::path& directory);

}  // namespace tessmark
