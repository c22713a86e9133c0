// The relation records of a tree: one per relation instance, in pre-order, and how one is
// written with its span texts.
#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "common/relation_record.h"
#include "converter/writers/writers.h"

namespace tessmark {

namespace {

namespace field = record_format::field;

bool contains(const std::string& text, std::string_view part) {
  return text.find(part) != std::string::npos;
}

std::string volitional(const std::string& relation) {
  if (!contains(relation, "cause") && !contains(relation, "result")) return "---";
  return contains(relation, "vol") ? "True" : "False";
}

// The record of internal node `n`, whose two children are present, without its span texts.
// `from` is flattened already.
record_fields record_of(const node_tree& n, const std::string& from) {
  const node_tree& l = *n.left;
  const node_tree& r = *n.right;
  record_fields f;
  // The relation name and the path are flattened like the span texts: a "#", CR or LF in
  // either would otherwise split the line into the wrong fields.
  f[field::relation] = record_format::flatten(n.relation);
  f[field::extended] = n.last - n.first >= 2 ? "True" : "False";
  f[field::embedded] = contains(n.relation, "-e") ? "True" : "False";
  f[field::volitional] = volitional(n.relation);
  f[field::order] = record_format::upper_ascii(n.nuclearity);
  f[field::l1] = std::to_string(l.first);
  f[field::h1] = std::to_string(l.last);
  f[field::l2] = std::to_string(r.first);
  f[field::h2] = std::to_string(r.last);
  f[field::from] = from;
  f[field::segments_distance] = std::to_string(r.first - l.last - 1);
  return f;
}

// Internal nodes that make records, in pre-order; an empty relation ends the walk below it,
// which covers every leaf.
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

// Where a node's leaves and its text lie.
struct node_place {
  relation_spans::range leaves;
  relation_record_plan::piece text;
};

// One walk in text order: numbers the leaves, writes the tree's text (each leaf's label, and
// a space between the two subtrees of each node, present or not) and gives every node its
// place in both.
std::unordered_map<const node_tree*, node_place> place_nodes(const node_tree* node,
                                                             relation_record_plan& plan) {
  enum class visit { open, between, close };
  std::unordered_map<const node_tree*, node_place> places;
  std::vector<std::pair<const node_tree*, visit>> stack{{node, visit::open}};
  std::vector<int>& leaves = plan.spans.leaves;
  while (!stack.empty()) {
    auto [n, at] = stack.back();
    stack.pop_back();
    if (n == nullptr) continue;
    node_place& place = places[n];
    switch (at) {
      case visit::open:
        place.leaves.begin = leaves.size();
        place.text.begin = plan.text.size();
        if (n->id != -1) {
          leaves.push_back(n->id);
          plan.text += n->label;
          place.leaves.end = leaves.size();
          place.text.end = plan.text.size();
          continue;
        }
        stack.push_back({n, visit::close});
        stack.push_back({n->right.get(), visit::open});
        stack.push_back({n, visit::between});
        stack.push_back({n->left.get(), visit::open});
        break;
      case visit::between:
        plan.text += ' ';
        break;
      case visit::close:
        place.leaves.end = leaves.size();
        place.text.end = plan.text.size();
        break;
    }
  }
  return places;
}

}  // namespace

relation_record_plan plan_relation_records(const std::string& input_path, const node_tree* node) {
  relation_record_plan plan;
  plan.has_tree = node != nullptr;
  const std::unordered_map<const node_tree*, node_place> places = place_nodes(node, plan);
  relation_spans& spans = plan.spans;
  int top = 0;
  for (int id : spans.leaves) top = std::max(top, id);
  spans.position.assign(static_cast<std::size_t>(top) + 1, std::string::npos);
  for (std::size_t k = 0; k < spans.leaves.size(); ++k)
    spans.position[static_cast<std::size_t>(spans.leaves[k])] = k;
  const std::string from = record_format::flatten(input_path + ".lorvan");
  for_each_record_node(node, [&](const node_tree& n) {
    const node_place& left = places.at(n.left.get());
    const node_place& right = places.at(n.right.get());
    plan.records.push_back(record_of(n, from));
    spans.records.push_back({left.leaves, right.leaves});
    plan.span_texts.push_back({left.text, right.text});
  });
  if (plan.records.empty()) std::string().swap(plan.text);
  return plan;
}

std::vector<record_fields> relation_records(const std::string& input_path, const node_tree* node) {
  return plan_relation_records(input_path, node).records;
}

relation_spans relation_record_spans(const node_tree* node) {
  return plan_relation_records({}, node).spans;
}

void write_record_line(output_stream& out, const record_fields& record,
                       const relation_record_plan& plan, std::size_t r, std::string& line) {
  // A line is made whole and written at once; only a span text too large to be worth the copy
  // goes to the file a piece at a time.
  constexpr std::size_t piece = 1 << 16;
  const std::string_view text = plan.text;
  line.clear();
  for (std::size_t k = 0; k < record_format::field_count; ++k) {
    if (k == field::span1 || k == field::span2) {
      const relation_record_plan::piece& span = plan.span_texts[r][k == field::span1 ? 0 : 1];
      for (std::size_t at = span.begin; at < span.end; at += piece) {
        record_format::append_flattened(line, text.substr(at, std::min(piece, span.end - at)));
        if (line.size() >= piece) {
          out.write(line);
          line.clear();
        }
      }
    } else {
      line += record[k];
    }
    line += '#';
  }
  line += "\r\n";
  out.write(line);
}

}  // namespace tessmark
