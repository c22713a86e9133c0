// The outputs derived from the tree of one file, and the run-wide tree statistics.
#pragma once

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "converter/model.h"

namespace tessmark {

// Logical structure for the Vindel analyser: path + "_RSTrees.txt" and, without spans in
// the structure, path + "_segmentos.txt".
std::string logical_term(const node_tree* node, bool spans_in_structure);
void write_logical_structure(const tessmark_state& state, const std::string& path,
                             bool spans_in_structure);

// Relation records: path + ".lorvan".
void create_relation_record_file(const std::string& input_path);
std::string fill_labels(node_tree* node);
void write_relation_records(const std::string& input_path, const node_tree* node);

// The same records held in memory, to be filled further before they are appended.
using record_fields = std::array<std::string, 18>;
std::vector<record_fields> collect_relation_records(const std::string& input_path,
                                                    const node_tree* node);
void append_relation_records(const std::string& input_path,
                             const std::vector<record_fields>& records);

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

// XML tree: path + ".xml".
std::string xml_element(int depth, const node_tree* node);
void write_xml_tree(const std::string& path, const node_tree* root);

// Tree-shape statistics over a run: "statistics.pl" in `directory`.
void tally_tree_shapes(shape_tally& tally, const node_tree* node);
void write_tree_statistics(const shape_tally& tally, const std::filesystem::path& directory);

// Relation names harvested from .dis files: sorted, then "dis_relations.txt" in `directory`.
void write_dis_relations(tessmark_state& state, const std::filesystem::path& directory);

// The conversion log of a completed run: "RST_log.txt" in `directory`, CR LF line ends.
void write_run_log(const std::vector<std::string>& lines, const std::filesystem::path& directory);

}  // namespace tessmark
