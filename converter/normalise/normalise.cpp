// The seven repair passes that turn the node table of one file into binary form. Each pass
// visits ids in increasing order and sees the changes it has made so far; the child index
// stands in for scanning the whole table and gives the children in the same order.
#include "converter/normalise/normalise.h"

#include <string>
#include <vector>

#include "converter/normalise/child_index.h"
#include "converter/normalise/restart_scan.h"
#include "converter/nuclearity.h"

namespace tessmark {
namespace {

const std::string span = "span";

// Ends the normalisation of the current file without a tree; the run goes on.
struct file_stop {
  finding found;
};

struct repair_context {
  tessmark_state& state;
  conversion_log& log;
  child_index links;
  std::vector<repair_note>* notes;
  int new_id_counter = max_nodes + 1;  // new nodes take 10000, 9999, ... across passes

  repair_context(tessmark_state& s, conversion_log& l, std::vector<repair_note>* n)
      : state(s), log(l), links(s), notes(n) {}
  node_vector& node(int id) { return state.nodes[id]; }
  void note(repair_note::kind what, int node, int other = -1, int count = 0) {
    if (notes) notes->push_back({what, node, other, count});
  }
};

// What a pass found, in the words of the converter's first messages: "TEXT! Nodes 5 7 ".
finding pass_finding(finding::level kind, std::string text, std::vector<int> nodes,
                     bool lists_nodes) {
  finding found = make_finding(kind, {}, 0, std::move(text));
  found.nodes = std::move(nodes);
  found.exclaimed = true;
  found.lists_nodes = lists_nodes;
  return found;
}

// What a pass repaired, with the nodes it repaired; logged with --warnings.
void warn(repair_context& ctx, std::string text, std::vector<int> nodes) {
  ctx.log.warning(pass_finding(finding::level::warning, std::move(text), std::move(nodes), true),
                  ctx.state.warnings_enabled);
}

// Hands out the next id downwards for a node the pass is about to create. Running out of ids
// ends the program, naming the nodes the pass has met so far.
int take_new_id(repair_context& ctx, const std::string& shortage, const std::vector<int>& nodes) {
  const int id = ctx.new_id_counter - 1;
  if (id <= ctx.state.leaf_limit || id < 1) {
    ctx.log.fatal(pass_finding(finding::level::error, shortage, nodes, true));
  }
  ctx.new_id_counter = id;
  // Writing over a node of the annotation would silently drop it and re-hang its children.
  if (ctx.node(id).declared) {
    finding found = pass_finding(
        finding::level::error,
        "new span node " + std::to_string(id) + " would overwrite a node of the RST tree", {id},
        false);
    found.code = finding_code::new_span_over_node;
    throw file_stop{std::move(found)};
  }
  return id;
}

bool has_non_span_child(repair_context& ctx, int id) {
  for (int child : ctx.links.children(id)) {
    if (ctx.node(child).relation != span) return true;
  }
  return false;
}

// Pass 1: nodes without parent and without children take part in no relation.
void remove_isolated_nodes(repair_context& ctx) {
  std::vector<int> removed;
  for (int n = 1; n <= max_nodes; ++n) {
    const node_vector& node = ctx.node(n);
    if (node.declared && node.parent == -1 && ctx.links.children(n).empty()) {
      ctx.links.remove(n);
      --ctx.state.node_count;
      removed.push_back(n);
      ctx.note(repair_note::kind::isolated_node_removed, n);
    }
  }
  if (!removed.empty()) {
    const std::string text =
        std::to_string(removed.size()) + " isolated nodes were removed from the RST tree";
    warn(ctx, text, std::move(removed));
  }
}

// Pass 2: a root with satellites needs a span node above it to carry the relation.
void add_span_nodes_above_roots(repair_context& ctx) {
  std::vector<int> roots;
  for (int n = 1; n <= max_nodes; ++n) {
    const node_vector& node = ctx.node(n);
    if (!node.declared || node.parent != -1 || !has_non_span_child(ctx, n)) continue;
    roots.push_back(n);
    ctx.note(repair_note::kind::span_added_above_root, n);
    const int m = take_new_id(ctx, "lacking too many span relations", roots);
    ctx.links.create(m, -1, "");
    ctx.links.set_parent(n, m);
    ctx.node(n).relation = span;
  }
  if (!roots.empty()) warn(ctx, "extra span nodes added to the structure", std::move(roots));
}

// Pass 3: the members of a multinuclear group hang off its first member from now on.
void relink_multinuclear_groups(repair_context& ctx) {
  for (int n = 1; n <= max_nodes; ++n) {
    if (!ctx.node(n).declared || !ctx.node(n).multinuc) continue;
    // Re-linking touches only the member in hand, so a copy of the list is what a scan sees.
    const std::vector<int> members(ctx.links.children(n).begin(), ctx.links.children(n).end());
    int first = -1;
    for (int c : members) {
      if (nuclearity_of(ctx.state, ctx.node(c).relation, true) != nuclearity_role::member) continue;
      if (first == -1) {
        first = c;
        ctx.node(c).relation = span;
      } else {
        ctx.links.set_parent(c, first);
        ctx.node(c).multinuc = true;
      }
    }
    if (first != -1) ctx.node(n).multinuc = false;
  }
}

// Passes 4 and 5: a node with several span (or non-span) children keeps the one nearest it
// and the others climb a chain of new span nodes above it.
void binarise_children(repair_context& ctx, bool span_children, const std::string& shortage,
                       const std::string& warning_text) {
  std::vector<int> binarised;
  for (int n = 1; n <= max_nodes; ++n) {
    if (!ctx.node(n).declared) continue;
    std::vector<int> preceding, following;
    for (int c : ctx.links.children(n)) {
      if ((ctx.node(c).relation == span) != span_children) continue;
      (c < n ? preceding : following).push_back(c);
    }
    if (preceding.size() + following.size() < 2) continue;
    binarised.push_back(n);
    // Closest preceding child stays; otherwise the first following one.
    std::vector<int> remaining;
    if (!preceding.empty()) {
      preceding.pop_back();
      remaining.assign(preceding.rbegin(), preceding.rend());
      remaining.insert(remaining.end(), following.begin(), following.end());
    } else {
      remaining.assign(following.begin() + 1, following.end());
    }
    ctx.note(span_children ? repair_note::kind::spans_nested : repair_note::kind::satellites_nested,
             n, -1, static_cast<int>(remaining.size()));
    int current = n;
    for (int c : remaining) {
      const int m = take_new_id(ctx, shortage, binarised);
      ctx.links.create(m, ctx.node(current).parent, span);
      ctx.links.set_parent(current, m);
      ctx.links.set_parent(c, m);
      current = m;
    }
  }
  if (!binarised.empty()) warn(ctx, warning_text, std::move(binarised));
}

// Pass 6: a span node over one segment adds nothing; the segment takes its place.
void remove_span_nodes_over_segments(repair_context& ctx) {
  tessmark_state& state = ctx.state;
  auto qualifies = [&](int n) {
    const node_vector& node = ctx.node(n);
    if (!node.declared || n > state.leaf_limit || node.relation != span) return false;
    if (!ctx.links.children(n).empty()) return false;
    const int p = node.parent;
    return child_index::in_table(p) && ctx.node(p).declared && p > state.leaf_limit;
  };
  std::vector<int> removed;
  restart_scan scan;
  for (int n = scan.next(); n != 0; n = scan.next()) {
    if (!qualifies(n)) continue;
    const int p = ctx.node(n).parent;
    const int grandparent = ctx.node(p).parent;
    ctx.links.set_parent(n, grandparent);
    ctx.node(n).relation = ctx.node(p).relation;
    ctx.links.remove(p);
    const std::vector<int> moved(ctx.links.children(p).begin(), ctx.links.children(p).end());
    for (int child : moved) ctx.links.set_parent(child, n);
    --state.node_count;
    removed.push_back(p);
    ctx.note(repair_note::kind::span_over_segment_removed, n, p);
    // Only these entries changed a field, their children or their parent's declared flag.
    scan.recheck(n);
    scan.recheck(p);
    scan.recheck(grandparent);
    for (int child : moved) scan.recheck(child);
  }
  if (!removed.empty()) {
    const std::string text =
        std::to_string(removed.size()) +
        " extra span nodes over single segments were removed from the RST tree";
    warn(ctx, text, std::move(removed));
  }
}

// Pass 7: a span node without a satellite carries no relation; its children move up.
void remove_span_nodes_without_satellite(repair_context& ctx) {
  tessmark_state& state = ctx.state;
  auto qualifies = [&](int n) {
    const node_vector& node = ctx.node(n);
    if (!node.declared || n <= state.leaf_limit || node.relation != span) return false;
    return !has_non_span_child(ctx, n);
  };
  std::vector<int> removed;
  restart_scan scan;
  for (int n = scan.next(); n != 0; n = scan.next()) {
    if (!qualifies(n)) continue;
    const int parent = ctx.node(n).parent;
    const std::vector<int> moved(ctx.links.children(n).begin(), ctx.links.children(n).end());
    for (int child : moved) ctx.links.set_parent(child, parent);
    ctx.links.remove(n);
    --state.node_count;
    removed.push_back(n);
    ctx.note(repair_note::kind::span_without_satellite_removed, n);
    // Only these entries changed a field or their children.
    scan.recheck(n);
    scan.recheck(parent);
    for (int child : moved) scan.recheck(child);
  }
  if (!removed.empty()) {
    const std::string text =
        std::to_string(removed.size()) + " extra span nodes were removed from the RST tree";
    warn(ctx, text, std::move(removed));
  }
}

}  // namespace

void normalise_tree(tessmark_state& state, conversion_log& log) {
  normalise_tree_noting(state, log, nullptr);
}

void normalise_tree_noting(tessmark_state& state, conversion_log& log,
                           std::vector<repair_note>* notes) {
  state.root.reset();
  try {
    repair_context ctx(state, log, notes);
    remove_isolated_nodes(ctx);
    add_span_nodes_above_roots(ctx);
    relink_multinuclear_groups(ctx);
    binarise_children(ctx, false, "too many non-binary non-span relations",
                      "non-binary non-span relations were transformed in binary relations");
    binarise_children(ctx, true, "too many non-binary span relations",
                      "non-binary span relations were transformed in binary relations");
    remove_span_nodes_over_segments(ctx);
    remove_span_nodes_without_satellite(ctx);
  } catch (file_stop& stop) {
    log.error(std::move(stop.found));
    return;
  }
  build_binary_tree(state, log);
}

}  // namespace tessmark
