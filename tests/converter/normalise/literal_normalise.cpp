/*
 * Repairs the node table of a state in place and builds an ordered binary tree from it. The passes
 * of literal run in a fixed order on the shared table, each relying on the shape the earlier ones
 * left, and draw the ids of added span nodes from one falling counter. literal_build then turns
 * nodes into tree_nodes entries, finds the single root, links the entries recursively and puts
 * siblings in text order. state.root is set only when all of that succeeds; an error is logged and
 * leaves it null.
 */
#include "literal_normalise.h"

#include <algorithm>
#include <string>
#include <vector>

#include "converter/readers/readers.h"

namespace tessmark::testing {
namespace {

// Thrown by new_node when the id it needs is taken. It ends the remaining passes and skips the
// tree construction, and literal_normalise_tree logs its message as an ordinary error.
struct file_stop {
  std::string message;
};

// A message of the literal passes, as a finding that holds it whole.
finding said(const std::string& message) {
  finding found;
  found.text = message;
  return found;
}

std::string list_of(const std::vector<int>& ids) {
  std::string text;
  for (int id : ids) text += std::to_string(id) + " ";
  return text;
}

struct literal {
  tessmark_state& s;
  conversion_log& log;
  // Every id declared at some point of this call. An entry never declared fails every test
  // of every pass, so scanning these instead of all ids gives the same answers, faster.
  std::vector<int> ids;
  // One above the last id handed out. New ids run downwards from max_nodes, so with a table of
  // 10000 the first two span nodes are 10000 and 9999.
  int counter = max_nodes + 1;

  literal(tessmark_state& state, conversion_log& l) : s(state), log(l) {
    for (int id = 1; id <= max_nodes; ++id) {
      if (s.nodes[id].declared) ids.push_back(id);
    }
  }

  node_vector& at(int id) { return s.nodes[id]; }
  bool declared(int id) { return id >= 1 && id <= max_nodes && s.nodes[id].declared; }

  // The result is in ascending id order because ids is kept sorted; pass45 depends on that order
  // to tell the nearest child from the farther ones.
  std::vector<int> children(int n) {
    std::vector<int> result;
    for (int id : ids) {
      if (s.nodes[id].declared && s.nodes[id].parent == n) result.push_back(id);
    }
    return result;
  }

  // Takes the next lower id for a span node under parent. Ids up to leaf_limit are reserved for
  // segments, so reaching that limit is fatal: with a limit of 9998 two nodes can be made and the
  // third request stops. node_count stays as it is, since it does not count created nodes.
  int new_node(int parent, const std::string& relation, const std::string& fatal) {
    const int id = counter - 1;
    if (id <= s.leaf_limit || id < 1) log.fatal(said(fatal));
    counter = id;
    if (s.nodes[id].declared) {
      throw file_stop{"Error: new span node " + std::to_string(id) +
                      " would overwrite a node of the RST tree!"};
    }
    s.nodes[id] = node_vector{true, parent, "", relation, false};
    // The id may already be listed if it was declared at the start and pass1 has removed it since,
    // so it is inserted only when absent.
    auto place = std::lower_bound(ids.begin(), ids.end(), id);
    if (place == ids.end() || *place != id) ids.insert(place, id);
    return id;
  }

  void warn(const std::string& text) {
    if (s.warnings_enabled) log.log_line("\tWarning: " + text);
  }

  // Going through the table once is enough: a removed node has neither parent nor children, so its
  // removal cannot isolate another one.
  void pass1() {
    std::vector<int> list;
    for (int n = 1; n <= max_nodes; ++n) {
      if (at(n).declared && at(n).parent == -1 && children(n).empty()) {
        at(n).declared = false;
        --s.node_count;
        list.push_back(n);
      }
    }
    if (!list.empty()) {
      warn(std::to_string(list.size()) + " isolated nodes were removed from the RST tree! Nodes " +
           list_of(list));
    }
  }

  // A relation needs a span node above its nucleus to hold it, and a root has none. With root 2
  // and satellite 1, node 10000 becomes the root and 2 its span child. The new node is met later
  // in the same loop but has only a span child, so it is left alone.
  void pass2() {
    std::vector<int> list;
    for (int n = 1; n <= max_nodes; ++n) {
      if (!at(n).declared || at(n).parent != -1) continue;
      bool non_span = false;
      for (int c : children(n)) non_span = non_span || at(c).relation != "span";
      if (!non_span) continue;
      // Listed before the id is requested, so the fatal message also names the node for which no
      // id was left.
      list.push_back(n);
      const int m =
          new_node(-1, "", "Error: lacking too many span relations! Nodes " + list_of(list));
      at(n).parent = m;
      at(n).relation = "span";
    }
    if (!list.empty()) warn("extra span nodes added to the structure! Nodes " + list_of(list));
  }

  // Turns a multinuclear group into a nucleus with satellites. For group 5001 over list members 1,
  // 2 and 3, member 1 becomes the span child, while 2 and 3 move under 1, keep their relation and
  // are marked multinuc, which literal_build later reads as "nn". A group without a member whose
  // relation is multinuclear keeps its flag.
  void pass3() {
    for (int n = 1; n <= max_nodes; ++n) {
      if (!at(n).declared || !at(n).multinuc) continue;
      int first = -1;
      for (int c = 1; c <= max_nodes; ++c) {
        if (!at(c).declared || at(c).parent != n || !is_multinuclear(s, at(c).relation)) continue;
        if (first == -1) {
          first = c;
          at(c).relation = "span";
        } else {
          at(c).parent = first;
          at(c).multinuc = true;
        }
      }
      if (first != -1) at(n).multinuc = false;
    }
  }

  // Leaves each treated node one child of the chosen kind and hangs the others on a chain of new
  // span nodes above it. The nearest preceding child stays, then come the other preceding ones
  // from near to far, then the following ones; without preceding children the first following one
  // stays. For node 5 with children 3, 4 and 7, 4 stays, 3 goes to 10000 and 7 to 9999, which is
  // above 10000.
  void pass45(bool span_children, const std::string& fatal, const std::string& warning) {
    std::vector<int> list;
    for (int n = 1; n <= max_nodes; ++n) {
      if (!at(n).declared) continue;
      std::vector<int> before, after;
      for (int c : children(n)) {
        if ((at(c).relation == "span") == span_children) (c < n ? before : after).push_back(c);
      }
      if (before.size() + after.size() < 2) continue;
      list.push_back(n);
      std::vector<int> order;
      if (!before.empty()) {
        for (int i = static_cast<int>(before.size()) - 2; i >= 0; --i) order.push_back(before[i]);
        for (int c : after) order.push_back(c);
      } else {
        for (size_t i = 1; i < after.size(); ++i) order.push_back(after[i]);
      }
      int current = n;
      for (int c : order) {
        // The new node takes over the parent of current, so that parent has to be read before the
        // next line replaces it.
        const int m = new_node(at(current).parent, "span", fatal + list_of(list));
        at(current).parent = m;
        at(c).parent = m;
        current = m;
      }
    }
    if (!list.empty()) warn(warning + list_of(list));
  }

  // Replaces a group by its childless span segment, which inherits the group's parent, relation
  // and other children. With 1 as span of 5002, 5002 as span of 5001 and 2 as elab of 5002,
  // segment 1 moves under 5001 and 2 under 1.
  void pass6() {
    std::vector<int> list;
    for (int n = 1; n <= max_nodes; ++n) {
      if (!at(n).declared || n > s.leaf_limit || at(n).relation != "span") continue;
      const int p = at(n).parent;
      if (p == -1 || !declared(p) || p <= s.leaf_limit || !children(n).empty()) continue;
      // The segment leaves p before the children of p are moved, so the loop below does not make
      // it its own parent.
      at(n).parent = at(p).parent;
      at(n).relation = at(p).relation;
      at(p).declared = false;
      for (int id = 1; id <= max_nodes; ++id) {
        if (at(id).declared && at(id).parent == p) at(id).parent = n;
      }
      --s.node_count;
      list.push_back(p);
      // The loop increment makes this 1. The restarts come to an end because each one follows the
      // removal of a declared node.
      n = 0;  // start again at 1
    }
    if (!list.empty()) {
      warn(std::to_string(list.size()) +
           " extra span nodes over single segments were removed from the RST tree! Nodes " +
           list_of(list));
    }
  }

  // Removes a span group that holds no relation of its own, handing its children to its parent. A
  // root is kept, as its relation is empty and not "span".
  void pass7() {
    std::vector<int> list;
    for (int n = 1; n <= max_nodes; ++n) {
      if (!at(n).declared || n <= s.leaf_limit || at(n).relation != "span") continue;
      const std::vector<int> kids = children(n);
      bool non_span = false;
      for (int c : kids) non_span = non_span || at(c).relation != "span";
      if (non_span) continue;
      for (int c : kids) at(c).parent = at(n).parent;
      at(n).declared = false;
      --s.node_count;
      list.push_back(n);
      n = 0;
    }
    if (!list.empty()) {
      warn(std::to_string(list.size()) +
           " extra span nodes were removed from the RST tree! Nodes " + list_of(list));
    }
  }
};

// Returns null as soon as an entry is absent, and missing then names that entry, not the parent
// that asked for it. Each parent sets the status of its children from the two letters of its
// nuclearity, so the root keeps an empty status.
std::unique_ptr<node_tree> literal_make_tree(const tessmark_state& s, int k, int& missing) {
  if (k < 1 || k > max_nodes || !s.tree_nodes[k].used) {
    missing = k;
    return nullptr;
  }
  const node_tree_vector& e = s.tree_nodes[k];
  auto t = std::make_unique<node_tree>();
  if (k <= s.leaf_limit) {
    t->id = t->first = t->last = k;
    t->text = e.text;
    t->label = std::string(1, '<').append(std::to_string(k)).append("> ").append(e.text);
    return t;
  }
  t->relation = e.relation;
  t->nuclearity = e.nuclearity;
  t->left = literal_make_tree(s, e.left, missing);
  if (!t->left) return nullptr;
  t->right = literal_make_tree(s, e.right, missing);
  if (!t->right) return nullptr;
  t->left->status = t->nuclearity.substr(0, 1);
  t->right->status = t->nuclearity.substr(1, 1);
  t->first = t->left->first;
  t->last = t->right->last;
  return t;
}

// Swaps siblings whose left part starts later. The status sits on the child and moves with it, so
// only the letters of the parent need turning; "nn" reads the same both ways. An empty relation
// marks a leaf and ends the descent before its null children are touched.
void literal_order_tree(node_tree* t) {
  if (t == nullptr || t->relation.empty()) return;
  if (t->left->first > t->right->first) {
    std::swap(t->left, t->right);
    // The two ends change places and are not worked out anew: with left child 7 and a right child
    // spanning 3-5, the node holds 7 and 5 and becomes 5-7.
    std::swap(t->first, t->last);
    if (t->nuclearity == "sn") {
      t->nuclearity = "ns";
    } else if (t->nuclearity == "ns") {
      t->nuclearity = "sn";
    }
  }
  literal_order_tree(t->left.get());
  literal_order_tree(t->right.get());
}

// Each declared non-span node q with a parent yields one tree entry, stored under the group b
// above its nucleus v. With 1 as span of 5001 and 2 as cause of 1, entry 5001 gets left 2, right 1
// and "sn". More than two children, a nucleus that is no span, or a b that is no group ends the
// construction with an error.
void literal_build(tessmark_state& s, conversion_log& log) {
  auto& nodes = s.nodes;
  for (int p = 1; p <= max_nodes; ++p) {
    if (!nodes[p].declared) continue;
    int count = 0;
    for (int id = 1; id <= max_nodes; ++id) {
      if (id != p && nodes[id].declared && nodes[id].parent == p) ++count;
    }
    if (count > 2) {
      log.error(said("Error: non-binary structure detected for node " + std::to_string(p) + "!"));
      return;
    }
  }
  for (int q = 1; q <= max_nodes; ++q) {
    if (!nodes[q].declared || nodes[q].parent == -1 || nodes[q].relation == "span") continue;
    const int v = nodes[q].parent;
    const bool v_ok = v >= 1 && v <= max_nodes && nodes[v].declared && nodes[v].relation == "span";
    const int b = v_ok ? nodes[v].parent : -1;
    if (!v_ok || b <= s.leaf_limit || b > max_nodes) {
      log.error(
          said("Error: problems in transforming into tree the node " + std::to_string(q) + "!"));
      return;
    }
    s.tree_nodes[b] =
        node_tree_vector{true, "", nodes[q].relation, nodes[q].multinuc ? "nn" : "sn", q, v};
    if (q <= s.leaf_limit) s.tree_nodes[q] = node_tree_vector{true, nodes[q].text, "", "", -1, -1};
    if (v <= s.leaf_limit) s.tree_nodes[v] = node_tree_vector{true, nodes[v].text, "", "", -1, -1};
  }
  std::vector<int> used;
  for (int k = 1; k <= max_nodes; ++k) {
    if (s.tree_nodes[k].used) used.push_back(k);
  }
  // A root is a used entry that no used entry names as a child. root_id is set at the first one
  // and stays set if a second one leads to the error.
  std::vector<int> roots;
  for (int k : used) {
    bool named = false;
    for (int j : used) named = named || s.tree_nodes[j].left == k || s.tree_nodes[j].right == k;
    if (named) continue;
    roots.push_back(k);
    if (roots.size() == 1) {
      s.root_id = k;
    } else {
      log.error(
          said("Error: more than one root found for the discourse tree! Nodes " + list_of(roots)));
      return;
    }
  }
  // No entries at all, as after pass1 has removed the only node, gives no tree and no error.
  if (roots.empty()) return;
  int missing = 0;
  auto tree = literal_make_tree(s, s.root_id, missing);
  if (!tree) {
    log.error(said("Error: problems in transforming into tree the node " + std::to_string(missing) +
                   "!"));
    return;
  }
  literal_order_tree(tree.get());
  s.root = std::move(tree);
}

}  // namespace

// Only root is cleared here; tree_nodes and root_id must come in as reset_for_file leaves them,
// because literal_build scans every used entry. pass3 has to precede the first pass45, which
// splits up the members it gathers under one nucleus.
void literal_normalise_tree(tessmark_state& state, conversion_log& log) {
  state.root.reset();
  try {
    literal l(state, log);
    l.pass1();
    l.pass2();
    l.pass3();
    l.pass45(false, "Error: too many non-binary non-span relations! Nodes ",
             "non-binary non-span relations were transformed in binary relations! Nodes ");
    l.pass45(true, "Error: too many non-binary span relations! Nodes ",
             "non-binary span relations were transformed in binary relations! Nodes ");
    l.pass6();
    l.pass7();
  } catch (const file_stop& stop) {
    log.error(said(stop.message));
    return;
  }
  literal_build(state, log);
}

}  // namespace tessmark::testing
