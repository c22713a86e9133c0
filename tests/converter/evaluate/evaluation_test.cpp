// --evaluate over annotation files: the hand-worked pair read from RS3, token-keyed spans
// across segmentations, the pairs that are left out and why, and the command line around it.
#include "converter/evaluate/evaluation.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "../writers/file_text.h"
#include "converter/evaluate/relation_report.h"
#include "converter/evaluate/score_files.h"

namespace {

using namespace tessmark::evaluate;
namespace fs = std::filesystem;

const std::string fixture = std::string(TEST_SOURCE_DIR) + "/fixture/";

tessmark::conversion_options rs3() {
  tessmark::conversion_options options;
  options.source = "rs3";
  return options;
}

std::vector<long> counts(const metric_counts& c) {
  return {c.gold, c.predicted, c.span, c.nuclearity, c.relation, c.full};
}

// Gold a: (1-2 N span, 3-4 S elaboration), 1-2 = (1 S attribution, 2 N span), 3-4 joint.
// Predicted a: (1-3 N span, 4 S background), 1-3 = (1-2 N span, 3 S elaboration), 1-2 joint.
// b against itself: (1 N span, 2 S elaboration).
TEST(Evaluation, HandWorkedPairReadFromFiles) {
  const evaluation result =
      evaluate_files({fixture + "a.rs3", fixture + "b.rs3"}, fixture + "pred", rs3(), {});
  EXPECT_TRUE(result.left_out.empty());
  ASSERT_EQ(result.scored.size(), 2u);
  EXPECT_EQ(result.scored[0].document, "a.rs3");
  EXPECT_EQ(counts(result.scored[0].score.rst_parseval), (std::vector<long>{6, 6, 5, 2, 1, 1}));
  EXPECT_EQ(counts(result.scored[0].score.original_parseval),
            (std::vector<long>{3, 3, 2, 1, 0, 0}));
  EXPECT_EQ(format_summary(result.scored.size(), 0, result.total),
            "2 documents scored, 0 left out\n"
            "RST-Parseval       S 87.50  N 50.00  R 37.50  F 37.50\n"
            "Original Parseval  S 75.00  N 50.00  R 25.00  F 25.00\n");
}

// c is cut [Rain fell all][night .] in the gold file and [Rain fell][all night .] in the
// prediction: the two segments differ, the whole text agrees.
TEST(Evaluation, OtherSegmentationsOfTheSameWordsAreScoredOnTokens) {
  const evaluation result = evaluate_files({fixture + "c.rs3"}, fixture + "pred", rs3(), {});
  ASSERT_EQ(result.scored.size(), 1u);
  EXPECT_EQ(counts(result.scored[0].score.rst_parseval), (std::vector<long>{2, 2, 0, 0, 0, 0}));
  EXPECT_EQ(counts(result.scored[0].score.original_parseval),
            (std::vector<long>{1, 1, 1, 1, 1, 1}));
}

TEST(Evaluation, PairsThatCannotBeScoredAreLeftOutWithTheirReason) {
  const evaluation result =
      evaluate_files({fixture + "d.rs3", fixture + "e.rs3", fixture + "f.rs3", fixture + "b.rs3"},
                     fixture + "pred", rs3(), {});
  ASSERT_EQ(result.scored.size(), 1u);
  EXPECT_EQ(result.scored[0].document, "b.rs3");
  EXPECT_EQ(
      result.left_out,
      (std::vector<std::string>{
          fixture + "d.rs3: the texts differ at token 4: \"day\" in the gold file, \"night\" in " +
              fixture + "pred/d.rs3",
          fixture + "e.rs3: no prediction (" + fixture + "pred/e.rs3 does not exist)",
          fixture + "f.rs3: several roots (segments 1 and 3); it is not one tree"}));
}

// A Potsdam commentary leaves its title (segment 1) out of the tree, where parsers attach it.
// Both texts align on all their segments; the nodes a tree has beyond the other's are items
// without a partner, on whichever side they are.
TEST(Evaluation, ASegmentOutsideOneTreeIsScoredAsItsSideHasIt) {
  // g: gold (2 N span, 3 S elaboration) beside the title; prediction
  // (1 S preparation, (2 N span, 3 S elaboration)). h: the same the other way round.
  const evaluation result =
      evaluate_files({fixture + "g.rs3", fixture + "h.rs3"}, fixture + "pred", rs3(), {});
  EXPECT_TRUE(result.left_out.empty()) << result.left_out.front();
  ASSERT_EQ(result.scored.size(), 2u);
  EXPECT_EQ(counts(result.scored[0].score.rst_parseval), (std::vector<long>{2, 4, 2, 2, 2, 2}));
  EXPECT_EQ(counts(result.scored[0].score.original_parseval),
            (std::vector<long>{1, 2, 1, 1, 1, 1}));
  EXPECT_EQ(counts(result.scored[1].score.rst_parseval), (std::vector<long>{4, 2, 2, 2, 2, 2}));
  EXPECT_EQ(counts(result.scored[1].score.original_parseval),
            (std::vector<long>{2, 1, 1, 1, 1, 1}));
}

// Scoring on several threads changes nothing: every table, the page and the pairs left out
// come out as on one thread, in the order the files were given.
TEST(Evaluation, EveryCoreGivesWhatOneThreadGives) {
  std::vector<std::string> files;
  for (const char* name : {"a", "d", "b", "c", "e", "f", "g", "h", "a"})
    files.push_back(fixture + name + ".rs3");
  auto everything = [&](unsigned jobs) {
    tessmark::conversion_options options = rs3();
    options.jobs = jobs;
    const evaluation result = evaluate_files(files, fixture + "pred", options, {}, true);
    std::string out = format_summary(result.scored.size(), result.left_out.size(), result.total);
    for (const score_file_row& row : score_file_rows()) out += row.format(result);
    for (const std::string& line : result.left_out) out += line + "\n";
    return out;
  };
  const std::string one = everything(1);
  EXPECT_NE(one.find("6 documents scored, 3 left out"), std::string::npos);
  for (unsigned jobs : {2u, 4u, 16u}) EXPECT_EQ(everything(jobs), one) << jobs << " threads";
}

class EvaluateCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    work_ = fs::temp_directory_path() / ("tessmark_evaluate_" + std::to_string(::getpid()));
    fs::remove_all(work_);
    fs::create_directories(work_);
    fs::copy(fixture, work_, fs::copy_options::recursive);
  }
  void TearDown() override { fs::remove_all(work_); }
  fs::path work_;
};

TEST_F(EvaluateCommand, WritesTheTableAndExitsOneWhenAPairIsLeftOut) {
  using outputs_test::read_file;
  using outputs_test::run_tessmark;
  EXPECT_EQ(
      run_tessmark(
          work_, "--source rs3 --evaluate pred --per-document t.tsv --relation-classes classes.tsv",
          {"a.rs3", "b.rs3"}),
      0);
  EXPECT_EQ(read_file(work_ / "t.tsv"),
            "document\tmetric\tgold\tpredicted\tS\tN\tR\tF\n"
            "a.rs3\tRST-Parseval\t6\t6\t5\t2\t2\t1\n"
            "a.rs3\tOriginal-Parseval\t3\t3\t2\t1\t2\t1\n"
            "b.rs3\tRST-Parseval\t2\t2\t2\t2\t2\t2\n"
            "b.rs3\tOriginal-Parseval\t1\t1\t1\t1\t1\t1\n"
            "all\tRST-Parseval\t8\t8\t7\t4\t4\t3\n"
            "all\tOriginal-Parseval\t4\t4\t3\t2\t3\t2\n");

  EXPECT_EQ(
      run_tessmark(work_, "--source rs3 --evaluate pred --per-document u.tsv", {"b.rs3", "e.rs3"}),
      1);
  // Files are named as they were given.
  EXPECT_EQ(read_file(work_ / "stderr.out"), "e.rs3: no prediction (pred/e.rs3 does not exist)\n");
  EXPECT_NE(read_file(work_ / "u.tsv").find("\nb.rs3\t"), std::string::npos);

  outputs_test::run_tessmark(work_, "--source rs3 --evaluate pred --relation-classes a.rs3",
                             {"b.rs3"});
  EXPECT_EQ(read_file(work_ / "stderr.out").rfind("tessmark: a.rs3:1: expected a relation name", 0),
            0u)
      << read_file(work_ / "stderr.out");
  for (const char* usage :
       {"--source rs3 --evaluate pred --xml", "--source rs3 --evaluate nowhere",
        "--source rs3 --per-document t.tsv", "--source rs3 --evaluate pred --check",
        "--source rs3 --per-relation r.tsv", "--source rs3 --confusion c.tsv",
        "--source rs3 --html p.html", "--source rs3 --evaluate pred --html"})
    EXPECT_EQ(run_tessmark(work_, usage, {"b.rs3"}), 2) << usage;
}

// Every file of a run, written on two threads as on one; the tables are those of the library.
TEST_F(EvaluateCommand, WritesEveryFileAlikeOnAnyNumberOfThreads) {
  using outputs_test::read_file;
  using outputs_test::run_tessmark;
  const std::vector<std::string> names = {"a.rs3", "e.rs3", "b.rs3", "g.rs3"};
  const char* outputs[] = {"d.tsv", "r.tsv", "c.tsv", "p.html"};
  std::vector<std::string> first;
  for (const char* jobs : {"-j 1", "-j 2"}) {
    EXPECT_EQ(
        run_tessmark(work_,
                     std::string(jobs) + " --source rs3 --evaluate pred --per-document d.tsv "
                                         "--per-relation r.tsv --confusion c.tsv --html p.html",
                     names),
        1);
    std::vector<std::string> files;
    for (const char* name : outputs) files.push_back(read_file(work_ / name));
    files.push_back(read_file(work_ / "stderr.out"));
    if (first.empty()) {
      first = files;
    } else {
      EXPECT_EQ(files, first);
    }
  }
  const evaluation result = evaluate_files(
      {fixture + "a.rs3", fixture + "b.rs3", fixture + "g.rs3"}, fixture + "pred", rs3(), {});
  EXPECT_EQ(first[1], format_per_relation(result.relations));
  EXPECT_EQ(first[2], format_confusion(result.relations));
  EXPECT_EQ(first[3].rfind("<!DOCTYPE html>\n", 0), 0u);
  EXPECT_EQ(first[4], "e.rs3: no prediction (pred/e.rs3 does not exist)\n");
}

}  // namespace
