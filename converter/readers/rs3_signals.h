// Signals of RS3 files in the rstWeb variant with a <signals> section: each names the node
// that carries a relation and the token numbers that signal it. Read beside the RS3 reader,
// against the node table as that reader left it, before the normaliser repairs it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "converter/conversion_log.h"
#include "converter/model.h"

namespace tessmark {

// One signal of a chosen type whose source is a node of the file.
struct rs3_signal {
  std::size_t line = 0;  // in the file, for messages
  std::string source;    // as written, for messages
  std::string type;
  std::string relation;      // the relname of the source node
  std::vector<int> subtree;  // segment ids of the source node's subtree, ascending
  std::vector<int> tokens;   // token numbers as written, from 1
  std::string token_list;    // as written, for messages
};

// The signals of one file with the tokens they point into. Tokens are numbered from 1 over
// the segments in increasing id, each segment's text split on spaces.
struct rs3_signal_set {
  std::vector<rs3_signal> signals;
  std::vector<std::string> token_words;  // [token - 1]
  std::vector<int> token_segment;        // [token - 1]
  // Per segment id: the number of its first token and how many it has (0 when none).
  std::vector<int> first_token;
  std::vector<int> token_count;

  bool has_token(int token) const {
    return token >= 1 && static_cast<std::size_t>(token) <= token_words.size();
  }
};

// A signal as the file writes it, of any type, with or without tokens.
struct rs3_signal_element {
  std::string source;  // as written: a node id, or the id "S-T" of a secondary edge
  int node = -1;       // the node table id of a node source; -1 for a secondary edge
  std::string type;
  std::string subtype;
  std::string status;       // empty when the signal has none
  std::vector<int> tokens;  // as written, from 1
};

// A secondary edge: a relation between two nodes beside the tree.
struct rs3_secondary_edge {
  std::string id;   // "S-T", which the signals of the edge name as their source
  int source = -1;  // node table ids, mapped as parents are; -1 for an id that names no node
  int target = -1;
  std::string relation;
};

// Everything an RS3 file says about its relations beside the tree: every signal and every
// secondary edge, in file order, with the words their tokens point at.
struct rs3_relation_notes {
  std::vector<rs3_signal_element> signals;
  std::vector<rs3_secondary_edge> secondary_edges;
  std::vector<std::string> token_words;   // [token - 1], numbered as for rs3_signal_set
  std::vector<std::string> signal_types;  // the header's <sig .../> elements, as written
};

// Splits "dm,orphan" into its types; empty pieces are dropped.
std::vector<std::string> split_signal_types(std::string_view list);

// Reads the <signal .../> lines of `path` whose type is in `types`. The node table must hold
// the file as read by read_rs3. Signals of a secondary edge ("38-39"), signals without tokens
// or with a quote that is not closed, and a second signal of the same source, type and tokens
// are left out, with a warning when warnings are on. A source or token that is not a number,
// or a source outside the ids of a file, ends the run with a message naming file and line.
// With `problems`, nothing ends the run: every problem goes there as a finding, an error where
// a conversion would stop and a warning where it would leave the signal out, and the signals
// that can be read are returned.
rs3_signal_set read_rs3_signals(const tessmark_state& state, conversion_log& log,
                                const std::string& path, const std::vector<std::string>& types,
                                std::vector<finding>* problems = nullptr);

// Reads the <signal .../>, <secedge .../> and <sig .../> lines of `path`, whose node table must
// hold the file as read by read_rs3. A source, target or token that is not a number ends the run
// with a message naming file and line.
rs3_relation_notes read_rs3_relation_notes(const tessmark_state& state, const std::string& path);

}  // namespace tessmark
