// The node table, the tree-vector table and the binary tree of the file being converted,
// with the run-wide lists, as one state object that the converter's steps are handed.
#pragma once

#include <limits>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace tessmark {

inline constexpr int max_nodes = 10000;

// One entry of the node table, indexed by node id (1..max_nodes).
struct node_vector {
  bool declared = false;
  int parent = -1;
  std::string text;
  std::string relation;
  bool multinuc = false;
  // Whether the file makes the node a satellite of its relation (an RS3 name declared "rst",
  // a .dis "Satellite", ...), as the reader found it; the repair passes do not keep it.
  bool satellite = false;
  int line = 0;  // where the reader found it; 0 for a node that a repair pass made
};

// One entry of the tree-vector table, the intermediate form of the binary tree.
struct node_tree_vector {
  bool used = false;
  std::string text;
  std::string relation;
  std::string nuclearity;
  int left = -1;
  int right = -1;
};

// One node of the binary RST tree; an internal node owns its two children.
struct node_tree {
  int id = -1;
  int first = -1;
  int last = -1;
  std::string text;
  std::string relation;
  std::string nuclearity;
  std::string status;
  std::string label;
  std::unique_ptr<node_tree> left;
  std::unique_ptr<node_tree> right;

  node_tree() = default;
  node_tree(const node_tree&) = delete;
  node_tree& operator=(const node_tree&) = delete;
  // Releases the subtree without recursion, so a deep chain cannot overflow the stack.
  ~node_tree();
};

// One combination of the tree-shape tally.
struct shape_entry {
  std::string pattern;
  std::string parent_relation;
  int count = 0;
};

// The tally in order of first sighting, with a lookup so a long run stays linear.
struct shape_tally {
  std::vector<shape_entry> entries;
  std::unordered_map<std::string, std::size_t> index;  // parent_relation + '\0' + pattern
  void clear() {
    entries.clear();
    index.clear();
  }
};

// A relation that an RS3 header declares, and where.
struct relation_declaration {
  std::string name;
  bool multinuc = false;
  int line = 0;
};

// The file id of a table entry that no element of the file declares.
inline constexpr int no_file_id = std::numeric_limits<int>::min();

// How an RS3 file's own ids map to the node table. A file whose segment ids increase in file
// order and lie in 1..leaf_limit keeps them (groups stored leaf_limit higher); any other file
// is numbered anew in file order, segments from 1 and its groups after them.
struct rs3_numbering {
  bool renumbered = false;
  std::vector<int> file_id;               // [table id] as the file writes it; when renumbered
  std::unordered_map<int, int> segments;  // file id: table id; when renumbered
  std::unordered_map<int, int> groups;    // file id: table id; when renumbered
};

struct rs3_signal_set;
struct exchange_reading;
struct disrpt_share;

// How the current file names its nodes, for messages: RS3 segments and groups by the ids
// they are written with, SGML nodes by their ids, .dis leaves by number and spans by line.
enum class node_naming { node_ids, segments_and_groups, leaves_and_spans };

// Everything the converter keeps between its steps. Tests make fresh ones.
struct tessmark_state {
  std::vector<node_vector> nodes = std::vector<node_vector>(max_nodes + 1);  // [0] unused
  std::vector<node_tree_vector> tree_nodes = std::vector<node_tree_vector>(max_nodes + 1);
  std::unique_ptr<node_tree> root;
  int node_count = 0;
  int root_id = -1;
  int leaf_limit = 5000;
  bool warnings_enabled = false;
  int declaring_line = 0;  // line of the node the reader is declaring, for diagnostics
  node_naming naming = node_naming::node_ids;  // set by the reader

  std::vector<std::string> multinuc_relations;           // of the current file
  std::vector<relation_declaration> declared_relations;  // by an RS3 header, in file order
  rs3_numbering rs3_ids;                                 // of the current RS3 file
  // The current file's signals, read with the file when its markers are to be filled.
  std::shared_ptr<const rs3_signal_set> file_signals;
  // The current file read as one tree for the exchange formats, once the first of them asks.
  std::shared_ptr<const exchange_reading> file_exchange;
  // Of the run; a worker's state holds those of its file, added to the run's in file order.
  std::vector<std::string> dis_relations;  // in order of first sighting
  shape_tally shapes;
  // The DISRPT shares of the run's documents (a worker's: of its file), in file order.
  std::vector<std::shared_ptr<const disrpt_share>> disrpt_shares;
};

// Clears the tables' flags, the counters, the root and the multinuclear list before a file.
void reset_for_file(tessmark_state& state);

// Releases the current tree; `root` is none afterwards.
void free_tree(tessmark_state& state);

// Whether `name` is one of the current file's multinuclear relations (exact bytes).
bool is_multinuclear(const tessmark_state& state, const std::string& name);

// The node table id of what an RS3 file's id names, as parents are read: its segment, else its
// group; -1 when it names neither (or, in a file that keeps its ids, one out of range).
int rs3_table_id(const tessmark_state& state, int file_id);

// The node as the current file names it: "segment 3", "group 12", "node 5002", "leaf 4" or
// "the span on line 17". A renumbered RS3 file's nodes go by the ids the file writes.
std::string node_name(const tessmark_state& state, int id);
// Several nodes in one phrase: "groups 12 and 40", "segment 1, group 3 and group 7".
std::string node_names(const tessmark_state& state, const std::vector<int>& ids);

}  // namespace tessmark
