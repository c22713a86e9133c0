// Every RS3 file of the shared corpora converts with all four tree outputs, and the outputs
// agree with each other: one relation record, one term node and one XML relation element per
// relation of the tree.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "file_text.h"

namespace {

namespace fs = std::filesystem;
using outputs_test::copy_files;
using outputs_test::count_of;
using outputs_test::read_file;
using outputs_test::run_tessmark;

// Errors the annotations really hold: construction errors that leave a file without a tree.
const std::map<std::string, std::size_t> known_errors = {{"pcc-rs3", 3}};

// The parameter is a folder name under CORPUS_DIR and also the key into known_errors.
class Corpus : public testing::TestWithParam<std::string> {};

TEST_P(Corpus, EveryFileConvertsWithAllOutputs) {
  const fs::path source = fs::path(CORPUS_DIR) / GetParam();
  if (!fs::is_directory(source)) GTEST_SKIP() << source << " is absent";
  // The process id keeps test processes that run at the same time out of each other's folders.
  const fs::path work =
      fs::temp_directory_path() / ("tessmark_corpus_" + std::to_string(::getpid())) / GetParam();
  // A failed ASSERT returns before the cleanup at the end, and copy_files throws on a file that is
  // already there.
  fs::remove_all(work);
  const std::vector<std::string> names = copy_files(source, work, ".rs3");
  // With no names, names.size() - 1 below would wrap round to a huge count.
  ASSERT_FALSE(names.empty());

  const int status = run_tessmark(
      work, "--quiet --source rs3 --logical-structure --relation-records --xml --tree-statistics",
      names);
  const std::string errors_shown = read_file(work / "stderr.out");
  EXPECT_EQ(status, 0) << errors_shown;

  const std::string log = read_file(work / "RST_log.txt");
  auto expected = known_errors.find(GetParam());
  EXPECT_EQ(count_of(log, "\tError"), expected == known_errors.end() ? 0 : expected->second) << log;
  // Every log section but the first has a line end before its bracket, so 3 files give 2 matches.
  EXPECT_EQ(count_of(log, "\r\n["), names.size() - 1);
  EXPECT_TRUE(fs::exists(work / "statistics.pl"));

  for (const std::string& name : names) {
    const fs::path input = work / name;
    const std::string records = read_file(input.string() + ".lorvan");
    const std::string term = read_file(input.string() + "_RSTrees.txt");
    const std::string xml = read_file(input.string() + ".xml");
    ASSERT_TRUE(fs::exists(input.string() + "_segmentos.txt")) << name;
    // Without a tree there are no records: lines is 0, and so must be the counts below.
    const std::size_t lines = count_of(records, "\r\n");
    EXPECT_EQ(count_of(records, "#"), 18 * lines) << name;
    EXPECT_EQ(count_of(records, "######\r\n"), lines) << name;
    // The mark falls between the two spans of a relation: "elaboration(s(1), n(elaboration(s(2),
    // n(3))))" holds two relations and two marks.
    EXPECT_EQ(count_of(term, "), "), lines) << name;
    EXPECT_EQ(count_of(xml, "<relation name=\""), lines) << name;
    // A term takes one line however deep its tree is.
    EXPECT_EQ(count_of(term, "\r\n"), term.empty() ? 0u : 1u) << name;
  }
  fs::remove_all(work.parent_path());
}

INSTANTIATE_TEST_SUITE_P(Folders, Corpus, testing::Values("misc-rs3", "gum-rs3", "pcc-rs3"),
                         [](const testing::TestParamInfo<std::string>& info) {
                           // GoogleTest allows only letters, digits and underscores here, so
                           // "pcc-rs3" becomes "pcc_rs3".
                           std::string name = info.param;
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });

}  // namespace
