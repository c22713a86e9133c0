/*
 * Checks how load_multinuc_list turns a text file into the names in state_->multinuc_relations and
 * how is_multinuclear then looks a name up. Each test writes its list into the fixture's scratch
 * folder, loads it with the fixture's state and log, and compares the names, the recorded messages
 * or the exception. The table cases cover the splitting of bytes into names; the separate tests
 * cover lookup, a second load, the limit of 100 names and an absent file.
 */
#include <string>
#include <vector>

#include "converter/readers/readers.h"
#include "reader_test_support.h"

namespace tessmark_test {
namespace {

using tessmark::fatal_stop;
using tessmark::run_failure;

struct list_case {
  const char* name;
  std::string content;
  std::vector<std::string> expected;
};

// Test names show the case name rather than the bytes of the case.
void PrintTo(const list_case& c, std::ostream* os) { *os << c.name; }

class MultinucListTest : public scratch_test, public ::testing::WithParamInterface<list_case> {};

TEST_P(MultinucListTest, LoadsNames) {
  std::string path = write("list.txt", GetParam().content);
  tessmark::load_multinuc_list(*state_, log_, path);
  EXPECT_EQ(state_->multinuc_relations, GetParam().expected);
}

// Blanks are dropped wherever they stand, so "joint list" becomes one name, and a line left empty
// adds none. Code 26 ends the input even inside a name: "li\x1ast" gives "li". A hex escape takes
// in as many hex digits as follow it, so text beginning with a to f right after \x1a needs a split
// literal.
INSTANTIATE_TEST_SUITE_P(
    Cases, MultinucListTest,
    ::testing::Values(
        list_case{"CrLfLines", "joint\r\nsequence\r\n", {"joint", "sequence"}},
        list_case{"SpacesAndTabsDropped", "  list \t\n\tcontrast\t\n", {"list", "contrast"}},
        list_case{"InnerSpaceJoinsWords", "joint list\n", {"jointlist"}},
        list_case{"BlankLinesAddNothing", "\n\n   \n\t\r\n\r\n", {}},
        list_case{"EmptyFile", "", {}},
        list_case{"LastLineWithoutBreak", "joint\nsequence", {"joint", "sequence"}},
        list_case{"DuplicatesKept", "joint\njoint\n", {"joint", "joint"}},
        list_case{"Code26EndsFile", "joint\nlist\x1asequence\n", {"joint", "list"}},
        list_case{"Code26MidName", "joint\nli\x1ast\n", {"joint", "li"}},
        list_case{"ByteOrderMarkSkipped", "\xEF\xBB\xBFjoint\nlist\n", {"joint", "list"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(scratch_test, MultinucComparisonIsExact) {
  tessmark::load_multinuc_list(*state_, log_, write("list.txt", "Joint\nsequence\n"));
  EXPECT_FALSE(tessmark::is_multinuclear(*state_, "joint"));
  EXPECT_TRUE(tessmark::is_multinuclear(*state_, "Joint"));
  EXPECT_TRUE(tessmark::is_multinuclear(*state_, "sequence"));
  // A name cut short by one letter must not match, so a prefix comparison would fail here.
  EXPECT_FALSE(tessmark::is_multinuclear(*state_, "sequenc"));
}

TEST_F(scratch_test, MultinucSecondLoadStartsEmpty) {
  tessmark::load_multinuc_list(*state_, log_, write("a.txt", "joint\nlist\n"));
  // The same state_ is used again: the second load replaces the names instead of adding to them.
  tessmark::load_multinuc_list(*state_, log_, write("b.txt", "contrast\n"));
  EXPECT_EQ(state_->multinuc_relations, std::vector<std::string>{"contrast"});
}

TEST_F(scratch_test, MultinucHundredNamesLoadAndTheNextStopsWithoutLogLine) {
  std::string content;
  for (int i = 1; i <= 100; ++i) content += "relation" + std::to_string(i) + "\n";
  tessmark::load_multinuc_list(*state_, log_, write("full.txt", content));
  EXPECT_EQ(state_->multinuc_relations.size(), 100u);
  EXPECT_TRUE(ui_.messages.empty());

  // The 101st name has leading spaces and no line break, so the limit must also hold for a last
  // line that is cut short.
  std::string path = write("over.txt", content + "  one-more");
  EXPECT_THROW(tessmark::load_multinuc_list(*state_, log_, path), fatal_stop);
  EXPECT_EQ(ui_.messages, std::vector<std::string>{"Error: too many multinuclear relations!"});
  // The stop is shown but not logged, so expect_reader_error, whose fatal branch expects a log
  // line, does not fit here.
  EXPECT_TRUE(log_.lines().empty());
}

TEST_F(scratch_test, MultinucMissingFileFailsTheRunNamingIt) {
  std::string path = (dir_ / "absent.txt").string();
  try {
    tessmark::load_multinuc_list(*state_, log_, path);
    FAIL() << "no failure";
  } catch (const run_failure& failure) {
    EXPECT_NE(std::string(failure.what()).find(path), std::string::npos) << failure.what();
  }
}

}  // namespace
}  // namespace tessmark_test
