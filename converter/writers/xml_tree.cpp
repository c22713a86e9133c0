// The XML tree file: relation and edu elements, tab-indented, written byte for byte without
// escaping so the texts stay exactly as annotated.
#include <string>
#include <vector>

#include "converter/writers/output_file.h"
#include "converter/writers/writers.h"

namespace tessmark {

namespace {
const char* status_attribute(const node_tree& n) {
  return n.status == "s" ? "status=\"Sat\">" : "status=\"Nuc\">";
}
}  // namespace

std::string xml_element(int depth, const node_tree* node) {
  std::string out;
  if (node == nullptr) return out;
  // An explicit stack keeps a chain of thousands of segments off the call stack. Each step
  // opens a node's element, or writes the closing tag of a relation.
  struct step {
    const node_tree* node;
    int depth;
    bool close;
  };
  std::vector<step> stack{{node, depth, false}};
  while (!stack.empty()) {
    step s = stack.back();
    stack.pop_back();
    const std::size_t tabs = s.depth > 0 ? static_cast<std::size_t>(s.depth) : 0;
    if (s.close) {
      out.append(tabs, '\t');
      out += "</relation>\r\n";
      continue;
    }
    const node_tree& n = *s.node;
    out.append(tabs, '\t');
    if (n.id != -1) {
      out += "<edu id=\"";
      out += std::to_string(n.id);
      out += "\" ";
      out += status_attribute(n);
      out += n.text;
      out += "</edu>\r\n";
    } else {
      out += "<relation name=\"";
      out += n.relation;
      out += "\" ";
      out += status_attribute(n);
      out += "\r\n";
      stack.push_back({s.node, s.depth, true});
      if (n.right) stack.push_back({n.right.get(), s.depth + 1, false});
      if (n.left) stack.push_back({n.left.get(), s.depth + 1, false});
    }
  }
  return out;
}

void write_xml_tree(const std::string& path, const node_tree* root) {
  std::string out;
  if (root != nullptr) {
    out = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<text>\r\n\t<rst>\r\n";
    out += xml_element(2, root);
    out += "\t</rst>\r\n</text>\r\n";
  }
  write_whole_file(path + ".xml", out);
}

}  // namespace tessmark
