// The exchange formats against GUM's own conversions of its RS4 files: every n-ary tree of
// dis/, and the binary trees and dependency files of gum-published/ (whichever of GUM's files
// are there: the same checks hold for documents added later). Only the documents named below
// may differ, and only in the way named. Also the .dis round trip of dis/, and the texts of
// the shared corpora that are not one tree.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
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

bool starts_with(const std::string& s, const std::string& prefix) {
  return s.compare(0, prefix.size(), prefix) == 0;
}

// GUM built these from its token files, not from the RS4: the leaf texts differ ("A lot"
// for "a lot", reddit words masked with other numbers of underscores).
bool texts_from_token_files(const std::string& document) {
  return document == "GUM_conversation_artist" || document == "GUM_court_property" ||
         starts_with(document, "GUM_reddit_");
}

// GUM's dependency files give the real words of the masked reddit texts in the signals, and
// shift the ids of GUM_conversation_gossip's signals.
bool masked_signal_words(const std::string& document) {
  return starts_with(document, "GUM_reddit_");
}
bool own_signal_ids(const std::string& document) { return document == "GUM_conversation_gossip"; }

std::vector<std::string> split(const std::string& text, char separator) {
  std::vector<std::string> pieces;
  std::string piece;
  std::istringstream in(text);
  while (std::getline(in, piece, separator)) pieces.push_back(piece);
  return pieces;
}

// A .dis tree with every leaf text taken out.
std::string without_texts(const std::string& dis) {
  std::string out;
  for (const std::string& line : split(dis, '\n')) {
    const std::size_t text = line.find(" (text _!");
    out += (text == std::string::npos ? line : line.substr(0, text)) + '\n';
  }
  return out;
}

// Each character of a word made "_", as the masked texts write it; digits, separators and
// spaces kept. Characters, not bytes, so that a word and its mask match in length.
std::string masked(const std::string& cell) {
  std::string out;
  for (unsigned char c : cell) {
    if ((c & 0xC0) == 0x80) continue;  // the rest of a UTF-8 character
    const bool kept =
        (c >= '0' && c <= '9') || std::string("-,;:| ").find(char(c)) != std::string::npos;
    out += kept ? char(c) : '_';
  }
  return out;
}

std::set<std::string> items(const std::string& cell) {
  const std::vector<std::string> list = split(cell, '|');
  return {list.begin(), list.end()};
}

// The converted gum-rs4 folder, shared by the tests against GUM's files.
class GumConversions : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    source_ = corpus / "gum-rs4";
    if (!fs::is_directory(source_)) return;
    work_ = fs::temp_directory_path() / ("tessmark_exchange_" + std::to_string(::getpid()));
    fs::remove_all(work_);
    names_ = copy_files(source_, work_, ".rs4");
    status_ = run_tessmark(work_, "--quiet --source rs3 --dis --dis-binary --rsd", names_);
  }
  static void TearDownTestSuite() {
    if (!work_.empty()) fs::remove_all(work_);
  }
  void SetUp() override {
    if (names_.empty()) GTEST_SKIP() << source_ << " is absent";
    ASSERT_EQ(status_, 0) << read_file(work_ / "stderr.out");
  }
  static std::string output(const std::string& document, const std::string& suffix) {
    return read_file(work_ / (document + ".rs4" + suffix));
  }
  // GUM's published files of one kind, by document name.
  static std::map<std::string, fs::path> published(const fs::path& folder,
                                                   const std::string& tail) {
    std::map<std::string, fs::path> files;
    if (!fs::is_directory(folder)) return files;
    for (const auto& entry : fs::directory_iterator(folder)) {
      const std::string name = entry.path().filename();
      if (name.size() > tail.size() &&
          name.compare(name.size() - tail.size(), tail.size(), tail) == 0)
        files[name.substr(0, name.size() - tail.size())] = entry.path();
    }
    return files;
  }

  static void expect_same_tree(const std::string& document, const std::string& ours,
                               const std::string& gums) {
    if (texts_from_token_files(document)) {
      EXPECT_EQ(without_texts(ours), without_texts(gums)) << document;
    } else {
      EXPECT_EQ(ours, gums) << document;
    }
  }

  static inline fs::path source_;
  static inline fs::path work_;
  static inline std::vector<std::string> names_;
  static inline int status_ = -1;
};

TEST_F(GumConversions, NaryTreesAreGumsOwn) {
  std::size_t compared = 0;
  for (const auto& [document, file] : published(corpus / "dis", "_nary.dis")) {
    if (!fs::exists(source_ / (document + ".rs4"))) continue;  // GENTLE has no RS4 here
    expect_same_tree(document, output(document, ".dis"), read_file(file));
    ++compared;
  }
  EXPECT_EQ(compared, names_.size());
}

TEST_F(GumConversions, BinaryTreesAreGumsOwn) {
  const auto files = published(corpus / "gum-published" / "lisp_binary", ".dis");
  if (files.empty()) GTEST_SKIP() << "no published binary trees";
  for (const auto& [document, file] : files) {
    expect_same_tree(document, output(document, ".binary.dis"), read_file(file));
  }
}

// Columns 1, 2, 3, 7, 8, 9 (its items as a set) and 10; GUM fills 6 from syntax parses.
TEST_F(GumConversions, DependenciesAreGumsOwn) {
  const auto files = published(corpus / "gum-published" / "dependencies", ".rsd");
  if (files.empty()) GTEST_SKIP() << "no published dependency files";
  for (const auto& [document, file] : files) {
    const std::string ours = output(document, ".rsd");
    std::string gums = read_file(file);
    ASSERT_FALSE(ours.empty()) << document;
    EXPECT_EQ(ours.back(), '\n') << document;
    // The masked reddit files come without their last line end.
    if (masked_signal_words(document) && !gums.empty() && gums.back() != '\n') gums += '\n';
    const std::vector<std::string> our_rows = split(ours, '\n');
    const std::vector<std::string> gum_rows = split(gums, '\n');
    ASSERT_EQ(our_rows.size(), gum_rows.size()) << document;
    for (std::size_t r = 0; r < our_rows.size(); ++r) {
      const std::vector<std::string> our = split(our_rows[r], '\t');
      const std::vector<std::string> gum = split(gum_rows[r], '\t');
      ASSERT_EQ(our.size(), 10u) << document << " row " << r + 1;
      ASSERT_EQ(gum.size(), 10u) << document << " row " << r + 1;
      const std::string where = document + " row " + our[0];
      for (std::size_t c : {0, 2, 6, 7}) EXPECT_EQ(our[c], gum[c]) << where << " column " << c + 1;
      if (texts_from_token_files(document)) {
        EXPECT_EQ(split(our[1], ' ').size(), split(gum[1], ' ').size()) << where;
      } else {
        EXPECT_EQ(our[1], gum[1]) << where;
      }
      if (own_signal_ids(document)) continue;
      if (masked_signal_words(document)) {
        EXPECT_EQ(items(masked(our[8])), items(masked(gum[8]))) << where << " column 9";
        EXPECT_EQ(masked(our[9]), masked(gum[9])) << where << " column 10";
      } else {
        EXPECT_EQ(items(our[8]), items(gum[8])) << where << " column 9";
        EXPECT_EQ(our[9], gum[9]) << where << " column 10";
      }
    }
  }
}

// Every GUM and GENTLE tree of dis/ read and written again gives back its own bytes.
TEST(DisRoundTrip, GumAndGentleTreesComeBackByteForByte) {
  const fs::path source = corpus / "dis";
  if (!fs::is_directory(source)) GTEST_SKIP() << source << " is absent";
  const fs::path work =
      fs::temp_directory_path() / ("tessmark_dis_round_trip_" + std::to_string(::getpid()));
  fs::remove_all(work);
  std::vector<std::string> names = copy_files(source, work, ".dis");
  names.erase(std::remove_if(names.begin(), names.end(),
                             [](const std::string& name) {
                               return !starts_with(name, "GUM_") && !starts_with(name, "GENTLE_");
                             }),
              names.end());
  ASSERT_GT(names.size(), 255u);
  EXPECT_EQ(run_tessmark(work, "--quiet --source dis --dis", names), 0)
      << read_file(work / "stderr.out");
  for (const std::string& name : names) {
    EXPECT_EQ(read_file(work / (name + ".dis")), read_file(work / name)) << name;
  }
  fs::remove_all(work);
}

// The texts of the shared corpora that the exchange formats leave out: two Potsdam
// commentaries with two roots each. Every other file gets its three outputs.
TEST(NotOneTree, TwoFilesOfTheSharedCorporaAreLeftOut) {
  const std::map<std::string, std::string> expected = {
      {"maz-12666.rs3", "several roots (groups 33 and 40)"},
      {"maz-14813.rs3", "several roots (groups 19 and 31)"}};
  std::map<std::string, std::string> found;
  std::size_t files = 0;
  for (const auto& [folder, extension] :
       std::vector<std::pair<std::string, std::string>>{{"gum-rs3", ".rs3"},
                                                        {"gum-rs4", ".rs4"},
                                                        {"misc-rs3", ".rs3"},
                                                        {"pcc-rs3", ".rs3"},
                                                        {"dis", ".dis"}}) {
    const fs::path source = corpus / folder;
    if (!fs::is_directory(source)) GTEST_SKIP() << source << " is absent";
    const fs::path work = fs::temp_directory_path() /
                          ("tessmark_not_one_tree_" + std::to_string(::getpid())) / folder;
    fs::remove_all(work);
    const std::vector<std::string> names = copy_files(source, work, extension);
    files += names.size();
    const std::string source_option = extension == ".dis" ? "dis" : "rs3";
    const int status = run_tessmark(
        work, "--quiet --source " + source_option + " --dis --dis-binary --rsd", names);
    const std::string errors = read_file(work / "stderr.out");
    std::size_t left_out = 0;
    for (const std::string& line : split(errors, '\n')) {
      const std::string tail = ": no .dis or .rsd is written";
      if (line.size() < tail.size() || line.compare(line.size() - tail.size(), tail.size(), tail))
        continue;
      const std::string file = line.substr(work.string().size() + 1);
      const std::size_t colon = file.find(": ");
      found[file.substr(0, colon)] = file.substr(colon + 2, file.size() - colon - 2 - tail.size());
      ++left_out;
    }
    EXPECT_EQ(status, left_out > 0 ? 1 : 0) << folder << "\n" << errors;
    for (const std::string& name : names) {
      const bool skipped = found.count(name) > 0;
      for (const char* suffix : {".dis", ".binary.dis", ".rsd"})
        EXPECT_EQ(fs::exists(work / (name + suffix)), !skipped) << name << suffix;
    }
    fs::remove_all(work.parent_path());
  }
  EXPECT_EQ(found, expected);
  EXPECT_EQ(files, 933u);
}

}  // namespace
