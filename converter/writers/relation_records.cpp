// The relation record file: one record per relation instance of the tree, in pre-order.
#include <array>
#include <string>
#include <utility>
#include <vector>

#include "common/relation_record.h"
#include "converter/writers/annotation_carry_over.h"
#include "converter/writers/output_file.h"
#include "converter/writers/writers.h"

namespace tessmark {

namespace {

bool contains(const std::string& text, std::string_view part) {
  return text.find(part) != std::string::npos;
}

std::string upper_ascii(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

std::string volitional(const std::string& relation) {
  if (!contains(relation, "cause") && !contains(relation, "result")) return "---";
  return contains(relation, "vol") ? "True" : "False";
}

// The record of internal node `n`, whose two children are present.
record_fields record_of(const node_tree& n, const std::string& from) {
  const node_tree& l = *n.left;
  const node_tree& r = *n.right;
  // The relation name and the path are flattened like the span texts: a "#", CR or LF in
  // either would otherwise split the line into the wrong fields.
  record_fields f = {record_format::flatten(n.relation),
                     n.last - n.first >= 2 ? "True" : "False",
                     contains(n.relation, "-e") ? "True" : "False",
                     volitional(n.relation),
                     upper_ascii(n.nuclearity),
                     record_format::flatten(l.label),
                     std::to_string(l.first),
                     std::to_string(l.last),
                     record_format::flatten(r.label),
                     std::to_string(r.first),
                     std::to_string(r.last),
                     record_format::flatten(from),
                     std::to_string(r.first - l.last - 1),
                     "",
                     "",
                     "",
                     "",
                     ""};
  return f;
}

}  // namespace

std::string fill_labels(node_tree* node) {
  if (node == nullptr) return "";
  // Post-order without recursion: a node is labelled when it is met the second time, after
  // both of its subtrees.
  std::vector<std::pair<node_tree*, bool>> stack{{node, false}};
  while (!stack.empty()) {
    auto [n, children_done] = stack.back();
    stack.pop_back();
    if (n->id != -1) continue;  // a leaf keeps the label it was built with
    if (children_done) {
      std::string label = n->left ? n->left->label : std::string();
      label += ' ';
      if (n->right) label += n->right->label;
      n->label = std::move(label);
      continue;
    }
    stack.push_back({n, true});
    if (n->right) stack.push_back({n->right.get(), false});
    if (n->left) stack.push_back({n->left.get(), false});
  }
  return node->label;
}

std::vector<record_fields> relation_records(const std::string& input_path, const node_tree* node) {
  const std::string from = input_path + ".lorvan";
  std::vector<record_fields> records;
  std::vector<const node_tree*> stack{node};
  while (!stack.empty()) {
    const node_tree* n = stack.back();
    stack.pop_back();
    // An empty relation ends the walk below this node; that covers every leaf.
    if (n == nullptr || n->relation.empty() || !n->left || !n->right) continue;
    records.push_back(record_of(*n, from));
    stack.push_back(n->right.get());
    stack.push_back(n->left.get());
  }
  return records;
}

relation_record_outcome write_relation_records(const std::string& input_path, const node_tree* node,
                                               bool keep_annotations) {
  const std::string path = input_path + ".lorvan";
  relation_record_outcome outcome;
  // Read before anything is written: an old file that is no record file stops here, intact.
  annotation_carry_over carry =
      keep_annotations ? annotation_carry_over::read_old_file(path) : annotation_carry_over();
  std::vector<record_fields> records = relation_records(input_path, node);
  std::string content;
  for (record_fields& record : records) {
    if (carry.holds_annotations()) carry.carry_into(record);
    content += record_format::format_record(record);
  }
  if (carry.holds_annotations()) {
    outcome.annotations_carried = true;
    outcome.kept = carry.kept();
    outcome.unplaced = carry.unplaced();
    // The old file goes to its backup before it is replaced, so that no annotation is lost
    // even when the replacement fails.
    if (!outcome.unplaced.empty()) {
      outcome.backup_path = write_annotation_backup(input_path, carry.old_content());
    }
  }
  write_whole_file(path, content);
  return outcome;
}

}  // namespace tessmark
