// The fast normaliser against the literal one on many generated tables: the same table, tree,
// log lines, message boxes and stops. The tables mix well-formed groups with what broken
// annotations contain: dangling parents, self-parents, ids where new nodes will land, stale
// undeclared entries, names that differ from a multinuclear name in case.
#include <gtest/gtest.h>

#include <random>

#include "converter/normalise/normalise.h"
#include "literal_normalise.h"
#include "normalise_support.h"

namespace tessmark::testing {
namespace {

enum class outcome { finished, fatal };

struct result {
  std::string table;
  std::string tree;
  std::vector<std::string> log;
  std::vector<std::string> messages;
  outcome end = outcome::finished;
};

template <typename Normaliser>
result run(tessmark_state& state, Normaliser normalise) {
  recording_ui ui;
  conversion_log log(ui);
  result r;
  try {
    normalise(state, log);
  } catch (const fatal_stop&) {
    r.end = outcome::fatal;
  }
  r.table = describe_table(state);
  r.tree = describe_tree(state.root.get());
  r.log = log.lines();
  r.messages = ui.messages;
  return r;
}

void expect_same(const result& fast, const result& literal) {
  EXPECT_EQ(fast.table, literal.table);
  EXPECT_EQ(fast.tree, literal.tree);
  EXPECT_EQ(fast.log, literal.log);
  EXPECT_EQ(fast.messages, literal.messages);
  EXPECT_EQ(fast.end, literal.end);
}

// A random annotation of a few segments as a reader leaves it: span groups whose nucleus
// carries one or more satellites, multinuclear groups, span groups over a single node; then,
// in about half the tables, a few links broken the way faulty files break them.
class table_generator {
 public:
  explicit table_generator(unsigned seed) : rng_(seed) {}

  void fill(tessmark_state& state) {
    // Stale entries of an earlier file: undeclared, but with fields that would matter.
    for (int i = 0; i < 6; ++i) {
      node_vector& stale = state.nodes[1 + pick(30)];
      stale.parent = 5001 + pick(5);
      stale.relation = "list";
    }
    reset_for_file(state);
    state_ = &state;
    if (pick(8) == 0) state.leaf_limit = 9992 + pick(6);  // few new ids: the fatal stops
    next_group_ = pick(8) == 0 ? 9996 + pick(3) : 5001;   // groups where new ids land
    static const std::vector<std::string> lists[] = {{}, {"list"}, {"list", "seq"}};
    state.multinuc_relations = lists[pick(3)];
    state.warnings_enabled = pick(3) != 0;
    const int segments = 1 + pick(12);
    for (int id = 1; id <= segments; ++id) declare(id, -1, "");
    const int top = build(1, segments);
    if (pick(10) == 0 && top <= segments && segments > 1) declare(segments + 1, -1, "");
    if (pick(2) == 0) corrupt(1 + pick(3));
  }

 private:
  int pick(int n) { return static_cast<int>(rng_() % static_cast<unsigned>(n)); }

  void declare(int id, int parent, const std::string& relation, bool multinuc = false) {
    if (id < 1 || id > max_nodes) return;
    node_vector& node = state_->nodes[id];
    if (!node.declared) ++state_->node_count;
    node =
        node_vector{true, parent, id <= 5000 ? "t" + std::to_string(id) : "", relation, multinuc};
    ids_.push_back(id);
  }
  void link(int id, int parent, const std::string& relation) {
    state_->nodes[id].parent = parent;
    state_->nodes[id].relation = relation;
  }
  int new_group(bool multinuc) {
    const int id = next_group_ > max_nodes ? 5001 + pick(40) : next_group_++;
    declare(id, -1, "", multinuc);
    return id;
  }

  // Returns the node that stands for segments lo..hi towards its parent.
  int build(int lo, int hi) {
    int head = lo;
    if (lo < hi) {
      const int parts = 2 + pick(std::min(3, hi - lo));
      std::vector<int> heads;
      int start = lo;
      for (int i = 0; i < parts; ++i) {
        const int left = parts - i - 1;
        const int end = i == parts - 1 ? hi : start + pick(hi - start - left + 1);
        heads.push_back(build(start, end));
        start = end + 1;
      }
      if (pick(10) < 3) {
        head = new_group(true);
        static const char* names[] = {"list", "seq", "List"};
        const char* name = names[pick(3)];
        for (int h : heads) link(h, head, name);
      } else {
        const int nucleus = heads[pick(static_cast<int>(heads.size()))];
        static const char* names[] = {"elab", "cause", "span", "list"};
        for (int h : heads) {
          if (h != nucleus) link(h, nucleus, pick(12) == 0 ? names[2 + pick(2)] : names[pick(2)]);
        }
        head = nucleus;
        if (pick(10) != 0) {
          head = new_group(false);
          link(nucleus, head, "span");
        }
      }
    }
    if (pick(7) == 0) {  // a span group over one node, which the passes remove again
      const int group = new_group(false);
      link(head, group, "span");
      head = group;
    }
    return head;
  }

  void corrupt(int edits) {
    static const char* relations[] = {"span", "elab", "list", ""};
    for (int i = 0; i < edits; ++i) {
      const int id = ids_[pick(static_cast<int>(ids_.size()))];
      switch (pick(4)) {
        case 0:
          state_->nodes[id].parent = ids_[pick(static_cast<int>(ids_.size()))];
          break;
        case 1:
          state_->nodes[id].parent = pick(2) == 0 ? 9994 + pick(7) : 1 + pick(25);
          break;
        case 2:
          state_->nodes[id].parent = pick(3) == 0 ? id : -1;
          break;
        default:
          state_->nodes[id].relation = relations[pick(4)];
          break;
      }
    }
  }

  std::mt19937 rng_;
  tessmark_state* state_ = nullptr;
  std::vector<int> ids_;
  int next_group_ = 5001;
};

void copy_into(const tessmark_state& from, tessmark_state& to) {
  to.nodes = from.nodes;
  to.tree_nodes = from.tree_nodes;
  to.root.reset();
  to.node_count = from.node_count;
  to.root_id = from.root_id;
  to.leaf_limit = from.leaf_limit;
  to.warnings_enabled = from.warnings_enabled;
  to.multinuc_relations = from.multinuc_relations;
}

TEST(normalise_equivalence, generated_tables_match_the_literal_passes) {
  int trees = 0, errors = 0, stopped = 0;
  tessmark_state fast_state, literal_state, quiet_state;
  for (unsigned round = 0; round < 3000; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    table_generator(round).fill(fast_state);
    copy_into(fast_state, literal_state);
    copy_into(fast_state, quiet_state);
    const result fast = run(fast_state, normalise_tree);
    const result literal = run(literal_state, literal_normalise_tree);
    expect_same(fast, literal);
    if (fast.end == outcome::fatal) {
      ++stopped;
    } else if (fast.tree != "none") {
      ++trees;
    } else if (!fast.messages.empty()) {
      ++errors;
    }

    // Without warnings the same repairs happen and only the warnings are missing.
    quiet_state.warnings_enabled = false;
    const result quiet = run(quiet_state, normalise_tree);
    EXPECT_EQ(quiet.table, fast.table);
    EXPECT_EQ(quiet.tree, fast.tree);
    std::vector<std::string> without_warnings;
    for (const std::string& line : fast.log) {
      if (line.rfind("\tWarning: ", 0) != 0) without_warnings.push_back(line);
    }
    EXPECT_EQ(quiet.log, without_warnings);
    if (HasFailure()) break;
  }
  // The generator must reach every kind of outcome, or the comparison proves little.
  EXPECT_GT(trees, 300);
  EXPECT_GT(errors, 300);
  EXPECT_GT(stopped, 20);
}

TEST(normalise_equivalence, second_file_of_a_run_is_normalised_like_the_first) {
  const std::vector<node_entry> second = {
      {5001, -1, "", true}, {1, 5001, "list"}, {2, 5001, "list"}, {3, 5001, "list"}};
  tessmark_state fresh;
  reset_for_file(fresh);
  declare_nodes(fresh, second);
  fresh.multinuc_relations = {"list"};
  fresh.warnings_enabled = true;
  const result alone = run(fresh, normalise_tree);

  // The first file leaves declared members of 5001, new nodes at 10000 and below, used tree
  // entries and a tree; all of it is stale for the second file.
  tessmark_state state;
  reset_for_file(state);
  std::vector<node_entry> first = {{5001, -1, "", true}, {5002, 5001, "list"}};
  for (int id = 1; id <= 9; ++id) first.push_back({id, id % 2 == 0 ? 5001 : 5002, "list"});
  declare_nodes(state, first);
  state.multinuc_relations = {"list"};
  state.warnings_enabled = true;
  run(state, normalise_tree);
  free_tree(state);
  reset_for_file(state);
  declare_nodes(state, second);
  state.multinuc_relations = {"list"};
  state.warnings_enabled = true;
  const result after = run(state, normalise_tree);

  EXPECT_EQ(after.tree, "(list nn 1-3 (list nn 1-2 1n 2n)n 3n)");
  EXPECT_EQ(after.tree, alone.tree);
  EXPECT_EQ(after.table, alone.table);
  EXPECT_EQ(after.log, alone.log);
}

}  // namespace
}  // namespace tessmark::testing
