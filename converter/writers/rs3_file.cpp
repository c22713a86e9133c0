// RS3 as every editor opens it: rstWeb counts a group's attributes and RSTTool reads one
// element a line, so the layout, the attributes and their order are fixed.
#include <algorithm>
#include <cstdlib>
#include <string_view>
#include <utility>

#include "common/utf8.h"
#include "converter/readers/reader_support.h"
#include "converter/exchange/relation_names.h"
#include "converter/writers/output_file.h"
#include "converter/writers/rs3_output.h"

namespace tessmark {

namespace {

bool in_table(int id) { return id >= 1 && id <= max_nodes; }

bool is_white(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

// The words of a text joined by single spaces, on one line.
std::string one_line(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  bool space = false;
  for (char c : text) {
    if (is_white(c)) {
      space = !out.empty();
      continue;
    }
    if (space) out.push_back(' ');
    space = false;
    out.push_back(c);
  }
  return out;
}

// A segment's text as the source holds it, made one line. SGML holds bare characters; RS3
// and .dis hold entities as written (the .dis reader escapes "&", "<" and ">"), and the
// paragraph marks of RST-DT texts are no words.
std::string segment_text(const std::string& held, const std::string& source) {
  if (source == "sgml") return with_entities(one_line(held));
  if (source != "dis") return one_line(held);
  static constexpr std::string_view paragraph = "&lt;P&gt;";
  std::string text = held;
  for (std::size_t at = text.find(paragraph); at != std::string::npos;
       at = text.find(paragraph, at))
    text.replace(at, paragraph.size(), " ");
  return one_line(text);
}

// The editors split a relation list on these, and collapse a double space.
std::string rs3_name(const std::string& name) {
  std::string out = name;
  for (std::size_t i = 0; i < out.size(); ++i) {
    const char c = name[i];
    const bool doubled =
        c == ' ' && ((i + 1 < name.size() && name[i + 1] == ' ') || (i > 0 && name[i - 1] == ' '));
    if (c == ':' || c == ';' || c == ',' || c == '=' || c == '"' || doubled) out[i] = '-';
  }
  return out;
}

std::size_t word_count(const std::string& text) {
  std::size_t count = 0;
  bool in_word = false;
  for (char c : text) {
    const bool word = c != ' ';
    if (word && !in_word) ++count;
    in_word = word;
  }
  return count;
}

// One declared relation.
struct declaration {
  std::string name;
  bool multinuc = false;
  int line = 0;  // where the source declares it, or its first use
};

class rs3_builder {
 public:
  rs3_builder(const tessmark_state& state, const std::string& source,
              const rs3_relation_notes* notes)
      : state_(state), source_(source), notes_(notes), new_id_(max_nodes + 1, 0) {}

  rs3_writing build() {
    number_nodes();
    declare_relations();
    std::string& out = writing_.document;
    out += "<rst>\n\t<header>\n\t\t<relations>\n";
    for (const declaration& rel : declarations_) {
      out += "\t\t\t<rel name=\"" + written_name(rel.name) + "\" type=\"" +
             (rel.multinuc ? "multinuc" : "rst") + "\"/>\n";
    }
    out += "\t\t</relations>\n";
    if (notes_ != nullptr && !notes_->signal_types.empty()) {
      out += "\t\t<sigtypes>\n";
      for (const std::string& sig : notes_->signal_types)
        out += "\t\t\t" + empty_element(sig) + '\n';
      out += "\t\t</sigtypes>\n";
    }
    out += "\t</header>\n\t<body>\n";
    for (int id : segments_) write_segment(id);
    for (int id : groups_) write_group(id);
    if (notes_ != nullptr) write_notes();
    out += "\t</body>\n</rst>\n";
    if (!utf8::is_utf8(out)) out = utf8::from_latin1(out);
    return std::move(writing_);
  }

 private:
  // Segments in text order, then groups in id order.
  void number_nodes() {
    for (int id = 1; id <= max_nodes; ++id) {
      if (!state_.nodes[id].declared) continue;
      (id <= state_.leaf_limit ? segments_ : groups_).push_back(id);
    }
    std::stable_sort(segments_.begin(), segments_.end(),
                     [&](int a, int b) { return state_.nodes[a].line < state_.nodes[b].line; });
    int next = 0;
    for (int id : segments_) new_id_[id] = ++next;
    for (int id : groups_) new_id_[id] = ++next;
  }

  // Those the source declares, as it declares them, then each use that none declares: a
  // satellite's name "rst", any other name but "span" "multinuc".
  void declare_relations() {
    auto declared = [&](const std::string& name, bool multinuc) {
      return std::any_of(declarations_.begin(), declarations_.end(), [&](const declaration& d) {
        return d.name == name && d.multinuc == multinuc;
      });
    };
    for (const relation_declaration& rel : state_.declared_relations) {
      if (!declared(rel.name, rel.multinuc))
        declarations_.push_back({rel.name, rel.multinuc, rel.line});
    }
    for (const std::vector<int>* nodes : {&segments_, &groups_}) {
      for (int id : *nodes) {
        const node_vector& node = state_.nodes[id];
        if (node.parent == -1 || node.relation == "span") continue;
        const bool multinuc = !node.satellite;
        if (!declared(node.relation, multinuc)) {
          declarations_.push_back({node.relation, multinuc, node.line});
        }
      }
    }
    std::vector<std::string> names;
    for (const declaration& rel : declarations_) names.push_back(rel.name);
    names_ = fit_names(names, rs3_name);
    std::vector<std::string> told;
    for (const declaration& rel : declarations_) {
      if (std::find(told.begin(), told.end(), rel.name) != told.end()) continue;
      told.push_back(rel.name);
      const auto renamed = names_.renamed.find(rel.name);
      if (renamed != names_.renamed.end()) {
        warn(rel.line, "relation \"" + rel.name +
                           "\" holds what the editors cannot hold (: ; , = \" or a double space); "
                           "it is written \"" +
                           renamed->second + "\"");
      }
      if (declared(rel.name, !rel.multinuc)) {
        warn(rel.line, "relation \"" + rel.name +
                           "\" is declared both rst and multinuc; RSTTool reads it as rst "
                           "everywhere");
      }
    }
  }

  std::string written_name(const std::string& name) const {
    const std::string& written = names_(name);
    return source_ == "rs3" ? written : with_entities(written);
  }

  void write_segment(int id) {
    const node_vector& node = state_.nodes[id];
    std::string& out = writing_.document;
    out += "\t\t<segment id=\"" + std::to_string(new_id_[id]) + '"';
    if (node.parent != -1) {
      out += " parent=\"" + std::to_string(new_id_[node.parent]) + "\" relname=\"" +
             written_name(node.relation) + '"';
    }
    out += '>' + segment_text(node.text, source_) + "</segment>\n";
  }

  void write_group(int id) {
    const node_vector& node = state_.nodes[id];
    std::string& out = writing_.document;
    out += "\t\t<group id=\"" + std::to_string(new_id_[id]) + "\" type=\"" +
           (node.multinuc ? "multinuc" : "span") + '"';
    if (node.parent != -1) {
      out += " parent=\"" + std::to_string(new_id_[node.parent]) + "\" relname=\"" +
             written_name(node.relation) + '"';
    }
    out += "/>\n";
  }

  // The node that an id of the source file names, as its readers map it: a segment id, else
  // a group; 0 for none.
  int node_of_raw(int raw) const {
    if (state_.rs3_ids.renumbered) {
      // The file's own ids, which the reader numbered anew.
      if (auto found = state_.rs3_ids.segments.find(raw); found != state_.rs3_ids.segments.end())
        return found->second;
      if (auto found = state_.rs3_ids.groups.find(raw); found != state_.rs3_ids.groups.end())
        return found->second;
      return 0;
    }
    if (raw < 1 || raw > state_.leaf_limit) return 0;
    if (state_.nodes[raw].declared) return raw;
    return state_.nodes[raw + state_.leaf_limit].declared ? raw + state_.leaf_limit : 0;
  }

  // "38-39" of the source as the new ids of its two nodes; empty when either names none.
  std::string edge_id(const std::string& raw) const {
    const std::size_t dash = raw.find('-');
    if (dash == std::string::npos) return "";
    const int source = node_of_raw(std::atoi(raw.substr(0, dash).c_str()));
    const int target = node_of_raw(std::atoi(raw.substr(dash + 1).c_str()));
    if (source == 0 || target == 0) return "";
    return std::to_string(new_id_[source]) + '-' + std::to_string(new_id_[target]);
  }

  void write_notes() {
    std::string& out = writing_.document;
    std::string edges;
    for (const rs3_secondary_edge& edge : notes_->secondary_edges) {
      if (!in_table(edge.source) || !in_table(edge.target)) {
        warn(0, "secondary edge " + edge.id + " names no node of the file; it is left out");
        continue;
      }
      const std::string source = std::to_string(new_id_[edge.source]);
      const std::string target = std::to_string(new_id_[edge.target]);
      edges += "\t\t\t<secedge id=\"" + source + '-' + target + "\" source=\"" + source +
               "\" target=\"" + target + "\" relname=\"" + written_name(edge.relation) + "\"/>\n";
    }
    if (!edges.empty()) out += "\t\t<secedges>\n" + edges + "\t\t</secedges>\n";
    if (notes_->signals.empty()) return;
    const std::vector<int> token_map = moved_tokens();
    out += "\t\t<signals>\n";
    for (const rs3_signal_element& signal : notes_->signals) {
      const std::string source =
          signal.node != -1 ? std::to_string(new_id_[signal.node]) : edge_id(signal.source);
      if (source.empty() || (signal.node != -1 && !in_table(signal.node))) {
        warn(0, signal.type + " signal of source " + signal.source +
                    " names no node of the file; it is left out");
        continue;
      }
      out += "\t\t\t<signal source=\"" + source + "\" type=\"" + signal.type + "\" subtype=\"" +
             signal.subtype + "\" tokens=\"";
      for (std::size_t k = 0; k < signal.tokens.size(); ++k) {
        if (k > 0) out += ',';
        const int token = signal.tokens[k];
        const bool known = token >= 1 && static_cast<std::size_t>(token) < token_map.size();
        out += std::to_string(known ? token_map[static_cast<std::size_t>(token)] : token);
      }
      out += '"';
      if (!signal.status.empty()) out += " status=\"" + signal.status + '"';
      out += "/>\n";
    }
    out += "\t\t</signals>\n";
  }

  // [token as the source numbers it]: its number in the new file. Tokens are numbered over
  // the segments in increasing id, so where ids do not follow the text, the tokens move.
  std::vector<int> moved_tokens() const {
    std::vector<int> first(static_cast<std::size_t>(max_nodes) + 1, 0);
    int next = 1;
    for (int id : segments_) {
      first[id] = next;
      next += static_cast<int>(word_count(state_.nodes[id].text));
    }
    // A file numbered anew by its reader numbers its tokens by its own ids all the same.
    std::vector<int> by_source_id;
    for (int id = 1; id <= state_.leaf_limit; ++id)
      if (state_.nodes[id].declared) by_source_id.push_back(id);
    if (state_.rs3_ids.renumbered) {
      const std::vector<int>& file_id = state_.rs3_ids.file_id;
      auto own = [&](int id) {
        return static_cast<std::size_t>(id) < file_id.size() ? file_id[id] : id;
      };
      std::stable_sort(by_source_id.begin(), by_source_id.end(),
                       [&](int a, int b) { return own(a) < own(b); });
    }
    std::vector<int> map{0};
    for (int id : by_source_id) {
      const int words = static_cast<int>(word_count(state_.nodes[id].text));
      for (int w = 0; w < words; ++w) map.push_back(first[id] + w);
    }
    return map;
  }

  void warn(int line, std::string text) {
    writing_.warnings.push_back(make_finding(finding::level::warning, "", line, std::move(text)));
  }

  // "<sig .../>" with no space before "/>".
  static std::string empty_element(std::string element) {
    if (element.size() >= 2 && element.compare(element.size() - 2, 2, "/>") == 0) {
      std::size_t end = element.size() - 2;
      while (end > 0 && element[end - 1] == ' ') --end;
      element.erase(end, element.size() - 2 - end);
    }
    return element;
  }

  const tessmark_state& state_;
  const std::string& source_;
  const rs3_relation_notes* notes_;
  std::vector<int> new_id_;  // [node table id]
  std::vector<int> segments_;
  std::vector<int> groups_;
  std::vector<declaration> declarations_;
  written_names names_;
  rs3_writing writing_;
};

}  // namespace

std::string rs3_tree_problem(const tessmark_state& state) {
  std::vector<int> children(max_nodes + 1, 0);
  for (int id = 1; id <= max_nodes; ++id) {
    const node_vector& node = state.nodes[id];
    if (!node.declared || node.parent == -1) continue;
    if (!in_table(node.parent) || !state.nodes[node.parent].declared) {
      // Groups are written leaf_limit lower than the table holds them.
      const bool group =
          state.naming == node_naming::segments_and_groups && node.parent > state.leaf_limit;
      return node_name(state, id) + " names parent " +
             std::to_string(group ? node.parent - state.leaf_limit : node.parent) +
             ", which is no node of the file";
    }
    ++children[node.parent];
  }
  std::vector<int> roots;
  for (int id = 1; id <= max_nodes; ++id) {
    const node_vector& node = state.nodes[id];
    if (!node.declared || node.parent != -1) continue;
    if (id <= state.leaf_limit && children[id] == 0) continue;  // a lone segment stands aside
    roots.push_back(id);
  }
  if (roots.size() > 1) return "several roots (" + node_names(state, roots) + ")";
  // Each parent chain ends at a root, or meets a node twice.
  std::vector<char> mark(max_nodes + 1, 0);  // 1: on the chain being walked; 2: ends at a root
  for (int id = 1; id <= max_nodes; ++id) {
    if (!state.nodes[id].declared || mark[id] != 0) continue;
    std::vector<int> chain;
    int at = id;
    while (at != -1 && mark[at] == 0) {
      mark[at] = 1;
      chain.push_back(at);
      at = state.nodes[at].parent;
    }
    if (at != -1 && mark[at] == 1) {
      std::vector<int> cycle(std::find(chain.begin(), chain.end(), at), chain.end());
      std::sort(cycle.begin(), cycle.end());
      return "a cycle (" + node_names(state, cycle) + ")";
    }
    for (int k : chain) mark[k] = 2;
  }
  return "";
}

rs3_writing rs3_document(const tessmark_state& state, const std::string& source,
                         const rs3_relation_notes* notes) {
  rs3_writing writing;
  writing.problem = rs3_tree_problem(state);
  if (!writing.problem.empty()) return writing;
  return rs3_builder(state, source, notes).build();
}

void write_rs3_file(tessmark_state& state, conversion_log& log, const std::string& path,
                    const std::string& source,
                    rs3_relation_notes (*read_notes)(const tessmark_state&, const std::string&)) {
  const std::string problem = rs3_tree_problem(state);
  if (!problem.empty()) {
    log.file_error(path + ": " + problem + ": no .rs3 is written");
    return;
  }
  rs3_relation_notes notes;
  if (read_notes != nullptr) notes = read_notes(state, path);
  rs3_writing writing = rs3_document(state, source, read_notes != nullptr ? &notes : nullptr);
  for (finding& found : writing.warnings) {
    found.file = path;
    log.warning(std::move(found), state.warnings_enabled);
  }
  write_whole_file(path + ".rs3", writing.document);
}

}  // namespace tessmark
