// The loop through an editor, over every shared corpus: FILE.rs3, which --rs3 writes, converts
// as FILE does, and is written again as it stands; every .dis written converts again.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "file_text.h"

namespace {

namespace fs = std::filesystem;
using outputs_test::copy_files;
using outputs_test::read_file;
using outputs_test::run_tessmark;

const fs::path corpus = CORPUS_DIR;

struct corpus_folder {
  std::string name;
  std::string extension;
  std::string source;
  std::string records;  // what refines the records: the markers from RS4 signals
};

void PrintTo(const corpus_folder& folder, std::ostream* out) { *out << folder.name; }

const std::vector<corpus_folder> folders = {
    {"gum-rs3", ".rs3", "rs3", ""},  {"gum-rs4", ".rs4", "rs3", " --signals dm"},
    {"misc-rs3", ".rs3", "rs3", ""}, {"pcc-rs3", ".rs3", "rs3", ""},
    {"dis", ".dis", "dis", ""},
};

// Every output of a file but the RS3, whose loop is checked apart.
const char* const outputs =
    " --quiet --rs3 --dis --dis-binary --rsd --relation-records --xml --logical-structure"
    " --tree-statistics";

// The outputs that must agree, by suffix; records name their folder in From.
const std::vector<std::string> same_outputs = {".dis",         ".binary.dis",    ".rsd",   ".xml",
                                               "_RSTrees.txt", "_segmentos.txt", ".lorvan"};

std::string without(std::string text, const std::string& part) {
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at))
    text.erase(at, part.size());
  return text;
}

// Whether the segments of an RS3 file stand in increasing id. Where they do not, the reader
// numbers FILE's segments by id and those of FILE.rs3 in text order, so that the repaired trees
// (records, logical structure, XML, statistics) name them otherwise; the exchange formats,
// which number segments in text order, agree all the same.
bool ids_follow_text(const fs::path& file) {
  const std::string text = read_file(file);
  const std::string tag = "<segment id=\"";
  long last = 0;
  for (std::size_t at = text.find(tag); at != std::string::npos; at = text.find(tag, at + 1)) {
    const long id = std::strtol(text.c_str() + at + tag.size(), nullptr, 10);
    if (id < last) return false;
    last = id;
  }
  return true;
}

bool of_the_tree(const std::string& suffix) {
  return suffix != ".dis" && suffix != ".binary.dis" && suffix != ".rsd";
}

// Each folder converted, then its FILE.rs3 files converted again as FILE in a second folder.
class Rs3Loop : public testing::TestWithParam<corpus_folder> {
 protected:
  void SetUp() override {
    source_ = corpus / GetParam().name;
    if (!fs::is_directory(source_)) GTEST_SKIP() << source_ << " is absent";
    work_ = fs::temp_directory_path() / ("tessmark_rs3_loop_" + std::to_string(::getpid())) /
            GetParam().name;
    fs::remove_all(work_);
    first_ = work_ / "first";
    again_ = work_ / "again";
    fs::create_directories(again_);
    names_ = copy_files(source_, first_, GetParam().extension);
  }
  void TearDown() override {
    if (!work_.empty()) fs::remove_all(work_.parent_path());
  }

  fs::path source_, work_, first_, again_;
  std::vector<std::string> names_;
};

TEST_P(Rs3Loop, FileRs3ConvertsAsFileAndIsWrittenAgainAsItStands) {
  // Texts that are not one tree get no FILE.rs3 and count as failed runs (exit status 1).
  run_tessmark(first_, "--source " + GetParam().source + GetParam().records + outputs, names_);
  std::vector<std::string> written;
  for (const std::string& name : names_) {
    if (!fs::exists(first_ / (name + ".rs3"))) continue;
    fs::rename(first_ / (name + ".rs3"), again_ / name);
    written.push_back(name);
  }
  // The texts that are not one tree: the two Potsdam commentaries with two roots.
  EXPECT_EQ(names_.size() - written.size(), GetParam().name == "pcc-rs3" ? 2u : 0u);
  ASSERT_EQ(run_tessmark(again_, "--source rs3" + GetParam().records + outputs, written), 0)
      << read_file(again_ / "stderr.out");
  // The outputs that differ, named; the files are too long to show.
  std::vector<std::string> differing;
  bool all_trees = true;
  for (const std::string& name : written) {
    // maz-3367's segment 20 ends in a space, which the records keep and FILE.rs3, one line of
    // words, does not.
    const bool trees = ids_follow_text(first_ / name) && name != "maz-3367.rs3";
    all_trees = all_trees && trees;
    if (read_file(again_ / (name + ".rs3")) != read_file(again_ / name)) {
      differing.push_back(name + ".rs3 written again");
    }
    if (read_file(first_ / (name + ".dis")).empty()) differing.push_back(name + ".dis missing");
    // A text that gets no tree (GENTLE_syllabus_techtonica) gets empty tree outputs both times.
    for (const std::string& suffix : same_outputs) {
      if (!trees && of_the_tree(suffix)) continue;
      const std::string first = without(read_file(first_ / (name + suffix)), first_.string());
      const std::string again = without(read_file(again_ / (name + suffix)), again_.string());
      if (first != again) differing.push_back(name + suffix);
    }
  }
  EXPECT_EQ(differing, std::vector<std::string>{});
  if (all_trees) {
    EXPECT_EQ(read_file(first_ / "statistics.pl"), read_file(again_ / "statistics.pl"));
  }
}

// --check of every .dis and .binary.dis written finds no error, but in the n-ary tree of
// GENTLE_syllabus_techtonica, which is GUM's own file byte for byte and has that error itself.
TEST_P(Rs3Loop, EveryDisWrittenConvertsAgain) {
  run_tessmark(first_, "--source " + GetParam().source + " --quiet --dis --dis-binary", names_);
  std::vector<std::string> trees;
  for (const std::string& name : names_) {
    for (const char* suffix : {".dis", ".binary.dis"}) {
      if (fs::exists(first_ / (name + suffix))) trees.push_back(name + suffix);
    }
  }
  ASSERT_FALSE(trees.empty());
  run_tessmark(first_, "--check --source dis > check.out", trees);
  std::set<std::string> failing;
  std::istringstream lines(read_file(first_ / "check.out"));
  for (std::string line; std::getline(lines, line);) {
    if (line.find(": error: ") != std::string::npos) failing.insert(line.substr(0, line.find(':')));
  }
  const std::set<std::string> expected =
      GetParam().name == "dis" ? std::set<std::string>{"GENTLE_syllabus_techtonica_nary.dis.dis"}
                               : std::set<std::string>{};
  EXPECT_EQ(failing, expected);
}

INSTANTIATE_TEST_SUITE_P(Corpora, Rs3Loop, testing::ValuesIn(folders),
                         [](const testing::TestParamInfo<corpus_folder>& info) {
                           std::string name;
                           for (char c : info.param.name) name += c == '-' ? '_' : c;
                           return name;
                         });

}  // namespace
