// The XML tree file: relation and edu elements, tab-indented, written byte for byte without
// escaping so the texts stay exactly as annotated.
#include <string>
#include <string_view>
#include <vector>

#include "converter/writers/output_file.h"
#include "converter/writers/writers.h"

namespace tessmark {

namespace {

const char* status_attribute(const node_tree& n) {
  return n.status == "s" ? "status=\"Sat\">" : "status=\"Nuc\">";
}

// Hands the elements of `node` and its subtree to `emit` piece by piece.
template <typename Emit>
void emit_elements(int depth, const node_tree* node, Emit emit) {
  if (node == nullptr) return;
  // An explicit stack keeps a chain of thousands of segments off the call stack. Each step
  // opens a node's element, or writes the closing tag of a relation.
  struct step {
    const node_tree* node;
    int depth;
    bool close;
  };
  std::vector<step> stack{{node, depth, false}};
  std::string tabs;
  while (!stack.empty()) {
    step s = stack.back();
    stack.pop_back();
    tabs.assign(s.depth > 0 ? static_cast<std::size_t>(s.depth) : 0, '\t');
    emit(tabs);
    if (s.close) {
      emit("</relation>\r\n");
      continue;
    }
    const node_tree& n = *s.node;
    if (n.id != -1) {
      emit("<edu id=\"");
      emit(std::to_string(n.id));
      emit("\" ");
      emit(status_attribute(n));
      emit(n.text);
      emit("</edu>\r\n");
    } else {
      emit("<relation name=\"");
      emit(n.relation);
      emit("\" ");
      emit(status_attribute(n));
      emit("\r\n");
      stack.push_back({s.node, s.depth, true});
      if (n.right) stack.push_back({n.right.get(), s.depth + 1, false});
      if (n.left) stack.push_back({n.left.get(), s.depth + 1, false});
    }
  }
}

}  // namespace

std::string xml_element(int depth, const node_tree* node) {
  std::string out;
  emit_elements(depth, node, [&out](std::string_view piece) { out += piece; });
  return out;
}

void write_xml_tree(const std::string& path, const node_tree* root) {
  // Written as it is made: the file holds every text of the tree.
  output_stream out(path + ".xml");
  if (root != nullptr) {
    out.write("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<text>\r\n\t<rst>\r\n");
    emit_elements(2, root, [&out](std::string_view piece) { out.write(piece); });
    out.write("\t</rst>\r\n</text>\r\n");
  }
  out.done();
}

}  // namespace tessmark
