// The score page: documents worst first, section ids a fragment can name, texts escaped as the
// pictures escape them, and the marks on the trees of the hand-worked pair.
#include "converter/evaluate/score_page.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "converter/evaluate/evaluation.h"

namespace {

using namespace tessmark::evaluate;

const std::string fixture = std::string(TEST_SOURCE_DIR) + "/fixture/";

document_row row(const std::string& name, long gold, long predicted, long full) {
  document_row r{name, {}};
  r.score.rst_parseval.gold = gold;
  r.score.rst_parseval.predicted = predicted;
  r.score.rst_parseval.full = full;
  return r;
}

std::size_t occurrences(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

TEST(ScorePage, DocumentsWorstFirstTiesByNameThoseWithoutItemsLast) {
  // F: 50, 100, 100 (a tie, by name), none, 25; then 50, 0, 100, 0 (a tie, by name).
  const std::vector<document_row> rows = {row("m.rs3", 2, 2, 1), row("k.rs3", 1, 1, 1),
                                          row("b.rs3", 1, 1, 1), row("a.rs3", 0, 0, 0),
                                          row("z.rs3", 4, 4, 1)};
  const std::vector<document_row> tied = {row("m.rs3", 2, 2, 1), row("c.rs3", 1, 1, 0),
                                          row("d.rs3", 1, 1, 1), row("e.rs3", 3, 3, 0)};
  EXPECT_EQ(worst_first(rows), (std::vector<std::size_t>{4, 0, 2, 1, 3}));
  EXPECT_EQ(worst_first(tied), (std::vector<std::size_t>{1, 3, 0, 2}));
}

TEST(ScorePage, SectionIdsAreUniqueAndNeedNoEscaping) {
  const std::vector<document_row> rows = {row("a b#<c>.rs3", 0, 0, 0), row("a_b__c_.rs3", 0, 0, 0),
                                          row("trees", 0, 0, 0), row("ü.rs3", 0, 0, 0)};
  EXPECT_EQ(section_ids(rows),
            (std::vector<std::string>{"a_b__c_.rs3", "a_b__c_.rs3-2", "trees-2", "__.rs3"}));
}

// a: gold root NS elaboration, 1-2 SN attribution, 3-4 NN joint; prediction root NS
// background, 1-3 NS elaboration, 1-2 NN joint. Both roots and both 1-2 differ; 3-4 and 1-3
// have no partner; the segments all pair.
TEST(ScorePage, TheTreesOfAPairMarkWhatDiffers) {
  tessmark::conversion_options options;
  options.source = "rs3";
  const evaluation result =
      evaluate_files({fixture + "a.rs3", fixture + "f.rs3", fixture + "b.rs3"}, fixture + "pred",
                     options, {{"background", "back<&>ground"}}, true);
  ASSERT_EQ(result.drawn.size(), 2u);
  auto labels = [](const tree_picture::picture& picture) {
    std::vector<std::string> out;
    for (const auto& [name, area] : picture.layout.labels) out.push_back(name);
    std::sort(out.begin(), out.end());
    return out;
  };
  const pair_pictures& a = result.drawn[0].pictures;
  EXPECT_EQ(labels(a.gold), (std::vector<std::string>{"attribution / joint (SN / NN)",
                                                      "elaboration / back<&>ground", "joint"}));
  EXPECT_EQ(labels(a.predicted),
            (std::vector<std::string>{"back<&>ground / elaboration", "elaboration",
                                      "joint / attribution (NN / SN)"}));
  const std::string unmatched =
      std::string("fill=\"") + tree_picture::style_of(tree_picture::node_mark::unmatched).fill;
  const std::string differs =
      std::string("fill=\"") + tree_picture::style_of(tree_picture::node_mark::differs).fill;
  for (const tree_picture::picture* side : {&a.gold, &a.predicted}) {
    EXPECT_EQ(occurrences(side->svg, unmatched), 1u);
    EXPECT_EQ(occurrences(side->svg, differs), 2u);
  }
  // The same marks as a list, by span, wider first: segments and labels on either side.
  std::vector<std::vector<std::string>> listed;
  for (const pair_difference& d : a.differences)
    listed.push_back({d.gold_segments, d.gold_label, d.predicted_segments, d.predicted_label});
  EXPECT_EQ(listed, (std::vector<std::vector<std::string>>{
                        {"1-4", "elaboration NS", "1-4", "back<&>ground NS"},
                        {"", "", "1-3", "elaboration NS"},
                        {"1-2", "attribution SN", "1-2", "joint NN"},
                        {"3-4", "joint NN", "", ""}}));
  const pair_pictures& b = result.drawn[1].pictures;
  EXPECT_TRUE(b.differences.empty());
  EXPECT_EQ(b.gold.svg, b.predicted.svg);
  EXPECT_EQ(occurrences(b.gold.svg, "<rect"), 1u);  // the background alone

  const std::string page = format_score_page(result);
  // The worse document first, each in a closed section of its own.
  EXPECT_LT(page.find("<details id=\"a.rs3\">"), page.find("<details id=\"b.rs3\">"));
  EXPECT_EQ(occurrences(page, "<details"), 2u);
  EXPECT_EQ(occurrences(page, "<details open"), 0u);
  EXPECT_NE(page.find("<td>back&lt;&amp;&gt;ground</td>"), std::string::npos);
  EXPECT_NE(page.find("<td>1-4</td><td>elaboration NS</td><td>1-4</td><td>back&lt;&amp;&gt;ground "
                      "NS</td>"),
            std::string::npos);
  EXPECT_NE(page.find("<li>" + fixture +
                      "f.rs3: several roots (segments 1 and 3); it is not "
                      "one tree</li>"),
            std::string::npos);
  // Nothing runs, nothing is fetched: each picture is one image of its own, whose data ends
  // its attribute nowhere but at its end.
  EXPECT_EQ(occurrences(page, "<script"), 0u);
  EXPECT_EQ(occurrences(page, "<link"), 0u);
  EXPECT_EQ(occurrences(page, "src=\""), 4u);
  EXPECT_EQ(occurrences(page, "src=\"data:image/svg+xml;charset=utf-8,<?xml"), 4u);
  EXPECT_EQ(occurrences(page, "xmlns=%22http://www.w3.org/2000/svg%22"), 4u);
}

}  // namespace
