#include "converter/writers/disrpt_rels.h"

#include <algorithm>
#include <set>
#include <utility>

#include "converter/exchange/rst_dependencies.h"

namespace tessmark {

namespace {

constexpr std::string_view same_unit = "same-unit";

// A relation between two segments: `child` depends on `parent`.
struct edge {
  int child = 0;
  int parent = 0;
  std::string relation;
  bool explicit_marker = false;
};

// The relation of a dependency without its "_r" or "_m".
std::string bare_relation(const std::string& relation) {
  if (relation.size() > 2 && relation[relation.size() - 2] == '_') {
    return relation.substr(0, relation.size() - 2);
  }
  return relation;
}

// "2-8,12-19": 1-based, a new range wherever a word does not follow the one before.
std::string word_ranges(const std::vector<std::size_t>& words) {
  std::string out;
  std::size_t from = 0;
  for (std::size_t k = 1; k <= words.size(); ++k) {
    if (k < words.size() && words[k] == words[k - 1] + 1) continue;
    if (!out.empty()) out += ',';
    out += std::to_string(words[from] + 1);
    if (k - 1 > from) out += '-' + std::to_string(words[k - 1] + 1);
    from = k;
  }
  return out;
}

// The words joined by spaces, "<*>" where they jump; `raw` writes no space after a word
// inside a multiword token that is not its last.
std::string unit_text(const std::vector<std::size_t>& words, const conllu_document& conllu,
                      bool raw) {
  std::string out;
  for (std::size_t k = 0; k < words.size(); ++k) {
    if (k > 0) {
      if (words[k] != words[k - 1] + 1) {
        out += " <*> ";
      } else if (!raw || !conllu.words[words[k - 1]].joined_to_next) {
        out += ' ';
      }
    }
    out += conllu.words[words[k]].form;
  }
  return out;
}

class rows_builder {
 public:
  rows_builder(const std::string& name, const std::vector<word_span>& segments,
               const conllu_document& conllu, const disrpt_settings& settings,
               const dependency_structure& dependencies)
      : name_(name),
        segments_(segments),
        conllu_(conllu),
        settings_(settings),
        dependencies_(dependencies),
        members_(segments.size() + 1) {
    for (const dependency_row& row : dependencies.rows) {
      if (is_same_unit(row.number))
        members_[static_cast<std::size_t>(row.head)].push_back(row.number);
    }
  }

  bool is_same_unit(int segment) const {
    const dependency_row& row = dependencies_.rows[static_cast<std::size_t>(segment) - 1];
    return row.head > 0 && bare_relation(row.relation) == same_unit;
  }

  // A later member of a same-unit group stands for its group's first member.
  int unit_head(int segment) const {
    int steps = 0;
    while (is_same_unit(segment) && steps++ < static_cast<int>(segments_.size())) {
      segment = dependencies_.rows[static_cast<std::size_t>(segment) - 1].head;
    }
    return segment;
  }

  void add(const edge& e) {
    const int parent = unit_head(e.parent);
    if (e.child == parent) return;
    const std::vector<std::size_t> child_words = unit_words(e.child);
    const std::vector<std::size_t> parent_words = unit_words(parent);
    if (child_words.empty() || parent_words.empty()) return;
    const bool child_first = child_words.front() < parent_words.front();
    const std::vector<std::size_t>& first = child_first ? child_words : parent_words;
    const std::vector<std::size_t>& second = child_first ? parent_words : child_words;
    const std::string first_ranges = word_ranges(first);
    const std::string second_ranges = word_ranges(second);
    if (!written_.insert({first_ranges, second_ranges}).second) return;
    const conllu_sentence& s1 = conllu_.sentences[conllu_.words[first.front()].sentence];
    const conllu_sentence& s2 = conllu_.sentences[conllu_.words[second.front()].sentence];
    const std::string texts[] = {unit_text(first, conllu_, false),
                                 unit_text(second, conllu_, false),
                                 unit_text(first, conllu_, true),
                                 unit_text(second, conllu_, true),
                                 unit_text(sentence_words(s1), conllu_, false),
                                 unit_text(sentence_words(s2), conllu_, false)};
    std::string label = e.relation;
    if (settings_.classes != nullptr) {
      auto found = settings_.classes->find(e.relation);
      if (found != settings_.classes->end()) label = found->second;
    }
    out_ += name_ + '\t' + first_ranges + '\t' + second_ranges;
    for (std::size_t k = 0; k < 4; ++k) out_ += '\t' + text_column(texts[k]);
    out_ += '\t' + sentence_ranges(s1) + '\t' + sentence_ranges(s2);
    for (std::size_t k = 4; k < 6; ++k) out_ += '\t' + text_column(texts[k]);
    out_ += child_first ? "\t1>2\t" : "\t1<2\t";
    out_ += e.explicit_marker ? "explicit" : "implicit";
    out_ += '\t' + e.relation + '\t' + label + '\n';
  }

  std::string take() { return std::move(out_); }

 private:
  std::vector<std::size_t> unit_words(int segment) const {
    std::vector<std::size_t> words;
    auto add_segment = [&](int number) {
      const word_span& span = segments_[static_cast<std::size_t>(number) - 1];
      for (std::size_t w = span.first; w < span.end; ++w) words.push_back(w);
    };
    add_segment(segment);
    for (int member : members_[static_cast<std::size_t>(segment)]) add_segment(member);
    std::sort(words.begin(), words.end());
    words.erase(std::unique(words.begin(), words.end()), words.end());
    return words;
  }

  static std::vector<std::size_t> sentence_words(const conllu_sentence& sentence) {
    std::vector<std::size_t> words;
    for (std::size_t w = sentence.first; w <= sentence.last; ++w) words.push_back(w);
    return words;
  }

  static std::string sentence_ranges(const conllu_sentence& sentence) {
    return word_ranges(sentence_words(sentence));
  }

  std::string text_column(const std::string& text) const {
    return settings_.underscore ? underscored(text) : text;
  }

  const std::string& name_;
  const std::vector<word_span>& segments_;
  const conllu_document& conllu_;
  const disrpt_settings& settings_;
  const dependency_structure& dependencies_;
  std::vector<std::vector<int>> members_;  // [segment]: the same-unit members hanging from it
  std::set<std::pair<std::string, std::string>> written_;
  std::string out_;
};

}  // namespace

std::string disrpt_rows(const std::string& name, const exchange_tree& as_read,
                        const rs3_relation_notes* notes, const std::vector<word_span>& segments,
                        const conllu_document& conllu, const disrpt_settings& settings) {
  const dependency_structure dependencies = rst_dependencies(as_read);
  std::vector<int> carried_by(max_nodes + 1, -1);  // [table id]: the segment whose edge it is
  std::vector<int> index(max_nodes + 1, -1);       // [table id]: the node's index
  for (std::size_t k = 0; k < as_read.nodes.size(); ++k) {
    index[as_read.nodes[k].table_id] = static_cast<int>(k);
  }
  for (const dependency_row& row : dependencies.rows) {
    carried_by[as_read.nodes[static_cast<std::size_t>(row.carrier)].table_id] = row.number;
  }
  std::vector<bool> marked(segments.size() + 1, false);  // [segment]: its edge has a dm signal
  std::vector<std::vector<edge>> secondary(segments.size() + 1);  // [segment]: its edges
  if (notes != nullptr) {
    for (const rs3_signal_element& signal : notes->signals) {
      if (signal.node >= 1 && signal.type == "dm" && carried_by[signal.node] != -1) {
        marked[static_cast<std::size_t>(carried_by[signal.node])] = true;
      }
    }
    for (const rs3_secondary_edge& secondary_edge : notes->secondary_edges) {
      if (secondary_edge.source < 1 || secondary_edge.target < 1) continue;
      const int source = index[secondary_edge.source];
      const int target = index[secondary_edge.target];
      if (source == -1 || target == -1) continue;
      edge e;
      e.child = dependencies.head[static_cast<std::size_t>(source)];
      e.parent = dependencies.head[static_cast<std::size_t>(target)];
      e.relation = secondary_edge.relation;
      for (const rs3_signal_element& signal : notes->signals) {
        if (signal.node == -1 && signal.source == secondary_edge.id && signal.type == "orphan") {
          e.explicit_marker = true;
        }
      }
      secondary[static_cast<std::size_t>(e.child)].push_back(e);
    }
  }
  rows_builder rows(name, segments, conllu, settings, dependencies);
  for (const dependency_row& row : dependencies.rows) {
    if (row.head > 0 && !rows.is_same_unit(row.number)) {
      rows.add({row.number, row.head, bare_relation(row.relation),
                marked[static_cast<std::size_t>(row.number)]});
    }
    for (const edge& e : secondary[static_cast<std::size_t>(row.number)]) rows.add(e);
  }
  return rows.take();
}

}  // namespace tessmark
