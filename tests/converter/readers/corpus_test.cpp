// Every RS3 file and every .dis file of the shared corpora reads without error.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "converter/readers/readers.h"
#include "reader_test_support.h"

namespace tessmark_test {
namespace {

namespace fs = std::filesystem;

std::vector<fs::path> corpus_files(const std::string& folder,
                                   const std::vector<std::string>& exts) {
  std::vector<fs::path> out;
  fs::path dir = fs::path(CORPUS_DIR) / folder;
  // A missing folder gives an empty list rather than an exception, which lets the tests skip when
  // the corpora are not installed.
  if (!fs::is_directory(dir)) return out;
  for (const auto& entry : fs::directory_iterator(dir)) {
    std::string ext = entry.path().extension().string();
    if (std::find(exts.begin(), exts.end(), ext) != exts.end()) out.push_back(entry.path());
  }
  // Directory iteration has no fixed order; sorting makes failures come out in the same order on
  // each run.
  std::sort(out.begin(), out.end());
  return out;
}

TEST(CorpusTest, EveryRs3FileReads) {
  recording_ui ui;
  tessmark::conversion_log log(ui);
  auto state = std::make_unique<tessmark::tessmark_state>();
  int files = 0;
  for (const char* folder : {"gum-rs3", "pcc-rs3", "misc-rs3", "gum-rs4"}) {
    for (const fs::path& path : corpus_files(folder, {".rs3", ".rs4"})) {
      // One state serves all the files, so it is reset before each read to keep a table from
      // running into the next.
      tessmark::reset_for_file(*state);
      EXPECT_NO_THROW(tessmark::read_rs3(*state, log, path.string())) << path;
      EXPECT_GT(state->node_count, 0) << path;
      ++files;
    }
  }
  if (files == 0) GTEST_SKIP() << "no corpus at " << CORPUS_DIR;
  // The ui and the log are shared by the whole loop, so a single message or log line from one of
  // the files fails the test.
  EXPECT_TRUE(ui.messages.empty());
  EXPECT_TRUE(log.lines().empty());
}

// Checks one relation of each kind, so that a reader marking every relation multinuclear, or none,
// would fail.
TEST(CorpusTest, GumDeclaresItsMultinuclearRelations) {
  fs::path path = fs::path(CORPUS_DIR) / "gum-rs3" / "GUM_academic_art.rs3";
  if (!fs::exists(path)) GTEST_SKIP() << "no corpus at " << CORPUS_DIR;
  recording_ui ui;
  tessmark::conversion_log log(ui);
  auto state = std::make_unique<tessmark::tessmark_state>();
  tessmark::reset_for_file(*state);
  tessmark::read_rs3(*state, log, path.string());
  EXPECT_TRUE(tessmark::is_multinuclear(*state, "joint-list"));
  EXPECT_FALSE(tessmark::is_multinuclear(*state, "elaboration-additional"));
}

// The state is not reset between files: the names pile up in one collection, and the checks after
// the loop are about the whole corpus.
TEST(CorpusTest, EveryDisFileHarvests) {
  auto state = std::make_unique<tessmark::tessmark_state>();
  std::vector<fs::path> files = corpus_files("dis", {".dis"});
  if (files.empty()) GTEST_SKIP() << "no corpus at " << CORPUS_DIR;
  for (const fs::path& path : files) {
    EXPECT_NO_THROW(tessmark::harvest_dis_relations(*state, path.string())) << path;
  }
  EXPECT_GT(state->dis_relations.size(), 10u);
  // The span label marks a nucleus under its group and is not a relation name, so it must not be
  // harvested.
  EXPECT_EQ(std::count(state->dis_relations.begin(), state->dis_relations.end(), "span"), 0);
}

}  // namespace
}  // namespace tessmark_test
