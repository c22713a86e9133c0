// What each reader keeps for the exchange formats: which nodes the file makes satellites and
// how the file names its nodes.
#include <string>
#include <vector>

#include "converter/readers/readers.h"
#include "reader_test_support.h"

namespace tessmark_test {
namespace {

using read_function = void (*)(tessmark::tessmark_state&, tessmark::conversion_log&,
                               const std::string&);

struct nuclearity_case {
  const char* name;
  read_function read;
  std::string file;
  std::string content;
  std::vector<int> satellites;  // node table ids, ascending
  std::string first_names;      // node_names of the first two declared nodes
};

void PrintTo(const nuclearity_case& c, std::ostream* os) { *os << c.name; }

class NuclearityTest : public scratch_test,
                       public ::testing::WithParamInterface<nuclearity_case> {};

TEST_P(NuclearityTest, SatellitesAsTheFileMakesThem) {
  const nuclearity_case& c = GetParam();
  state_->multinuc_relations = {"list"};  // the SGML list; the others declare their own
  c.read(*state_, log_, write(c.file, c.content));
  std::vector<int> satellites, declared;
  for (int id = 1; id <= tessmark::max_nodes; ++id) {
    if (!state_->nodes[id].declared) continue;
    declared.push_back(id);
    if (state_->nodes[id].satellite) satellites.push_back(id);
  }
  EXPECT_EQ(satellites, c.satellites);
  EXPECT_EQ(tessmark::node_names(*state_, {declared[0], declared[1]}), c.first_names);
}

const std::string rs3_header =
    "<rst>\n<header>\n<relations>\n"
    "<rel name=\"restatement\" type=\"multinuc\"/>\n"
    "<rel name=\"restatement\" type=\"rst\"/>\n"
    "<rel name=\"cause\" type=\"rst\"/>\n"
    "<rel name=\"joint\" type=\"multinuc\"/>\n"
    "</relations>\n</header>\n<body>\n";

INSTANTIATE_TEST_SUITE_P(
    Readers, NuclearityTest,
    ::testing::Values(
        // "span" is a nucleus, and a multinuclear name under a multinuclear group a member;
        // every other use is a satellite: a name declared "rst", one declared both ways away
        // from a multinuclear group, and a name declared only multinuclear (group 10) or not
        // at all (segment 6) under a parent that is not multinuclear.
        nuclearity_case{"Rs3",
                        tessmark::read_rs3,
                        "t.rs3",
                        rs3_header +
                            "<segment id=\"1\" parent=\"10\" relname=\"restatement\">a</segment>\n"
                            "<segment id=\"2\" parent=\"10\" relname=\"restatement\">b</segment>\n"
                            "<segment id=\"3\" parent=\"4\" relname=\"restatement\">c</segment>\n"
                            "<segment id=\"4\" parent=\"11\" relname=\"span\">d</segment>\n"
                            "<segment id=\"5\" parent=\"4\" relname=\"cause\">e</segment>\n"
                            "<segment id=\"6\" parent=\"4\" relname=\"unknown\">f</segment>\n"
                            "<group id=\"10\" type=\"multinuc\" parent=\"11\" relname=\"joint\"/>\n"
                            "<group id=\"11\" type=\"span\"/>\n</body>\n</rst>\n",
                        {3, 5, 6, 5010},
                        "segments 1 and 2"},
        nuclearity_case{"Sgml",
                        tessmark::read_sgml,
                        "t.sgml",
                        "<node id=1 parent=5001 relname=span>a</node>\n"
                        "<node id=2 parent=1 relname=cause>b</node>\n"
                        "<node id=3 parent=5002 relname=list>c</node>\n"
                        "<node id=4 parent=5002 relname=list>d</node>\n"
                        "<multinuc id=5002 parent=5001 relname=elaboration>\n"
                        "<span id=5001>\n",
                        {2, 5002},
                        "nodes 1 and 2"},
        nuclearity_case{"Dis",
                        tessmark::read_dis,
                        "t.dis",
                        "( Root (span 1 3)\n"
                        "  ( Satellite (leaf 1) (rel2par preparation) (text _!a_!) )\n"
                        "  ( Nucleus (span 2 3) (rel2par span)\n"
                        "    ( Nucleus (leaf 2) (rel2par list) (text _!b_!) )\n"
                        "    ( Nucleus (leaf 3) (rel2par list) (text _!c_!) )\n"
                        "  )\n"
                        ")\n",
                        {1},
                        "leaves 1 and 2"}),
    [](const ::testing::TestParamInfo<nuclearity_case>& info) { return info.param.name; });

class NodeNamesTest : public scratch_test {};

// A .dis span has no number of its own: it is named by its line.
TEST_F(NodeNamesTest, DisSpansAreNamedByTheirLine) {
  tessmark::read_dis(*state_, log_,
                     write("t.dis",
                           "( Root (span 1 2)\n"
                           "  ( Nucleus (leaf 1) (rel2par list) (text _!a_!) )\n"
                           "  ( Nucleus (leaf 2) (rel2par list) (text _!b_!) )\n)\n"));
  EXPECT_EQ(tessmark::node_names(*state_, {1, 5003}), "leaf 1 and the span on line 1");
}

}  // namespace
}  // namespace tessmark_test
