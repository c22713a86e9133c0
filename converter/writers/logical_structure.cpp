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
// Hands the term of `node` to `emit` piece by piece.
template <typename Emit>
void emit_term(const node_tree* node, bool spans_in_structure, Emit emit) {
  // An explicit stack keeps a chain of thousands of segments off the call stack.
  std::vector<term_step> stack{{node, {}}};
  while (!stack.empty()) {
    term_step step = stack.back();
    stack.pop_back();
    const node_tree* n = step.node;
    if (n == nullptr) {
      emit(step.text);
    } else if (n->id != -1) {
      const std::string id = std::to_string(n->id);
      if (spans_in_structure) {
        emit("\"");
        emit(id);
        emit(": ");
        emit(n->text);
        emit("\"");
      } else {
        emit(id);
      }
    } else {
      emit(n->relation);
      emit("(");
      emit(letter(n->nuclearity, 0));
      emit("(");
      // Pushed in reverse: right term last out.
      stack.push_back({nullptr, "))"});
      if (n->right) stack.push_back({n->right.get(), {}});
      stack.push_back({nullptr, "("});
      stack.push_back({nullptr, letter(n->nuclearity, 1)});
      stack.push_back({nullptr, "), "});
      if (n->left) stack.push_back({n->left.get(), {}});
    }
  }
}

}  // namespace

std::string logical_term(const node_tree* node, bool spans_in_structure) {
  std::string out;
  emit_term(node, spans_in_structure, [&out](std::string_view piece) { out += piece; });
  return out;
}

void write_logical_structure(const tessmark_state& state, const std::string& path,
                             bool spans_in_structure) {
  // Written as they are made: with the texts in it, the term is as large as the text.
  output_stream structure(path + "_RSTrees.txt");
  if (state.root) {
    emit_term(state.root.get(), spans_in_structure,
              [&structure](std::string_view piece) { structure.write(piece); });
    structure.write("\r\n");
  }
  structure.done();
  if (spans_in_structure) return;
  // Every declared segment, also those in no relation and also when there is no tree.
  output_stream segments(path + "_segmentos.txt");
  const int last = std::min<int>(state.leaf_limit, static_cast<int>(state.nodes.size()) - 1);
  for (int id = 1; id <= last; ++id) {
    const node_vector& entry = state.nodes[id];
    if (!entry.declared) continue;
    segments.write(std::to_string(id));
    segments.write(": ");
    segments.write(entry.text);
    segments.write("\r\n");
  }
  segments.done();
}

}  // namespace tessmark
