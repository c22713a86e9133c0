// .dis trees read whole: "( KIND EXTENT [(rel2par NAME)] [(text _!TEXT_!)] CHILD* )" with
// KIND Root, Nucleus or Satellite and EXTENT (span A B) or (leaf K). The leaves alone give
// the segments and the nesting; the span extents are not checked, as real files hold extents
// that disagree with their children.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "converter/exchange/exchange_text.h"
#include "converter/readers/byte_source.h"
#include "converter/readers/reader_support.h"
#include "converter/readers/readers.h"

namespace tessmark {

namespace {

enum class node_kind { root, nucleus, satellite };

// Nodes refer to each other by index, not by pointer, because nodes_ moves its elements as it
// grows.
struct dis_node {
  node_kind kind = node_kind::root;
  std::size_t offset = 0;  // of its "("
  int parent = -1;         // index into the parsed nodes
  bool leaf = false;
  int leaf_number = 0;
  bool has_relation = false;
  std::string relation;
  bool has_text = false;
  // A view into the bytes of the parser's source_, still raw: entities and line breaks are dealt
  // with when the node is declared.
  std::string_view text;
  std::vector<int> children;
  // Counted once, when the node closes: its Nucleus children and the last of them.
  int nuclei = 0;
  // With exactly one nucleus this is the sibling that the satellites attach to; with several,
  // declare_nodes does not use it.
  int nucleus = -1;
  int id = -1;  // in the node table
};

bool is_space(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

// The text as the RS3 reader would read it from <segment ...>TEXT</segment> once "&", "<"
// and ">" are written as entities: leading spaces dropped, each tab, CR or LF one space.
std::string segment_text(std::string_view raw) {
  // Entities come first, so the result matches what stands in a file's markup. "a\r\n\tb" gives "a
  // b": the CR becomes a space, and the LF and tab add none after it.
  const std::string escaped = with_entities(raw);
  std::size_t at = escaped.find_first_not_of(' ');
  std::string text;
  if (at == std::string::npos) return text;
  text.reserve(escaped.size() - at);
  for (; at < escaped.size(); ++at) append_segment_char(text, escaped[at]);
  return text;
}

// Reads in three passes over nodes_: parse builds the tree, number_nodes gives the ids,
// declare_nodes fills the state. The node table stays untouched until the whole tree has been
// parsed and numbered.
class dis_parser {
 public:
  dis_parser(tessmark_state& state, conversion_log& log, const std::string& path)
      : state_(state), log_(log), source_(path), text_(source_.text()) {}

  void read() {
    parse();
    // Ids must all be set before declaring, as a satellite may name a nucleus that stands later in
    // the file.
    number_nodes();
    declare_nodes();
  }

 private:
  // Builds nodes_ in pre-order, with an explicit stack so that deep trees cannot overflow.
  void parse() {
    // Indexes of the nodes whose ")" has not been met; the last is the innermost, and terms and
    // children belong to it.
    std::vector<int> open;
    skip_spaces();
    if (pos_ >= text_.size()) fail(pos_, "the file holds no tree");
    if (text_[pos_] != '(') fail(pos_, "'(' expected");
    open_node(open);
    while (!open.empty()) {
      skip_spaces();
      if (pos_ >= text_.size()) {
        // Names the line of the innermost open "(", which helps more than the end of the file.
        fail(nodes_[open.back()].offset, "'(' is never closed");
      }
      char c = text_[pos_];
      if (c == ')') {
        ++pos_;
        close_node(open.back());
        open.pop_back();
      } else if (c == '(') {
        // Kept so that errors point at the "(" and so that a child node can be read again from
        // there.
        std::size_t start = pos_;
        ++pos_;
        skip_spaces();
        std::string_view word = atom();
        if (word == "rel2par") {
          read_relation(open.back(), start);
        } else if (word == "text") {
          read_text(open.back(), start);
        } else {
          // The word was no term of the open node, so it should be a child's kind; open_node
          // expects the cursor on the "(".
          pos_ = start;
          open_node(open);
        }
      } else {
        fail(pos_, "'(' or ')' expected");
      }
    }
    skip_spaces();
    if (pos_ < text_.size()) {
      fail(pos_, text_[pos_] == ')' ? "')' without its '('" : "text after the end of the tree");
    }
  }

  void open_node(std::vector<int>& open) {
    dis_node node;
    node.offset = pos_;
    ++pos_;  // "("
    skip_spaces();
    std::size_t kind_at = pos_;
    std::string_view kind = atom();
    if (open.empty()) {
      // Root is accepted for the outermost node alone; a nested one falls to the error for an
      // unknown kind.
      if (kind != "Root") fail(kind_at, "Root expected");
      node.kind = node_kind::root;
    } else if (kind == "Nucleus") {
      node.kind = node_kind::nucleus;
    } else if (kind == "Satellite") {
      node.kind = node_kind::satellite;
    } else {
      fail(kind_at, "Nucleus or Satellite expected, not '" + std::string(kind) + "'");
    }
    node.parent = open.empty() ? -1 : open.back();
    if (!open.empty()) {
      if (nodes_[open.back()].leaf) fail(node.offset, "a leaf holds no nodes");
      // The index this node will get when it is pushed below; it holds because read_extent adds no
      // nodes.
      nodes_[open.back()].children.push_back(static_cast<int>(nodes_.size()));
    }
    read_extent(node);
    open.push_back(static_cast<int>(nodes_.size()));
    nodes_.push_back(std::move(node));
  }

  // "(span A B)" or "(leaf K)". Only the leaf number is kept.
  void read_extent(dis_node& node) {
    skip_spaces();
    expect('(');
    skip_spaces();
    std::size_t word_at = pos_;
    std::string_view word = atom();
    if (word == "leaf") {
      node.leaf = true;
      skip_spaces();
      std::size_t number_at = pos_;
      node.leaf_number = parse_id_value(source_, atom(), number_at);
      // number_nodes indexes its table of seen leaves by this number, so the range must be settled
      // here.
      check_id_range(source_, number_at, "leaf number", node.leaf_number, 1, state_.leaf_limit);
    } else if (word == "span") {
      // The two words must be there but their values are not parsed, as the nesting alone shapes
      // the tree.
      for (int i = 0; i < 2; ++i) {
        skip_spaces();
        if (atom().empty()) fail(pos_, "'(span A B)' needs two numbers");
      }
    } else {
      fail(word_at, "(span A B) or (leaf K) expected");
    }
    skip_spaces();
    expect(')');
  }

  void read_relation(int index, std::size_t start) {
    dis_node& node = nodes_[index];
    if (node.has_relation) fail(start, "a second (rel2par ...)");
    // With this order the relation is known before any child is opened. The child list is filled
    // by open_node, so even a child that has already closed counts.
    if (!node.children.empty() || node.has_text) {
      fail(start, "(rel2par ...) must come before the text and the children");
    }
    skip_spaces();
    std::size_t name_at = pos_;
    // The name ends at a space or parenthesis, so a name of two words fails at the ")" expected
    // below.
    std::string_view name = atom();
    if (name.empty()) fail(name_at, "a relation name expected");
    node.relation = std::string(name);
    node.has_relation = true;
    skip_spaces();
    expect(')');
  }

  void read_text(int index, std::size_t start) {
    dis_node& node = nodes_[index];
    if (node.has_text) fail(start, "a second (text ...)");
    if (!node.leaf) fail(start, "only a leaf carries a text");
    skip_spaces();
    if (text_.substr(pos_, 2) != "_!") fail(pos_, "'_!' expected");
    // The search goes straight to the closing mark, so a text may hold parentheses and line
    // breaks: "_!Hi (all)_!" gives "Hi (all)". Starting two bytes on keeps the opening mark from
    // closing itself.
    std::size_t close = text_.find("_!", pos_ + 2);
    if (close == std::string_view::npos) fail(pos_, "the text is never closed with '_!'");
    node.text = text_.substr(pos_ + 2, close - pos_ - 2);
    node.has_text = true;
    pos_ = close + 2;
    skip_spaces();
    expect(')');
  }

  // Runs when the node's ")" is read. Its children have closed by then, so the nuclei can be
  // counted and the relations that depend on that count checked.
  void close_node(int index) {
    dis_node& node = nodes_[index];
    if (node.leaf) {
      if (!node.has_text) {
        fail(node.offset, "leaf " + std::to_string(node.leaf_number) + " has no text");
      }
      return;
    }
    if (node.children.empty()) fail(node.offset, "a span node without children");
    for (int child : node.children) {
      if (nodes_[child].kind == node_kind::nucleus) {
        ++node.nuclei;
        node.nucleus = child;
      }
    }
    if (node.nuclei == 0) fail(node.offset, "a span node without a Nucleus child");
    for (int child : node.children) {
      // A lone nucleus hangs on its group as "span"; every other child needs its relation.
      const dis_node& c = nodes_[child];
      // With one Nucleus and one Satellite, just the Satellite needs a name; with two Nucleus
      // children, both do.
      if (!c.has_relation && (c.kind == node_kind::satellite || node.nuclei > 1)) {
        fail(c.offset, "this node needs (rel2par NAME)");
      }
    }
  }

  // Leaves keep their numbers; inner nodes follow the leaves in pre-order as groups.
  void number_nodes() {
    // Leaves are counted first because the group numbers start after them. With 3 leaves, a root
    // and one inner node, the root is group 4 and the inner node 5, stored as leaf_limit + 4 and
    // leaf_limit + 5.
    int leaves = 0;
    for (const dis_node& node : nodes_) {
      if (node.leaf) ++leaves;
    }
    // One slot more than the limit, as leaf numbers run from 1 to leaf_limit and slot 0 stays
    // unused.
    std::vector<bool> seen(state_.leaf_limit + 1, false);
    int group = leaves;
    for (dis_node& node : nodes_) {
      if (node.leaf) {
        if (seen[node.leaf_number]) {
          fail(node.offset, "leaf " + std::to_string(node.leaf_number) + " appears twice");
        }
        seen[node.leaf_number] = true;
        node.id = node.leaf_number;
      } else {
        ++group;
        // Holding the group number to leaf_limit keeps stored ids at or below twice that limit.
        if (group > state_.leaf_limit) {
          fail(node.offset, "too many nodes: " + std::to_string(leaves) + " leaves and " +
                                "their groups must number at most " +
                                std::to_string(state_.leaf_limit));
        }
        node.id = state_.leaf_limit + group;
      }
    }
  }

  // Turns nesting into parent links. Under several nuclei, each child hangs on the group by its
  // own relation. Under a lone nucleus, that nucleus hangs on the group as "span" and the
  // satellites hang on the nucleus. For a Root with Nucleus leaf 1 and Satellite leaf 2 named
  // "cause", leaf 1 goes to leaf_limit + 3 as "span" and leaf 2 goes to leaf 1 as "cause".
  void declare_nodes() {
    for (const dis_node& node : nodes_) {
      int parent = -1;
      std::string relation;
      if (node.parent >= 0) {
        const dis_node& above = nodes_[node.parent];
        if (above.nuclei > 1 || node.kind == node_kind::nucleus) {
          parent = above.id;
          // A name given on a lone nucleus is dropped here in favour of "span".
          relation = above.nuclei > 1 ? node.relation : "span";
          // A satellite beside several nuclei keeps its relation, but its name is not added to the
          // multinuclear names.
          if (above.nuclei > 1 && node.kind == node_kind::nucleus) add_multinuc_name(node.relation);
        } else {
          parent = nodes_[above.nucleus].id;
          relation = node.relation;
        }
      }
      declare_node(state_, log_, source_, node.offset, node.id, parent, std::move(relation),
                   node.leaf ? segment_text(node.text) : std::string(), node.nuclei > 1);
      // Must follow declare_node, which resets the flag to false.
      state_.nodes[node.id].satellite = node.kind == node_kind::satellite;
    }
    state_.naming = node_naming::leaves_and_spans;
  }

  void add_multinuc_name(const std::string& name) {
    // Adding appends without looking for duplicates, and the list has a size limit, so a repeated
    // name must not take a second place.
    if (!is_multinuclear(state_, name))
      add_multinuc_relation(state_, log_, name, source_.path(), 0);
  }

  void skip_spaces() {
    while (pos_ < text_.size() && is_space(text_[pos_])) ++pos_;
  }

  // A word: up to a space or a parenthesis.
  std::string_view atom() {
    // Empty when the cursor is on a parenthesis or at the end; callers take that as a missing
    // word.
    std::size_t start = pos_;
    while (pos_ < text_.size() && !is_space(text_[pos_]) && text_[pos_] != '(' &&
           text_[pos_] != ')') {
      ++pos_;
    }
    return text_.substr(start, pos_ - start);
  }

  // Does not skip spaces itself, so callers do that first where spaces are allowed.
  void expect(char c) {
    if (pos_ >= text_.size() || text_[pos_] != c) fail(pos_, std::string("'") + c + "' expected");
    ++pos_;
  }

  [[noreturn]] void fail(std::size_t offset, const std::string& what) {
    throw source_.failure(offset, what);
  }

  tessmark_state& state_;
  conversion_log& log_;
  // Must stay declared before text_, which is initialised from it and views its bytes.
  byte_source source_;
  std::string_view text_;
  std::size_t pos_ = 0;
  std::vector<dis_node> nodes_;
};

}  // namespace

void read_dis(tessmark_state& state, conversion_log& log, const std::string& path) {
  dis_parser(state, log, path).read();
}

}  // namespace tessmark
