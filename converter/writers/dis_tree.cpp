// .dis trees in the notation of the RST Discourse Treebank, as GUM publishes them.
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "converter/exchange/exchange_text.h"
#include "converter/writers/exchange_outputs.h"
#include "converter/writers/output_file.h"

namespace tessmark {

namespace {

void append_number(std::string& out, int number) { out += std::to_string(number); }

void append_leaf(std::string& out, const exchange_node& node, const tessmark_state& state) {
  out += "(leaf ";
  append_number(out, node.number);
  out += ") (rel2par ";
  out += node.relation;
  out += ") (text _!";
  out += exchange_text(state.nodes[node.table_id].text);
  out += "_!) )\n";
}

}  // namespace

void dis_document(const exchange_tree& tree, const tessmark_state& state,
                  const std::function<void(std::string_view piece)>& put) {
  std::string out;
  const exchange_node& root = tree.nodes[static_cast<std::size_t>(tree.root)];
  if (root.segment) {
    exchange_node alone = root;
    alone.relation = "span";
    out += "( Root ";
    append_leaf(out, alone, state);
    put(out);
    return;
  }
  // Each entry opens a node, or closes a group once its children are out.
  struct step {
    int node;
    int depth;
    bool close;
  };
  std::vector<step> pending{{tree.root, 0, false}};
  // Handed on in pieces: a deep binary tree is mostly indentation, many times the tree's size.
  constexpr std::size_t piece_size = 1 << 16;
  while (!pending.empty()) {
    if (out.size() >= piece_size) {
      put(out);
      out.clear();
    }
    const step at = pending.back();
    pending.pop_back();
    const exchange_node& node = tree.nodes[static_cast<std::size_t>(at.node)];
    out.append(static_cast<std::size_t>(at.depth) * 2, ' ');
    if (at.close) {
      out += ")\n";
      continue;
    }
    out += at.node == tree.root ? "( Root " : node.satellite ? "( Satellite " : "( Nucleus ";
    if (node.segment) {
      append_leaf(out, node, state);
      continue;
    }
    out += "(span ";
    append_number(out, node.start);
    out += ' ';
    append_number(out, node.end);
    if (at.node == tree.root) {
      out += ") \n";
    } else {
      out += ") (rel2par ";
      out += node.relation;
      out += ")\n";
    }
    pending.push_back({at.node, at.depth, true});
    for (auto c = node.children.rbegin(); c != node.children.rend(); ++c) {
      pending.push_back({*c, at.depth + 1, false});
    }
  }
  put(out);
}

void write_dis_tree(tessmark_state& state, conversion_log& log, const std::string& path,
                    bool binary) {
  const exchange_tree* as_read = file_exchange_tree(state, log, path);
  if (as_read == nullptr) return;
  output_stream out(path + (binary ? ".binary.dis" : ".dis"));
  dis_document(dis_tree(*as_read, binary), state,
               [&out](std::string_view piece) { out.write(piece); });
  out.done();
}

}  // namespace tessmark
