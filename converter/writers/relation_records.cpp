// The relation record file: one record per relation instance of the tree, in pre-order.
#include <algorithm>
#include <array>
#include <filesystem>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "common/relation_record.h"
#include "converter/writers/annotation_carry_over.h"
#include "converter/writers/output_file.h"
#include "converter/writers/record_file_target.h"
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

// Internal nodes that make records, in pre-order; an empty relation ends the walk below it.
template <typename Visit>
void for_each_record_node(const node_tree* node, Visit visit) {
  std::vector<const node_tree*> stack{node};
  while (!stack.empty()) {
    const node_tree* n = stack.back();
    stack.pop_back();
    if (n == nullptr || n->relation.empty() || !n->left || !n->right) continue;
    visit(*n);
    stack.push_back(n->right.get());
    stack.push_back(n->left.get());
  }
}

}  // namespace

relation_spans relation_record_spans(const node_tree* node) {
  relation_spans spans;
  // One walk numbers the leaves in text order and gives every node its run of them.
  std::unordered_map<const node_tree*, relation_spans::range> runs;
  std::vector<std::pair<const node_tree*, bool>> stack{{node, false}};
  while (!stack.empty()) {
    auto [n, children_done] = stack.back();
    stack.pop_back();
    if (n == nullptr) continue;
    if (n->id != -1) {
      runs[n] = {spans.leaves.size(), spans.leaves.size() + 1};
      spans.leaves.push_back(n->id);
      continue;
    }
    if (children_done) {
      runs[n].end = spans.leaves.size();
      continue;
    }
    runs[n].begin = spans.leaves.size();
    stack.push_back({n, true});
    stack.push_back({n->right.get(), false});
    stack.push_back({n->left.get(), false});
  }
  int top = 0;
  for (int id : spans.leaves) top = std::max(top, id);
  spans.position.assign(static_cast<std::size_t>(top) + 1, std::string::npos);
  for (std::size_t k = 0; k < spans.leaves.size(); ++k)
    spans.position[static_cast<std::size_t>(spans.leaves[k])] = k;
  for_each_record_node(node, [&](const node_tree& n) {
    spans.records.push_back({runs[n.left.get()], runs[n.right.get()]});
  });
  return spans;
}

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
                                               bool keep_annotations, const record_fill& fill) {
  const std::string path = input_path + ".lorvan";
  const std::vector<record_fields> converted = relation_records(input_path, node);
  relation_record_outcome outcome;
  for (int attempt = 0;; ++attempt) {
    outcome = {};
    // Read before anything is written: an old file that may not be replaced stops here, intact.
    old_record_file old;
    outcome.refusal = read_old_record_file(path, old);
    if (!outcome.refusal.empty()) return outcome;
    const annotation_carry_over carry = keep_annotations
                                            ? annotation_carry_over::parse(path, old.content)
                                            : annotation_carry_over();
    const std::size_t old_records =
        keep_annotations ? carry.record_count() : record_format::record_lines(old.content).size();
    // A tree broken by an edit gives no records; the annotated file waits for it to be mended.
    if (converted.empty() && old_records > 0) {
      outcome.refusal = std::string("the conversion gives no records (") +
                        (node == nullptr ? "the text has no tree" : "its tree holds no relation") +
                        ") and the file holds " + std::to_string(old_records) +
                        "; it was left as it is";
      return outcome;
    }
    std::vector<record_fields> records = converted;
    outcome.carried = carry.carry_into(records);
    if (fill) fill(records);
    std::string content;
    for (const record_fields& record : records) content += record_format::format_record(record);
    // The old file gets its backup name, a hard link, just before the new one takes its place,
    // and only while it is still the file that was read. Until then the backup is a second
    // name of FILE.lorvan: when the new file does not come (the old one then stays whole where
    // it is), the backup goes again, so that an edit made in place to the one never changes
    // the other.
    if (outcome.carried.keeps_old_file()) {
      outcome.backup_path = keep_backup(input_path, path);
      auto drop_backup = [&outcome] {
        std::error_code ignored;
        std::filesystem::remove(outcome.backup_path, ignored);
      };
      try {
        if (atomic_file::identify(path) == old.identity &&
            replace_unchanged_file(path, content, old.identity)) {
          return outcome;
        }
      } catch (...) {
        drop_backup();
        throw;
      }
      // Someone wrote the file meanwhile: the backup holds a file that is gone, whose
      // annotations the next round carries on.
      drop_backup();
    } else if (replace_unchanged_file(path, content, old.identity)) {
      return outcome;
    }
    if (attempt == record_file_retries) {
      outcome = {};
      outcome.refusal =
          "the file was written by someone else each time it was about to be "
          "replaced (" +
          std::to_string(record_file_retries + 1) + " times); it was left as it is";
      return outcome;
    }
  }
}

}  // namespace tessmark
