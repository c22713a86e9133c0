// RST dependencies (.rsd), the ten tab-separated columns of GUM's dependency files.
#include "converter/exchange/rst_dependencies.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "converter/exchange/exchange_text.h"
#include "converter/writers/exchange_outputs.h"
#include "converter/writers/output_file.h"

namespace tessmark {

namespace {

// Bytes outside A-Z pass through unchanged, so multi-byte UTF-8 characters stay whole, but an
// accented capital keeps its case.
std::string lower_ascii(std::string_view word) {
  std::string out(word);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// "466-473,473-486": the numbers sorted, a new range wherever one is not the last plus 1.
std::string token_ranges(std::vector<int> tokens) {
  // The loop below reads tokens[from] even at its first close, so an empty list has to leave here.
  if (tokens.empty()) return "_";
  std::sort(tokens.begin(), tokens.end());
  std::string out;
  std::size_t from = 0;
  // Runs one step past the last token so that the final range is closed by the same code. 467,
  // 473, 466 sorts to 466, 467, 473: k = 2 writes "466-467", k = 3 writes "473". A repeated number
  // is not the last plus 1, so 5, 5 gives "5,5".
  for (std::size_t k = 1; k <= tokens.size(); ++k) {
    if (k < tokens.size() && tokens[k] == tokens[k - 1] + 1) continue;
    if (!out.empty()) out += ',';
    out += std::to_string(tokens[from]);
    if (k - 1 > from) out += '-' + std::to_string(tokens[k - 1]);
    from = k;
  }
  return out;
}

// TYPE-X-TOKENS-STATUS, X being the subtype, or the marked words for "dm" and "orphan".
std::string signal_text(const rs3_signal_element& signal, const std::vector<std::string>& words) {
  std::string out = signal.type + '-';
  if (signal.type == "dm" || signal.type == "orphan") {
    // A sorted copy puts the marked words in token order, whatever order the signal lists them in.
    std::vector<int> sorted = signal.tokens;
    std::sort(sorted.begin(), sorted.end());
    for (std::size_t k = 0; k < sorted.size(); ++k) {
      if (k > 0) out += ' ';
      const int token = sorted[k];
      // Token numbers count from 1. One outside the word list adds no word here, yet still shows
      // in the ranges below.
      if (token >= 1 && static_cast<std::size_t>(token) <= words.size()) {
        out += lower_ascii(exchange_text(words[static_cast<std::size_t>(token) - 1]));
      }
    }
  } else {
    out += signal.subtype;
  }
  out += '-' + token_ranges(signal.tokens) + '-';
  out += signal.status.empty() ? std::string("_") : signal.status;
  return out;
}

// A field holds no column or line break of its own: tabs and line breaks become spaces.
void append_field(std::string& out, const std::string& field) {
  for (char c : field) out.push_back(c == '\t' || c == '\r' || c == '\n' ? ' ' : c);
}

}  // namespace

// Works with three numberings: table ids (state.nodes, and the nodes that notes name), positions
// in as_read.nodes, and rows. The notes are first gathered into one cell per row, then the rows
// are written in order; with null notes both cells stay empty and print as "_".
std::string rsd_document(const exchange_tree& as_read, const tessmark_state& state,
                         const rs3_relation_notes* notes) {
  const dependency_structure dependencies = rst_dependencies(as_read);
  const std::size_t rows = dependencies.rows.size();
  std::vector<std::string> secondary(rows);  // column 9
  std::vector<std::string> signals(rows);    // column 10
  if (notes != nullptr) {
    // From table id to position in as_read.nodes; -1 marks an id that the tree does not hold.
    std::vector<int> index(max_nodes + 1, -1);
    for (std::size_t k = 0; k < as_read.nodes.size(); ++k) {
      index[as_read.nodes[k].table_id] = static_cast<int>(k);
    }
    std::vector<int> carried_by(max_nodes + 1, -1);  // [table id]: the row it carries
    for (std::size_t r = 0; r < rows; ++r) {
      const int carrier = dependencies.rows[r].carrier;
      carried_by[as_read.nodes[static_cast<std::size_t>(carrier)].table_id] = static_cast<int>(r);
    }
    for (const rs3_signal_element& signal : notes->signals) {
      // A signal with node -1 belongs to a secondary edge and is taken up below; the test also
      // keeps it from indexing carried_by. A signal on a node that no row carries is left out.
      if (signal.node < 1 || carried_by[signal.node] == -1) continue;
      std::string& cell = signals[static_cast<std::size_t>(carried_by[signal.node])];
      if (!cell.empty()) cell += ';';
      cell += signal_text(signal, notes->token_words);
    }
    for (const rs3_secondary_edge& edge : notes->secondary_edges) {
      if (edge.source < 1 || edge.target < 1) continue;
      const int source = index[edge.source];
      const int target = index[edge.target];
      if (source == -1 || target == -1) continue;
      std::vector<std::string> edge_signals;
      for (const rs3_signal_element& signal : notes->signals) {
        // Edge signals are matched by the source's own id text, not by renumbered nodes.
        if (signal.node == -1 && signal.source == edge.id) {
          edge_signals.push_back(signal_text(signal, notes->token_words));
        }
      }
      // Sorted as text, so the cell does not depend on the order of the signals in the notes.
      std::sort(edge_signals.begin(), edge_signals.end());
      // With target head 3, relation "cause", source level 2, target level 0 and no signals, the
      // item is "3:cause:2:0:_".
      std::string item = std::to_string(dependencies.head[static_cast<std::size_t>(target)]) + ':' +
                         edge.relation + ':' +
                         std::to_string(dependencies.level[static_cast<std::size_t>(source)]) +
                         ':' +
                         std::to_string(dependencies.level[static_cast<std::size_t>(target)]) + ':';
      for (std::size_t k = 0; k < edge_signals.size(); ++k) {
        if (k > 0) item += ';';
        item += edge_signals[k];
      }
      if (edge_signals.empty()) item += '_';
      // The item goes to the row of the source's head, while its text names the target's head.
      // Heads count from 1, rows from 0.
      std::string& cell = secondary[static_cast<std::size_t>(
          dependencies.head[static_cast<std::size_t>(source)] - 1)];
      // Edges are parted by "|" because ";" already parts the signals within one edge.
      if (!cell.empty()) cell += '|';
      cell += item;
    }
  }
  std::string out;
  for (std::size_t r = 0; r < rows; ++r) {
    const dependency_row& row = dependencies.rows[r];
    // Row r and segment r describe the same unit, so both lists must keep the same order.
    const exchange_node& segment = as_read.nodes[static_cast<std::size_t>(as_read.segments[r])];
    out += std::to_string(row.number);
    out += '\t';
    append_field(out, exchange_text(state.nodes[segment.table_id].text));
    out += '\t';
    out += std::to_string(row.rank);
    // Columns 4 to 6 carry no data but must be present to keep the later ones in place.
    out += "\t_\t_\t_\t";
    out += std::to_string(row.head);
    out += '\t';
    append_field(out, row.relation);
    out += '\t';
    append_field(out, secondary[r].empty() ? std::string("_") : secondary[r]);
    out += '\t';
    append_field(out, signals[r].empty() ? std::string("_") : signals[r]);
    out += '\n';
  }
  return out;
}

void write_rst_dependencies(tessmark_state& state, conversion_log& log, const std::string& path,
                            const rs3_relation_notes* notes) {
  const exchange_tree* as_read = file_exchange_tree(state, log, path);
  // Without a tree no .rsd is written.
  if (as_read == nullptr) return;
  write_whole_file(path + ".rsd", rsd_document(*as_read, state, notes));
}

}  // namespace tessmark
