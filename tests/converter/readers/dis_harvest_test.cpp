/*
 * Checks how relation names are collected from .dis files and written to dis_relations.txt. Each
 * harvest adds to the names held in the state, and one write at the end puts them out sorted, one
 * per line with CR LF. Harvesting looks at lines, not at the tree, so many cases here are loose
 * terms that form no valid tree.
 */
#include <string>
#include <vector>

#include "converter/readers/readers.h"
#include "converter/writers/writers.h"
#include "reader_test_support.h"

namespace tessmark_test {
namespace {

struct dis_case {
  const char* name;
  std::vector<std::string> files;  // harvested in order
  std::string written;             // dis_relations.txt
};

// Test names show the case name rather than the bytes of the case.
void PrintTo(const dis_case& c, std::ostream* os) { *os << c.name; }

class DisHarvestTest : public scratch_test, public ::testing::WithParamInterface<dis_case> {};

// The contents go to f1.dis, f2.dis and so on, all harvested into the same state before the single
// write, which is what lets a case test duplicates across files.
TEST_P(DisHarvestTest, WritesSortedNames) {
  int n = 0;
  for (const std::string& content : GetParam().files) {
    tessmark::harvest_dis_relations(*state_, write("f" + std::to_string(++n) + ".dis", content));
  }
  tessmark::write_dis_relations(*state_, dir_);
  EXPECT_EQ(read("dis_relations.txt"), GetParam().written);
}

// Four rel2par terms, two of them span, so only elaboration and attribution remain. The
// parentheses inside the second text must not disturb the term earlier on that line.
const std::string tree =
    "( Root (span 1 3)\n"
    "  ( Nucleus (span 1 2) (rel2par span)\n"
    "    ( Nucleus (leaf 1) (rel2par span) (text _!We waited._!) )\n"
    "    ( Satellite (leaf 2) (rel2par elaboration) (text _!It rained (hard)._!) )\n"
    "  )\n"
    "  ( Satellite (leaf 3) (rel2par attribution) (text _!she said_!) )\n"
    ")\n";

// Order is by byte value, so capitals come first: List, Span, list. Only the lower-case span is
// dropped. A term counts only if its name and closing parenthesis stand on the same line, and just
// the first term of a line is taken. A blank beyond the one after rel2par belongs to the name, and
// nothing after a byte 26 is read.
INSTANTIATE_TEST_SUITE_P(
    Cases, DisHarvestTest,
    ::testing::Values(
        dis_case{"OneTree", {tree}, "attribution\r\nelaboration\r\n"},
        dis_case{"SameNameAcrossFilesOnce", {tree, tree}, "attribution\r\nelaboration\r\n"},
        dis_case{"CaseMakesNamesDistinct",
                 {"(rel2par list)\n(rel2par List)\n(rel2par Span)\n(rel2par span)\n"},
                 "List\r\nSpan\r\nlist\r\n"},
        dis_case{"PrefixSortsFirst",
                 {"(rel2par joint-list)\r\n(rel2par joint)\r\n"},
                 "joint\r\njoint-list\r\n"},
        dis_case{
            "LastLineWithoutBreak", {"( Root\n  (leaf 1) (rel2par contrast) )"}, "contrast\r\n"},
        dis_case{"OnlyFirstTermOfLine", {"(rel2par cause) (rel2par result)\n"}, "cause\r\n"},
        dis_case{"NameNotTrimmed", {"(rel2par  twice)\n"}, " twice\r\n"},
        dis_case{"CutShortTermsGiveNothing", {"(rel2par\n(rel2par cause\n(rel2par )\n"}, ""},
        dis_case{"Code26EndsFile", {"(rel2par cause)\n\x1a(rel2par result)\n"}, "cause\r\n"},
        dis_case{"NoTermsWriteEmptyFile", {"( Root (span 1 1) )\n"}, ""},
        dis_case{"NoFilesWriteEmptyFile", {}, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// The names run from r1000 to r1599, all different, so a fixed limit or a lost name would show in
// the size.
TEST_F(scratch_test, DisHarvestKeepsMoreThanFiveHundredNames) {
  std::string content;
  for (int i = 0; i < 600; ++i) content += "(rel2par r" + std::to_string(1000 + i) + ")\n";
  tessmark::harvest_dis_relations(*state_, write("big.dis", content));
  EXPECT_EQ(state_->dis_relations.size(), 600u);
}

TEST_F(scratch_test, DisHarvestMissingFileFailsTheRun) {
  EXPECT_THROW(tessmark::harvest_dis_relations(*state_, (dir_ / "absent.dis").string()),
               tessmark::run_failure);
}

// The writer must not create the missing folders; it has to fail, and the message must tell the
// user which file could not be written.
TEST_F(scratch_test, DisWriteIntoMissingFolderFailsNamingTheFile) {
  try {
    tessmark::write_dis_relations(*state_, dir_ / "no" / "such");
    // Reached only if nothing was thrown. An exception of another type is not caught below and
    // fails the test as well.
    FAIL() << "no failure";
  } catch (const tessmark::run_failure& failure) {
    EXPECT_NE(std::string(failure.what()).find("dis_relations.txt"), std::string::npos);
  }
}

}  // namespace
}  // namespace tessmark_test
