// .dis trees in the notation of the RST Discourse Treebank, as GUM publishes them.
#include <algorithm>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "converter/exchange/exchange_text.h"
#include "converter/exchange/relation_names.h"
#include "converter/writers/exchange_outputs.h"
#include "converter/writers/output_file.h"

namespace tessmark {

namespace {

void append_number(std::string& out, int number) { out += std::to_string(number); }

// A name is one atom of the notation: no white space, no parenthesis, not empty.
std::string dis_name(const std::string& name) {
  if (name.empty()) return "unnamed";
  std::string out = name;
  for (char& c : out) {
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v' || c == '(' ||
        c == ')') {
      c = '-';
    }
  }
  return out;
}

// A text runs to the next "_!", so one inside it is written with a space.
std::string dis_text(const tessmark_state& state, const exchange_node& node) {
  std::string text = exchange_text(state.nodes[node.table_id].text);
  for (std::size_t at = text.find("_!"); at != std::string::npos; at = text.find("_!", at + 3)) {
    text.insert(at + 1, 1, ' ');
  }
  return text;
}

void append_leaf(std::string& out, const exchange_node& node, const tessmark_state& state,
                 const written_names& names) {
  out += "(leaf ";
  append_number(out, node.number);
  out += ") (rel2par ";
  out += names(node.relation);
  out += ") (text _!";
  out += dis_text(state, node);
  out += "_!) )\n";
}

// Told at the first node of each name, and at each text, as the file gives them.
void tell_dis_changes(const tessmark_state& state, conversion_log& log, const std::string& path,
                      const exchange_tree& as_read, const written_names& names) {
  std::vector<std::string> told;
  for (const exchange_node& node : as_read.nodes) {
    const auto renamed = names.renamed.find(node.relation);
    if (node.parent == -1 || renamed == names.renamed.end() ||
        std::find(told.begin(), told.end(), node.relation) != told.end()) {
      continue;
    }
    told.push_back(node.relation);
    log.warning(make_finding(finding::level::warning, path, state.nodes[node.table_id].line,
                             "relation \"" + node.relation +
                                 "\" cannot stand in a .dis tree; it is written \"" +
                                 renamed->second + "\""),
                state.warnings_enabled);
  }
  for (int s : as_read.segments) {
    const exchange_node& segment = as_read.nodes[static_cast<std::size_t>(s)];
    if (exchange_text(state.nodes[segment.table_id].text).find("_!") == std::string::npos) continue;
    log.warning(make_finding(finding::level::warning, path, state.nodes[segment.table_id].line,
                             node_name(state, segment.table_id) +
                                 " holds \"_!\", which ends a .dis text; it is written \"_ !\""),
                state.warnings_enabled);
  }
}

}  // namespace

written_names dis_names(const exchange_tree& tree, const tessmark_state& state) {
  std::vector<std::string> names;
  for (const exchange_node& node : tree.nodes) {
    if (node.parent != -1) names.push_back(node.relation);  // the root has none to write
  }
  // A name the file declares is one of its names, used or not.
  for (const relation_declaration& declared : state.declared_relations) {
    names.push_back(declared.name);
  }
  return fit_names(names, dis_name);
}

void dis_document(const exchange_tree& tree, const tessmark_state& state,
                  const written_names& names,
                  const std::function<void(std::string_view piece)>& put) {
  std::string out;
  const exchange_node& root = tree.nodes[static_cast<std::size_t>(tree.root)];
  if (root.segment) {
    exchange_node alone = root;
    alone.relation = "span";
    out += "( Root ";
    append_leaf(out, alone, state, names);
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
      append_leaf(out, node, state, names);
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
      out += names(node.relation);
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
                    bool binary, bool tell) {
  const exchange_tree* as_read = file_exchange_tree(state, log, path);
  if (as_read == nullptr) return;
  const written_names names = dis_names(*as_read, state);
  if (tell) tell_dis_changes(state, log, path, *as_read, names);
  output_stream out(path + (binary ? ".binary.dis" : ".dis"));
  dis_document(dis_tree(*as_read, binary), state, names,
               [&out](std::string_view piece) { out.write(piece); });
  out.done();
}

}  // namespace tessmark
