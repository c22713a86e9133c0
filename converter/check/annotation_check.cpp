/*
 * Runs one annotation file through its source's reader and the tree repairs, and returns what they
 * find or change as diagnostics sorted by line. The reader fills the node table of the shared
 * state; a copy taken before the repairs rewrite that table then supplies names, lines, relations
 * and parents as the file has them. Checks on the copy come first, then the repair notes are
 * retold, and last come the checks that walk the finished tree. The order counts, because later
 * steps read sets that earlier ones fill. A failure on the way ends the run early but still
 * returns what was found before it.
 */
#include "converter/check/annotation_check.h"

#include <algorithm>
#include <map>
#include <set>

#include "converter/formats.h"
#include "converter/normalise/normalise.h"
#include "converter/nuclearity.h"
#include "converter/readers/rs3_signals.h"
#include "converter/writers/signal_markers.h"
#include "converter/writers/writers.h"

namespace tessmark {

namespace {

// The relation value that check_header passes over: a node carrying it needs no declaration in the
// header.
const std::string span = "span";

// One object serves one file and one call of run(), since the findings are moved out at the end
// and the sets are never cleared. It keeps references to the state and the options, so both must
// outlive it.
class file_check {
 public:
  file_check(tessmark_state& state, const std::string& path, const conversion_options& options)
      : state_(state),
        path_(path),
        options_(options),
        rs3_(options.source == "rs3"),
        dis_(options.source == "dis"),
        log_(ui_) {}

  std::vector<diagnostic> run() {
    reset_for_file(state_);
    state_.declaring_line = 0;
    log_.set_current_file(path_);
    try {
      const source_format* source = find_source(options_.source);
      // Thrown inside the try, so an unknown source becomes a diagnostic by the same handler as
      // the reader's own failures.
      if (source == nullptr) throw run_failure("unknown source '" + options_.source + "'");
      source->read(state_, log_, options_, path_);
      // Signals are read here from the state as the reader left it, but they can be placed only
      // once the tree is built, in check_signal_places.
      if (rs3_ && !options_.signal_types.empty()) read_signals();
    } catch (const run_failure& failure) {
      reader_failure(failure.found());
      return sorted();
    } catch (const fatal_stop& stop) {
      // Told at the element the reader stopped at, or after.
      const int line = state_.declaring_line > 0 ? state_.declaring_line : 1;
      error(line, stopped_reading(stop.found()));
      return sorted();
    }
    // Has to come before the repairs: it walks the whole log, and findings added later by the
    // repairs would be told as the reader's.
    retell_reader_warnings();
    // A real copy, as the repairs go on to change state_.nodes while the messages must keep to the
    // file's own parents and relations.
    read_ = state_.nodes;
    // Ids start at 1, so the table has one place more than max_nodes and index 0 stays empty.
    children_.assign(max_nodes + 1, {});
    // Children are listed in rising id order. A parent of -1 or outside the table gives no entry,
    // but a parent inside the table that was never declared still gets its children listed.
    for (int id = 1; id <= max_nodes; ++id) {
      if (read_[id].declared && in_table(read_[id].parent))
        children_[read_[id].parent].push_back(id);
    }
    if (rs3_) check_header(state_.declared_relations);
    check_parents();
    check_roots();
    check_multinuclear();

    std::vector<repair_note> notes;
    // Marks where the findings of the repairs begin. With 3 findings from the reader, the loop
    // after the repairs starts at index 3 and does not tell the first three again.
    const std::size_t found_before = log_.findings().size();
    try {
      normalise_tree_noting(state_, log_, &notes);
    } catch (const fatal_stop& stop) {
      // Repairs noted before the stop are still told, ahead of the error that ended them.
      retell(notes);
      error(line_of_first_in_file(stop.found().nodes),
            stop.found().text + "; conversion stops the whole run here");
      return sorted();
    }
    retell(notes);
    const std::vector<finding>& found = log_.findings();
    // Only errors are taken from the log here; what was repaired is told from the notes.
    for (std::size_t k = found_before; k < found.size(); ++k) {
      if (found[k].kind == finding::level::error) stopped(found[k]);
    }
    // Needs isolated_, which retell fills: without it a lone node that was removed would be told a
    // second time as outside the tree.
    check_outside_tree(notes);
    check_signal_places();
    // Both checks above walk state_.root, so the tree can be released only after them.
    free_tree(state_);
    return sorted();
  }

 private:
  // Also the guard before indexing read_ and children_ with a parent id, since it turns away 0 and
  // -1.
  static bool in_table(int id) { return id >= 1 && id <= max_nodes; }

  // The node as the file names it: segments and groups by their own ids in RS3, nodes by
  // their ids in SGML.
  std::string name(int id) const {
    // With a leaf_limit of 12, id 7 is told as "leaf 7", while id 15 is told by the line it stands
    // on.
    if (dis_) {
      if (id <= state_.leaf_limit) return "leaf " + std::to_string(id);
      return "the span on line " + std::to_string(line(id));
    }
    if (!rs3_) return "node " + std::to_string(id);
    return node_name(state_, id);
  }
  // Gives 0 for an id outside the table, and format_diagnostic then prints no line number.
  int line(int id) const { return in_table(id) ? read_[id].line : 0; }
  // A node that only a repair pass made is not declared in read_ and fails this test, which keeps
  // ids that the file does not contain out of the messages.
  bool from_file(int id) const { return in_table(id) && read_[id].declared && read_[id].line > 0; }

  void warning(int line, std::string text) {
    found_.push_back({line, diagnostic::level::warning, std::move(text)});
  }
  void error(int line, std::string text) {
    found_.push_back({line, diagnostic::level::error, std::move(text)});
  }

  // An error of the reader's: at its line of this file; one about another file (an SGML
  // file's list of multinuclear relations) names that file.
  void reader_failure(const finding& found) {
    if (found.file == path_) {
      error(found.line, found.message() + "; the file cannot be converted");
    } else {
      error(0, found.place() + found.message() + "; the file cannot be converted");
    }
  }

  // An error that stops the reader and, in a conversion, the whole run.
  static std::string stopped_reading(const finding& found) {
    // The two codes with wording of their own fit the line that run() gives, which is the last
    // element the reader reached.
    switch (found.code) {
      case finding_code::node_redeclared:
        return "this id is already declared by an earlier element; conversion stops the whole "
               "run here";
      case finding_code::text_outside_element:
        return "text outside any element after this line ('<' is missing); conversion stops the "
               "whole run here";
      default:
        return found.text + "; conversion stops the whole run here";
    }
  }

  // Takes the first id in the order of the list, which need not be the one with the lowest line.
  int line_of_first_in_file(const std::vector<int>& ids) const {
    for (int id : ids)
      if (from_file(id)) return line(id);
    return 0;
  }

  std::string list_names(const std::vector<int>& ids) const {
    std::string out;
    for (std::size_t k = 0; k < ids.size(); ++k) {
      // The separator goes before each name but the first: three names give "a, b and c", two give
      // "a and b".
      if (k > 0) out += k + 1 == ids.size() ? " and " : ", ";
      out += name(ids[k]);
    }
    return out;
  }

  // What the reader warns of in words of its own; a renumbering is none of the check's news,
  // as it names the file's own ids, and a satellite by the rule is told with the header.
  void retell_reader_warnings() {
    for (const finding& f : log_.findings()) {
      if (f.kind == finding::level::warning && f.code == finding_code::other) {
        warning(f.line, f.text);
      }
    }
  }

  void check_header(const std::vector<relation_declaration>& header) {
    // Keeps the first declaration of each name, against which the later ones are compared. The
    // pointers lead into `header`, which must stay unchanged meanwhile.
    std::map<std::string, const relation_declaration*> first;
    std::set<std::string> told;
    for (const auto& rel : header) {
      auto [it, added] = first.try_emplace(rel.name, &rel);
      // told.insert runs only when the kinds differ, so a name is warned of once. Declared
      // multinuclear, mononuclear and mononuclear again, it gets one warning, at the second
      // declaration.
      if (!added && it->second->multinuc != rel.multinuc && told.insert(rel.name).second) {
        warning(rel.line, "relation \"" + rel.name +
                              "\" is declared both as multinuclear and as mononuclear; it is "
                              "multinuclear among the members of a multinuclear group and a "
                              "satellite elsewhere");
      }
    }
    std::map<std::string, std::pair<int, int>> undeclared;  // name: first node, uses
    // The map is sorted by name; this list keeps the order in which the nodes first use the
    // relations.
    std::vector<std::string> order;
    for (int id = 1; id <= max_nodes; ++id) {
      const node_vector& node = read_[id];
      if (!node.declared || node.relation.empty() || node.relation == span) continue;
      if (first.count(node.relation)) continue;
      // An existing entry is left alone, so the first node stays while the count rises: uses at
      // nodes 4, 9 and 12 end as node 4 with 3 uses.
      auto [it, added] = undeclared.try_emplace(node.relation, id, 0);
      if (added) order.push_back(node.relation);
      ++it->second.second;
    }
    for (const auto& relation : order) {
      const auto [id, uses] = undeclared[relation];
      warning(line(id), "relation \"" + relation + "\" of " + name(id) +
                            " is not declared in the header (" + std::to_string(uses) +
                            (uses == 1 ? " use" : " uses") + "); it is taken as mononuclear");
    }
  }

  void check_parents() {
    for (int id = 1; id <= max_nodes; ++id) {
      const node_vector& node = read_[id];
      // A parent of -1 means none was given, which is for check_roots to judge.
      if (!node.declared || node.parent == -1) continue;
      if (in_table(node.parent) && read_[node.parent].declared) continue;
      // The RS3 reader moved a parent that names no segment up among the groups.
      int written = node.parent;
      // Finds the number the file has, either through the renumbering table or by taking the leaf
      // limit off again: with a limit of 40, a stored parent 57 is told as 17.
      if (rs3_ && state_.rs3_ids.renumbered) {
        written = state_.rs3_ids.file_id[node.parent];
      } else if (rs3_ && node.parent > state_.leaf_limit) {
        written = node.parent - state_.leaf_limit;
      }
      warning(node.line, name(id) + " names parent " + std::to_string(written) + ", which is no " +
                             (rs3_ ? "segment or group" : "node") +
                             " of the file; it cannot be attached to the tree");
    }
  }

  // A node with neither parent nor children does not count as a root here; the repairs remove it
  // and retell tells of it.
  void check_roots() {
    std::vector<int> roots;
    for (int id = 1; id <= max_nodes; ++id)
      if (read_[id].declared && read_[id].parent == -1 && !children_[id].empty())
        roots.push_back(id);
    if (roots.size() < 2) return;
    // The first root by id gets no warning, so three roots give two warnings, each naming all
    // three.
    for (std::size_t k = 1; k < roots.size(); ++k) {
      warning(line(roots[k]), name(roots[k]) + " has no parent; the text has " +
                                  std::to_string(roots.size()) + " roots (" + list_names(roots) +
                                  ") and the tree can have only one");
    }
  }

  // What the one nuclearity rule makes of node `id` as read.
  nuclearity_role role(int id) const {
    const int parent = read_[id].parent;
    const bool parent_multinuc =
        in_table(parent) && read_[parent].declared && read_[parent].multinuc;
    return nuclearity_of(state_, read_[id].relation, parent_multinuc);
  }

  // Besides warning, this fills multinuclear_tops_, so it must run before retell, which uses the
  // set to keep quiet about repairs of such groups.
  void check_multinuclear() {
    for (int id = 1; id <= max_nodes; ++id) {
      const node_vector& node = read_[id];
      if (!node.declared) continue;
      if (node.multinuc) {
        // The relation of the first member child, used only to label the group in the warning; it
        // stays empty when no child is a member.
        std::string members;
        bool satellites = false;
        for (int c : children_[id]) {
          if (role(c) == nuclearity_role::satellite) satellites = true;
          if (members.empty() && role(c) == nuclearity_role::member) members = read_[c].relation;
        }
        // A multinuclear top with nothing but members needs no span above it: the repairs
        // that add one and drop it again are no news.
        if (node.parent == -1 && !satellites) multinuclear_tops_.insert(id);
        // A second pass, because the label must be known before the first warning is worded. Each
        // satellite gets its own warning, at the line of the group.
        for (int c : children_[id]) {
          const std::string& relation = read_[c].relation;
          if (role(c) != nuclearity_role::satellite) continue;
          warning(node.line, name(id) + " (multinuc" +
                                 (members.empty() ? std::string() : " \"" + members + "\"") +
                                 ") has a satellite \"" + relation + "\" attached to it (" +
                                 name(c) + "); the group will be wrapped in a span that " +
                                 "carries the satellite");
        }
      } else if (is_multinuclear(state_, node.relation) && role(id) == nuclearity_role::satellite &&
                 in_table(node.parent) && read_[node.parent].declared &&
                 !declared_mononuclear(state_, node.relation)) {
        // A relation that is also declared mononuclear does not get here, since its use as a
        // satellite then agrees with a declaration.
        warning(node.line, name(id) + " is attached to " + name(node.parent) +
                               " by the multinuclear relation \"" + node.relation + "\", but " +
                               name(node.parent) +
                               " is not multinuclear; it is converted as a mononuclear satellite");
      }
    }
  }

  // Notes whose node is not from the file are dropped, as the user could not find that node.
  void retell(const std::vector<repair_note>& notes) {
    for (const auto& n : notes) {
      switch (n.what) {
        case repair_note::kind::isolated_node_removed:
          if (from_file(n.node)) {
            isolated_.insert(n.node);
            warning(line(n.node), name(n.node) +
                                      " has no parent and nothing attached to it; it is left "
                                      "out of the tree");
          }
          break;
        case repair_note::kind::span_added_above_root:
          if (from_file(n.node) && !multinuclear_tops_.count(n.node)) {
            warning(line(n.node), name(n.node) +
                                      " is the top of the tree and has satellites; a span is "
                                      "added above it to carry their relations");
          }
          break;
        case repair_note::kind::satellites_nested:
        case repair_note::kind::spans_nested:
          if (from_file(n.node)) {
            const bool spans = n.what == repair_note::kind::spans_nested;
            // The note counts the new spans, and the children are one more: a count of 2 reads
            // "has 3 satellites; they are nested in 2 new spans".
            warning(line(n.node), name(n.node) + " has " + std::to_string(n.count + 1) +
                                      (spans ? " span children" : " satellites") +
                                      "; they are nested in " + std::to_string(n.count) +
                                      (n.count == 1 ? " new span" : " new spans") +
                                      " so that the tree is binary");
          }
          break;
        case repair_note::kind::span_over_segment_removed:
          // In this note the dropped span is n.other and n.node is the nucleus that survives, so
          // the line and the test go by n.other.
          if (from_file(n.other)) {
            warning(line(n.other), name(n.other) + " is a span whose nucleus " + name(n.node) +
                                       " has no satellite of its own; it is dropped and " +
                                       name(n.node) + " takes its place");
          }
          break;
        case repair_note::kind::span_without_satellite_removed:
          if (from_file(n.node) && !multinuclear_tops_.count(n.node)) {
            warning(line(n.node), name(n.node) +
                                      " is a span without a satellite; it is dropped and what "
                                      "hangs below it moves up to its parent");
          }
          break;
      }
    }
  }

  // A node of the file for a node that a pass made: the first of the file's nodes below it.
  int in_file(int id) const {
    // A breadth-first search over the table as it is now: for a made node 300 with children 12 and
    // 15 from the file, it visits 300, queues both and returns 12.
    std::vector<int> pending{id};
    // The limit of 64 visits ends the search even if the parent links form a circle, and bounds
    // the cost, as each visit scans the whole table.
    for (std::size_t k = 0; k < pending.size() && k < 64; ++k) {
      if (from_file(pending[k])) return pending[k];
      for (int c = 1; c <= max_nodes; ++c)
        if (state_.nodes[c].declared && state_.nodes[c].parent == pending[k]) pending.push_back(c);
    }
    // With no node of the file found, the id comes back as it was, so a caller has to ask
    // from_file again before naming it.
    return id;
  }

  // An error that ended the file's normalisation, retold with the file's ids and lines.
  void stopped(const finding& found) {
    const std::string no_tree = "; the file gets no tree and no outputs";
    // Zero when the finding names no node; line(0) is 0, so such an error carries no line number.
    const int node = found.nodes.empty() ? 0 : found.nodes.front();
    switch (found.code) {
      case finding_code::node_with_many_children:
        error(line(node),
              name(node) + " still has more than two children after the repairs" + no_tree);
        return;
      case finding_code::relation_without_place:
        error(line(node), "the relation \"" + read_[node].relation + "\" of " + name(node) +
                              " has no span and group above it to join" + no_tree);
        return;
      case finding_code::new_span_over_node:
        error(line(node), "a new span would need the table place of " + name(node) + no_tree);
        return;
      case finding_code::several_roots: {
        std::vector<int> roots;
        for (int id : found.nodes) roots.push_back(in_file(id));
        // The roots are named only if each one leads back to a node of the file; otherwise the
        // message does without the list.
        const bool named =
            std::all_of(roots.begin(), roots.end(), [&](int r) { return from_file(r); });
        error(roots.empty() ? 0 : line(roots.back()),
              std::string("the text has more than one root") +
                  (named ? " (" + list_names(roots) + ")" : std::string()) + no_tree);
        return;
      }
      default:
        error(line_of_first_in_file(found.nodes), found.text + no_tree);
    }
  }

  // Every problem the conversion with these signals would meet, each at its line: errors that
  // would stop it, and the signals it would leave out.
  void read_signals() {
    // Problems are gathered in a list and told without ending the check, so an error in the
    // signals does not hide what is wrong with the tree.
    std::vector<finding> problems;
    signals_ = read_rs3_signals(state_, log_, path_, options_.signal_types, &problems);
    for (const finding& p : problems) {
      if (p.kind == finding::level::error) {
        error(p.line, p.text + "; the file cannot be converted with these signals");
      } else {
        warning(p.line, p.text);
      }
    }
  }

  void check_signal_places() {
    // Without a tree there are no relation records that a signal could be placed on.
    if (!state_.root || signals_.signals.empty()) return;
    const std::vector<record_fields> records = relation_records(path_, state_.root.get());
    // Signals are matched with the records of the repaired tree. `unfit` holds indexes into
    // signals_.signals, so that list must not change in between.
    const signal_placement placement =
        place_signals(signals_, records, relation_record_spans(state_.root.get()));
    for (std::size_t k : placement.unfit) {
      const rs3_signal& signal = signals_.signals[k];
      warning(static_cast<int>(signal.line), unfit_signal_text(signal) + "; it is left out");
    }
  }

  void check_outside_tree(const std::vector<repair_note>&) {
    if (!state_.root) return;
    std::set<int> in_tree;
    // A stack of its own instead of recursion, so a deep tree does not use up the call stack. Null
    // children are pushed too and skipped when popped.
    std::vector<const node_tree*> pending{state_.root.get()};
    while (!pending.empty()) {
      const node_tree* t = pending.back();
      pending.pop_back();
      if (!t) continue;
      in_tree.insert(t->id);
      pending.push_back(t->left.get());
      pending.push_back(t->right.get());
    }
    for (int id = 1; id <= max_nodes; ++id) {
      // Nodes with children in the file are passed over, since a repair may have dropped them and
      // retell tells of that; the isolated ones have been told already.
      if (!read_[id].declared || !children_[id].empty() || in_tree.count(id) || isolated_.count(id))
        continue;
      warning(line(id), name(id) + " ends up outside the tree; it is in no output");
    }
  }

  std::vector<diagnostic> sorted() {
    std::stable_sort(found_.begin(), found_.end(),
                     [](const diagnostic& a, const diagnostic& b) { return a.line < b.line; });
    return std::move(found_);
  }

  tessmark_state& state_;
  std::string path_;
  const conversion_options& options_;
  bool rs3_, dis_;
  // Must stay declared before log_, which is constructed over it: members are initialised in the
  // order of their declaration.
  silent_ui ui_;
  conversion_log log_;
  std::vector<node_vector> read_;           // the table as the reader left it
  std::vector<std::vector<int>> children_;  // of read_
  std::set<int> isolated_;
  std::set<int> multinuclear_tops_;  // multinuclear groups at the top with no satellite
  rs3_signal_set signals_;
  std::vector<diagnostic> found_;
};

}  // namespace

std::string format_diagnostic(const std::string& file, const diagnostic& d) {
  std::string out = file + ":";
  if (d.line > 0) out += std::to_string(d.line) + ":";
  out += d.severity == diagnostic::level::error ? " error: " : " warning: ";
  return out + d.text;
}

std::string format_check_summary(int files, int errors, int warnings) {
  // Only exactly 1 takes the singular, so zero reads "0 errors".
  auto count = [](int n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
  };
  return count(files, "file", "files") + ", " + count(errors, "error", "errors") + ", " +
         count(warnings, "warning", "warnings");
}

std::vector<diagnostic> check_annotation(tessmark_state& state, const std::string& path,
                                         const conversion_options& options) {
  // A new file_check for each call, so nothing but `state` passes from one file to the next.
  return file_check(state, path, options).run();
}

}  // namespace tessmark
