// The logical structure for the Vindel analyser: one nested term per text, and the segment
// texts beside it when they are not inside the term.
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "converter/writers/output_file.h"
#include "converter/writers/writers.h"

namespace tessmark {

namespace {
// One step of the term: a node still to expand, or literal text to append.
struct term_step {
  const node_tree* node;
  std::string_view text;
};

std::string_view letter(const std::string& nuclearity, std::size_t k) {
  return k < nuclearity.size() ? std::string_view(nuclearity).substr(k, 1) : std::string_view();
}
}  // namespace

std::string logical_term(const node_tree* node, bool spans_in_structure) {
  std::string out;
  // An explicit stack keeps a chain of thousands of segments off the call stack.
  std::vector<term_step> stack{{node, {}}};
  while (!stack.empty()) {
    term_step step = stack.back();
    stack.pop_back();
    const node_tree* n = step.node;
    if (n == nullptr) {
      out += step.text;
    } else if (n->id != -1) {
      if (spans_in_structure) {
        out += '"';
        out += std::to_string(n->id);
        out += ": ";
        out += n->text;
        out += '"';
      } else {
        out += std::to_string(n->id);
      }
    } else {
      out += n->relation;
      out += '(';
      out += letter(n->nuclearity, 0);
      out += '(';
      // Pushed in reverse: right term last out.
      stack.push_back({nullptr, "))"});
      if (n->right) stack.push_back({n->right.get(), {}});
      stack.push_back({nullptr, "("});
      stack.push_back({nullptr, letter(n->nuclearity, 1)});
      stack.push_back({nullptr, "), "});
      if (n->left) stack.push_back({n->left.get(), {}});
    }
  }
  return out;
}

void write_logical_structure(const tessmark_state& state, const std::string& path,
                             bool spans_in_structure) {
  std::string structure;
  if (state.root) {
    structure = logical_term(state.root.get(), spans_in_structure);
    structure += "\r\n";
  }
  write_whole_file(path + "_RSTrees.txt", structure);
  if (spans_in_structure) return;

  // Every declared segment, also those in no relation and also when there is no tree.
  std::string segments;
  const int last = std::min<int>(state.leaf_limit, static_cast<int>(state.nodes.size()) - 1);
  for (int id = 1; id <= last; ++id) {
    const node_vector& entry = state.nodes[id];
    if (!entry.declared) continue;
    segments += std::to_string(id);
    segments += ": ";
    segments += entry.text;
    segments += "\r\n";
  }
  write_whole_file(path + "_segmentos.txt", segments);
}

}  // namespace tessmark
