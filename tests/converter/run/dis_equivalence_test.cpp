// A .dis file converts exactly as the RS3 file that says the same tree: a small converter
// here writes that RS3 by the mapping (leaves as segments, inner nodes as groups after the
// leaves in pre-order, lone nuclei as "span", satellites of a lone nucleus on that nucleus),
// and every output of both runs must match byte for byte.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "conversion_support.h"

namespace tessmark_test {
namespace {

namespace fs = std::filesystem;

// A node of the parsed .dis tree, holding its children by value in file order. The reader fills
// everything but raw_id, which stays 0 until number_groups has run.
struct dis_tree {
  // The word that opens the node, such as Root, Nucleus or Satellite; the writer only asks whether
  // it is Nucleus.
  std::string kind;
  bool leaf = false;
  int leaf_number = 0;
  std::string relation;
  std::string text;
  std::vector<dis_tree> children;
  int raw_id = 0;  // as written in the RS3 file
};

// A plain recursive reader for well-formed trees only.
class dis_tokens {
 public:
  explicit dis_tokens(std::string text) : text_(std::move(text)) {}

  // Reads one node from its "(" to the matching ")", calling itself for children. The relation,
  // the text and the children may come in any order after the extent.
  dis_tree node() {
    expect("(");
    dis_tree n;
    n.kind = next();
    expect("(");
    const std::string extent = next();
    n.leaf = extent == "leaf";
    if (n.leaf) {
      n.leaf_number = std::stoi(next());
    } else {
      // The two numbers of a span are read and dropped: the nesting alone gives the shape, so a
      // fixture may say "(span 9 2)" and still convert.
      next();
      next();
    }
    expect(")");
    while (peek() != ")") {
      // Only the word after "(" tells a property from a child, so the place before it is kept, and
      // a child is read again from its own "(".
      const std::size_t mark = pos_;
      expect("(");
      const std::string word = next();
      if (word == "rel2par") {
        n.relation = next();
        expect(")");
      } else if (word == "text") {
        skip_spaces();
        // The text is cut out raw, since it may hold parentheses and spaces that next() would
        // split. The search starts behind the opening "_!" so as not to find that one: for "_!a_!"
        // at position 10, close is 13 and one character is taken from 12.
        const std::size_t close = text_.find("_!", pos_ + 2);
        n.text = text_.substr(pos_ + 2, close - pos_ - 2);
        pos_ = close + 2;
        expect(")");
      } else {
        pos_ = mark;
        n.children.push_back(node());
      }
    }
    expect(")");
    return n;
  }

 private:
  // The cast matters for bytes above 127: where char is signed they are negative, and isspace is
  // undefined for such values.
  void skip_spaces() {
    while (pos_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[pos_]))) ++pos_;
  }
  std::string peek() {
    const std::size_t mark = pos_;
    std::string word = next();
    pos_ = mark;
    return word;
  }
  // Returns a single parenthesis or a run of other characters, so "(leaf 1)" comes as "(", "leaf",
  // "1", ")". At the end of the text it returns an empty string, which makes expect() throw on a
  // cut-off tree instead of letting node() loop forever.
  std::string next() {
    skip_spaces();
    if (text_[pos_] == '(' || text_[pos_] == ')') return std::string(1, text_[pos_++]);
    const std::size_t start = pos_;
    while (pos_ < text_.size() && !std::isspace(static_cast<unsigned char>(text_[pos_])) &&
           text_[pos_] != '(' && text_[pos_] != ')') {
      ++pos_;
    }
    return text_.substr(start, pos_ - start);
  }
  void expect(const std::string& token) {
    const std::string got = next();
    if (got != token) throw std::runtime_error("expected " + token + ", got " + got);
  }

  std::string text_;
  std::size_t pos_ = 0;
};

int count_leaves(const dis_tree& n) {
  int count = n.leaf ? 1 : 0;
  for (const dis_tree& c : n.children) count += count_leaves(c);
  return count;
}

// Numbers inner nodes in pre-order, while leaves keep the number from the file. next_group is the
// last number given out and is shared by the whole recursion.
void number_groups(dis_tree& n, int& next_group) {
  n.raw_id = n.leaf ? n.leaf_number : ++next_group;
  for (dis_tree& c : n.children) number_groups(c, next_group);
}

// Works character by character, so the "&" of an entity just written is not escaped again. Quotes
// stay as they are, since the result goes between tags and not into an attribute.
std::string escaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    out += c == '&' ? "&amp;" : c == '<' ? "&lt;" : c == '>' ? "&gt;" : std::string(1, c);
  }
  return out;
}

// Gathers the parts of the RS3 file during one walk of the tree, because relations, segments and
// groups stand in separate blocks there; text() then joins them.
struct rs3_writer {
  std::set<std::string> multinuc;
  std::set<std::string> other;
  // Keyed by leaf number, so the segments come out in that order wherever the leaves stand in the
  // tree.
  std::map<int, std::string> segments;
  std::vector<std::string> groups;

  // Writes n and everything below it. The attach string holds the ready-made parent and relname
  // attributes and is empty for the root. Every raw_id must be set before the first call.
  void add(const dis_tree& n, const std::string& attach) {
    // Collected before any child is written, since a satellite may stand before the nucleus it
    // hangs on.
    std::vector<const dis_tree*> nuclei;
    for (const dis_tree& c : n.children) {
      if (c.kind == "Nucleus") nuclei.push_back(&c);
    }
    if (n.leaf) {
      segments[n.leaf_number] = "<segment id=\"" + std::to_string(n.raw_id) + "\"" + attach + ">" +
                                escaped(n.text) + "</segment>";
      return;
    }
    const bool is_multinuc = nuclei.size() > 1;
    groups.push_back("<group id=\"" + std::to_string(n.raw_id) + "\" type=\"" +
                     (is_multinuc ? "multinuc" : "span") + "\"" + attach + "/>");
    // In the fixture with five leaves the root is 6 and its nucleus 7. Leaf 1, a satellite of that
    // lone nucleus, gets parent 7, and group 7 gets parent 6 with "span". Node 7 has two nuclei,
    // so its satellite, leaf 3, hangs on 7 itself.
    for (const dis_tree& c : n.children) {
      int parent = n.raw_id;
      std::string relation = c.relation;
      if (!is_multinuc && c.kind == "Nucleus") {
        relation = "span";
      } else if (!is_multinuc) {
        // Needs at least one nucleus among the children of an inner node.
        parent = nuclei.front()->raw_id;
      }
      (is_multinuc && c.kind == "Nucleus" ? multinuc : other).insert(relation);
      add(c, " parent=\"" + std::to_string(parent) + "\" relname=\"" + relation + "\"");
    }
  }

  std::string text() const {
    std::string out = "<rst>\n\t<header>\n\t\t<relations>\n";
    for (const std::string& name : multinuc) {
      out += "\t\t\t<rel name=\"" + name + "\" type=\"multinuc\"/>\n";
    }
    for (const std::string& name : other) {
      // "span" marks the link from a lone nucleus to its group and is not declared as a relation.
      if (name != "span") out += "\t\t\t<rel name=\"" + name + "\" type=\"rst\"/>\n";
    }
    out += "\t\t</relations>\n\t</header>\n\t<body>\n";
    for (const auto& [number, line] : segments) out += "\t\t" + line + "\n";
    for (const std::string& line : groups) out += "\t\t" + line + "\n";
    return out + "\t</body>\n</rst>\n";
  }
};

std::string rs3_from_dis(const std::string& dis) {
  dis_tree root = dis_tokens(dis).node();
  // Starting from the number of leaves gives the root the next number, clear of leaves numbered
  // from 1 without gaps.
  int next_group = count_leaves(root);
  number_groups(root, next_group);
  rs3_writer writer;
  writer.add(root, "");
  return writer.text();
}

class DisEquivalenceTest : public conversion_test {
 protected:
  // Hides the base class's convert and fixes the outputs, so that both runs ask for the same ones.
  std::map<std::string, std::string> convert(const std::string& content,
                                             const std::string& source) {
    return conversion_test::convert(
        content, source, {"logical-structure", "relation-records", "xml", "tree-statistics"});
  }

  void expect_same_outputs(const std::string& dis) {
    // Both runs read their input under the same path in a folder emptied first, so even the names
    // inside the log can be compared.
    const std::map<std::string, std::string> from_dis = convert(dis, "dis");
    const std::map<std::string, std::string> from_rs3 = convert(rs3_from_dis(dis), "rs3");
    // Guards the comparison below, which two equally incomplete runs would also pass.
    EXPECT_EQ(from_dis.size(), 6u) << "RSTrees, segmentos, lorvan, xml, statistics and log";
    EXPECT_EQ(from_dis, from_rs3);
  }
};

TEST_F(DisEquivalenceTest, CorpusFilesConvertAsTheirRs3) {
  for (const char* name : {"dg_rst-example1.dis", "GENTLE_syllabus_techtonica_nary.dis",
                           "GENTLE_dictionary_next_nary.dis", "GENTLE_poetry_raven_nary.dis",
                           "GUM_academic_art_nary.dis", "GUM_conversation_grounded_nary.dis"}) {
    SCOPED_TRACE(name);
    std::ifstream in(fs::path(CORPUS_DIR) / "dis" / name, std::ios::binary);
    ASSERT_TRUE(in) << name;
    expect_same_outputs(std::string(std::istreambuf_iterator<char>(in), {}));
  }
}

TEST_F(DisEquivalenceTest, FixturesConvertAsTheirRs3) {
  const char* const cases[] = {
      // A three-member multinuclear node, one member an inner node.
      "( Root (span 1 4)\n"
      "  ( Nucleus (leaf 1) (rel2par joint) (text _!One,_!) )\n"
      "  ( Nucleus (span 2 3) (rel2par joint)\n"
      "    ( Nucleus (leaf 2) (rel2par span) (text _!two_!) )\n"
      "    ( Satellite (leaf 3) (rel2par elaboration) (text _!(said twice)_!) )\n"
      "  )\n"
      "  ( Nucleus (leaf 4) (rel2par joint) (text _!and three._!) )\n"
      ")\n",
      // Satellites beside several nuclei, before and after them, under a span node.
      "( Root (span 1 5)\n"
      "  ( Satellite (leaf 1) (rel2par background) (text _!Before: _!) )\n"
      "  ( Nucleus (span 2 4) (rel2par span)\n"
      "    ( Nucleus (leaf 2) (rel2par list) (text _!a_!) )\n"
      "    ( Satellite (leaf 3) (rel2par preparation) (text _!b_!) )\n"
      "    ( Nucleus (leaf 4) (rel2par list) (text _!c_!) )\n"
      "  )\n"
      "  ( Satellite (leaf 5) (rel2par evaluation) (text _!after_!) )\n"
      ")\n",
      // Parentheses, "_", "!", entities' characters, tabs and line breaks inside texts.
      "( Root (span 1 3)\n"
      "  ( Nucleus (leaf 1) (rel2par span) (text _!  f(x) = (a_b) ! _ !_!) )\n"
      "  ( Satellite (leaf 2) (rel2par elaboration) (text _!\t<b> & \"c\"\r\n  #d_!) )\n"
      "  ( Satellite (leaf 3) (rel2par elaboration) (text _!))((_!) )\n"
      ")\n",
      // Extents that disagree with the children, and no line breaks at all.
      "(Root (span 9 2)(Nucleus (span 7 7)(rel2par span)(Nucleus (leaf 1)(rel2par span)"
      "(text _!first_!))(Satellite (leaf 2)(rel2par cause)(text _!second_!)))"
      "(Satellite (span 1 1)(rel2par result)(Nucleus (leaf 3)(rel2par contrast)(text _!third_!))"
      "(Nucleus (leaf 4)(rel2par contrast)(text _!fourth_!))))",
  };
  for (const char* dis : cases) {
    // The cases have no names, so a failure shows the tree itself.
    SCOPED_TRACE(dis);
    expect_same_outputs(dis);
  }
}

}  // namespace
}  // namespace tessmark_test

namespace tessmark_test {
namespace {

// The whole .dis corpus converts; the one error left is the annotation's own: a satellite
// on a multinuclear node that is itself a member of another, which the RS3 corpora show too.
TEST_F(DisEquivalenceTest, EveryCorpusFileConverts) {
  tessmark::conversion_options o;
  o.source = "dis";
  o.run_directory = dir_;
  o.outputs = {"logical-structure", "relation-records", "xml", "tree-statistics"};
  for (const auto& entry : fs::directory_iterator(fs::path(CORPUS_DIR) / "dis")) {
    const std::string name = entry.path().filename().string();
    // Outputs are written beside their input, so the corpus is copied and its own folder stays as
    // it was.
    fs::copy_file(entry.path(), dir_ / name);
    o.files.push_back((dir_ / name).string());
  }
  // Directory order is unspecified; sorting fixes the order of the run and so of the log.
  std::sort(o.files.begin(), o.files.end());
  // Must follow the corpus when files are added or removed; it also catches a folder that is only
  // partly there.
  ASSERT_EQ(o.files.size(), 283u);
  EXPECT_EQ(tessmark::run_conversion(*state_, log_, o), tessmark::run_outcome::done);
  std::vector<std::string> errors;
  for (std::size_t i = 0; i < log_.lines().size(); ++i) {
    // A line starting with a tab reports on the file named in the line before it, so the two are
    // joined to show which file it concerns.
    if (log_.lines()[i].rfind('\t', 0) == 0)
      errors.push_back(log_.lines()[i - 1] + log_.lines()[i]);
  }
  EXPECT_EQ(errors, std::vector<std::string>{
                        "[" + (dir_ / "GENTLE_syllabus_techtonica_nary.dis").string() +
                        "]\tError: problems in transforming into tree the node 5288!"});
  // Checked for every file, including the one with the error: it too must leave all three outputs.
  for (const std::string& file : o.files) {
    for (const char* suffix : {"_RSTrees.txt", ".lorvan", ".xml"}) {
      EXPECT_TRUE(fs::exists(file + suffix)) << file << suffix;
    }
  }
}

}  // namespace
}  // namespace tessmark_test
