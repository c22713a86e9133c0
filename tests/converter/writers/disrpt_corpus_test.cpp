// --disrpt against GUM's own DISRPT files: the three dev documents of gum-disrpt/ byte for
// byte (rows whose units have three or more fragments compared without spaces, since GUM
// orders those fragments as Python's sets happen to), and the whole of gum-rs4 with
// gum-conllu, where only the nine documents whose RS4 words differ from their conllu warn.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "file_text.h"

namespace {

namespace fs = std::filesystem;
using outputs_test::count_of;
using outputs_test::read_file;
using outputs_test::run_tessmark;

const fs::path corpus = CORPUS_DIR;

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::vector<std::string> cells_of(const std::string& line) {
  std::vector<std::string> cells;
  std::istringstream in(line);
  for (std::string cell; std::getline(in, cell, '\t');) cells.push_back(cell);
  return cells;
}

std::string without_spaces(std::string text) {
  text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
  return text;
}

// Equal, or equal but for the spaces of the text columns where a unit has three or more
// fragments.
bool same_row(const std::string& ours, const std::string& gums) {
  if (ours == gums) return true;
  std::vector<std::string> a = cells_of(ours), b = cells_of(gums);
  if (a.size() != 15 || b.size() != 15) return false;
  const bool three_fragments = count_of(b[1], ",") >= 2 || count_of(b[2], ",") >= 2;
  if (!three_fragments) return false;
  for (std::size_t k : {3, 4, 5, 6}) {
    a[k] = without_spaces(a[k]);
    b[k] = without_spaces(b[k]);
  }
  return a == b;
}

class DisrptCorpus : public testing::Test {
 protected:
  void SetUp() override {
    if (!fs::is_directory(corpus / "gum-disrpt") || !fs::is_directory(corpus / "gum-conllu")) {
      GTEST_SKIP() << "the GUM corpora are absent";
    }
    work_ = fs::temp_directory_path() / ("tessmark_disrpt_" + std::to_string(::getpid()));
    fs::remove_all(work_);
    fs::create_directories(work_);
  }
  void TearDown() override {
    if (!work_.empty()) fs::remove_all(work_);
  }
  fs::path work_;
};

TEST_F(DisrptCorpus, SampleDocumentsAreGumsOwn) {
  const fs::path sample = corpus / "gum-disrpt";
  // Given out of byte order: the files follow the documents' names.
  std::vector<std::string> files;
  for (const char* document :
       {"GUM_whow_joke", "GUM_academic_exposure", "GUM_conversation_grounded"}) {
    files.push_back((corpus / "gum-rs4" / (std::string(document) + ".rs4")).string());
  }
  const std::string options =
      "--quiet --source rs3 --disrpt dev --conllu '" + (corpus / "gum-conllu").string() + "'";
  ASSERT_EQ(run_tessmark(work_, options, files), 0) << read_file(work_ / "stderr.out");
  EXPECT_EQ(read_file(work_ / "dev.conllu"), read_file(sample / "sample.conllu"));
  EXPECT_EQ(read_file(work_ / "dev.tok"), read_file(sample / "sample.tok"));
  const std::vector<std::string> ours = lines_of(read_file(work_ / "dev.rels"));
  const std::vector<std::string> gums = lines_of(read_file(sample / "sample.rels"));
  ASSERT_EQ(ours.size(), gums.size());
  ASSERT_GT(gums.size(), 400u);
  for (std::size_t k = 0; k < gums.size(); ++k) {
    EXPECT_TRUE(same_row(ours[k], gums[k])) << "line " << k + 1 << "\n"
                                            << ours[k] << "\n"
                                            << gums[k];
  }
}

TEST_F(DisrptCorpus, WholeReleaseWarnsForNineDocumentsOnly) {
  std::vector<std::string> files;
  for (const auto& entry : fs::directory_iterator(corpus / "gum-rs4")) {
    files.push_back(entry.path().string());
  }
  ASSERT_EQ(files.size(), 255u);
  const std::string options =
      "--quiet --source rs3 --disrpt gum --conllu '" + (corpus / "gum-conllu").string() + "'";
  ASSERT_EQ(run_tessmark(work_, options, files), 0) << read_file(work_ / "stderr.out");
  const std::string errors = read_file(work_ / "stderr.out");
  EXPECT_EQ(count_of(errors, "Warning: "), 9u) << errors;
  for (const char* document : {"GUM_conversation_artist", "GUM_court_property", "GUM_reddit_bobby",
                               "GUM_reddit_callout", "GUM_reddit_conspiracy", "GUM_reddit_escape",
                               "GUM_reddit_gender", "GUM_reddit_ring", "GUM_reddit_stroke"}) {
    EXPECT_NE(errors.find(std::string(document) + ".rs4: a word differs"), std::string::npos)
        << document;
  }
  EXPECT_NE(errors.find("\"Levan\" where"), std::string::npos);
  // Every document, in byte order of names, and every row of 15 columns.
  const std::string tok = read_file(work_ / "gum.tok");
  EXPECT_EQ(count_of(tok, "# newdoc id = "), 255u);
  EXPECT_LT(tok.find("# newdoc id = GUM_academic_art\n"),
            tok.find("# newdoc id = GUM_academic_census\n"));
  EXPECT_EQ(count_of(read_file(work_ / "gum.conllu"), "# newdoc id = "), 255u);
  const std::vector<std::string> rows = lines_of(read_file(work_ / "gum.rels"));
  ASSERT_GT(rows.size(), 20000u);
  for (const std::string& row : rows) ASSERT_EQ(cells_of(row).size(), 15u) << row;
}

}  // namespace
