// Tree scores on trees built by hand, worked out on paper: both metrics, micro-averaging over
// documents, token-keyed spans, relation classes and the binarisation of satellites.
#include "converter/evaluate/tree_score.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "converter/conversion_log.h"
#include "converter/evaluate/relation_classes.h"
#include "converter/evaluate/relation_report.h"
#include "converter/evaluate/relation_tally.h"
#include "converter/evaluate/score_report.h"

namespace {

using namespace tessmark::evaluate;

// Builds trees from a compact notation: a segment is its 1-based number, a group lists its
// children; each entry says N or S and its relation.
struct builder {
  scored_tree tree;
  int segment(int number, bool satellite, const std::string& relation) {
    tree_node n;
    n.segment = number - 1;
    n.satellite = satellite;
    n.relation = relation;
    tree.nodes.push_back(n);
    return static_cast<int>(tree.nodes.size()) - 1;
  }
  int group(std::vector<int> children, bool satellite = false, const std::string& relation = "") {
    tree_node n;
    n.children = std::move(children);
    n.satellite = satellite;
    n.relation = relation;
    tree.nodes.push_back(n);
    return static_cast<int>(tree.nodes.size()) - 1;
  }
};
constexpr bool N = false, S = true;

std::vector<std::string> texts(int count) {
  std::vector<std::string> out;
  for (int k = 1; k <= count; ++k) out.push_back("word" + std::to_string(k));
  return out;
}

// Gold: root = (1-2 N span, 3-4 S elaboration); 1-2 = (1 S attribution, 2 N span);
// 3-4 = (3 N joint, 4 N joint).
scored_tree gold_four() {
  builder b;
  const int a = b.group({b.segment(1, S, "attribution"), b.segment(2, N, "span")}, N, "span");
  const int c = b.group({b.segment(3, N, "joint"), b.segment(4, N, "joint")}, S, "elaboration");
  b.tree.root = b.group({a, c});
  b.tree.segment_texts = texts(4);
  return b.tree;
}

// Predicted: root = (1-3 N span, 4 S background); 1-3 = (1-2 N span, 3 S elaboration);
// 1-2 = (1 N joint, 2 N joint).
scored_tree predicted_four() {
  builder b;
  const int a = b.group({b.segment(1, N, "joint"), b.segment(2, N, "joint")}, N, "span");
  const int c = b.group({a, b.segment(3, S, "elaboration")}, N, "span");
  b.tree.root = b.group({c, b.segment(4, S, "background")});
  b.tree.segment_texts = texts(4);
  return b.tree;
}

// (1 N span, 2 S elaboration)
scored_tree two_segments() {
  builder b;
  b.tree.root = b.group({b.segment(1, N, "span"), b.segment(2, S, "elaboration")});
  b.tree.segment_texts = texts(2);
  return b.tree;
}

void expect_counts(const metric_counts& c, std::array<long, 6> expected) {
  EXPECT_EQ((std::array<long, 6>{c.gold, c.predicted, c.span, c.nuclearity, c.relation, c.full}),
            expected);
}

TEST(TreeScore, HandWorkedPairAndMicroAverage) {
  const document_score first = score_trees(gold_four(), predicted_four(), {});
  expect_counts(first.rst_parseval, {6, 6, 5, 2, 1, 1});
  expect_counts(first.original_parseval, {3, 3, 2, 1, 0, 0});

  const document_score second = score_trees(two_segments(), two_segments(), {});
  document_score total = first;
  total.rst_parseval += second.rst_parseval;
  total.original_parseval += second.original_parseval;
  EXPECT_EQ(format_summary(2, 0, total),
            "2 documents scored, 0 left out\n"
            "RST-Parseval       S 87.50  N 50.00  R 37.50  F 37.50\n"
            "Original Parseval  S 75.00  N 50.00  R 25.00  F 25.00\n");
  EXPECT_EQ(format_per_document({{"a.rs3", first}, {"b.rs3", second}}),
            "document\tmetric\tgold\tpredicted\tS\tN\tR\tF\n"
            "a.rs3\tRST-Parseval\t6\t6\t5\t2\t1\t1\n"
            "a.rs3\tOriginal-Parseval\t3\t3\t2\t1\t0\t0\n"
            "b.rs3\tRST-Parseval\t2\t2\t2\t2\t2\t2\n"
            "b.rs3\tOriginal-Parseval\t1\t1\t1\t1\t1\t1\n"
            "all\tRST-Parseval\t8\t8\t7\t4\t3\t3\n"
            "all\tOriginal-Parseval\t4\t4\t3\t2\t1\t1\n");
}

// The same pair (and b against itself) per relation and as confusion matrices, worked out on
// paper. Relation matches: 1-2 span only; spans in both trees: 1-2 span/span, 1 attribution/joint,
// 2 span/joint, 3 joint/elaboration, 4 joint/background, then 1 span/span, 2 elaboration/
// elaboration of b.
TEST(TreeScore, HandWorkedPairPerRelationAndAsConfusionMatrices) {
  relation_tally tally = tally_relations(collect_items(gold_four(), predicted_four(), {}));
  tally += tally_relations(collect_items(two_segments(), two_segments(), {}));
  EXPECT_EQ(format_per_relation(tally),
            "relation\tgold\tpredicted\tmatched\tprecision\trecall\tF\n"
            "attribution\t1\t0\t0\tn/a\t0.00\t0.00\n"
            "background\t0\t1\t0\t0.00\tn/a\t0.00\n"
            "elaboration\t2\t2\t1\t50.00\t50.00\t50.00\n"
            "joint\t2\t2\t0\t0.00\t0.00\t0.00\n"
            "span\t3\t3\t2\t66.67\t66.67\t66.67\n"
            "all\t8\t8\t3\t37.50\t37.50\t37.50\n");
  EXPECT_EQ(format_confusion(tally),
            "gold\\predicted\tattribution\tbackground\telaboration\tjoint\tspan\n"
            "attribution\t0\t0\t0\t1\t0\n"
            "background\t0\t0\t0\t0\t0\n"
            "elaboration\t0\t0\t1\t0\t0\n"
            "joint\t0\t1\t1\t0\t0\n"
            "span\t0\t0\t0\t1\t2\n"
            "\n"
            "gold\\predicted\tN\tS\n"
            "N\t3\t2\n"
            "S\t1\t1\n");

  // Relation classes rename the labels before anything is counted.
  const relation_tally classed = tally_relations(
      collect_items(gold_four(), predicted_four(), {{"joint", "Joint"}, {"attribution", "Joint"}}));
  EXPECT_EQ(format_per_relation(classed),
            "relation\tgold\tpredicted\tmatched\tprecision\trecall\tF\n"
            "Joint\t3\t2\t1\t50.00\t33.33\t40.00\n"
            "background\t0\t1\t0\t0.00\tn/a\t0.00\n"
            "elaboration\t1\t1\t0\t0.00\t0.00\t0.00\n"
            "span\t2\t2\t1\t50.00\t50.00\t50.00\n"
            "all\t6\t6\t2\t33.33\t33.33\t33.33\n");
}

// A span found twice on one side (a segment without words, among token-keyed spans) pairs each
// item at most once, in the matrix as in the relation counts.
TEST(TreeScore, RepeatedSpansPairOnce) {
  pair_items items;
  items.gold_rst_parseval = {{0, 1, "N", "joint", 1}, {0, 1, "S", "result", 2}};
  items.predicted_rst_parseval = {{0, 1, "S", "result", 1}};
  const relation_tally tally = tally_relations(items);
  EXPECT_EQ(tally.relations.at("result").matched, 1);
  EXPECT_EQ(tally.relations.at("joint").matched, 0);
  EXPECT_EQ(tally.relation_confusion, (confusion_counts{{{"result", "result"}, 1}}));
}

TEST(TreeScore, ATreeAgainstItselfScoresFullMarks) {
  const document_score same = score_trees(gold_four(), gold_four(), {});
  EXPECT_EQ(format_summary(1, 0, same),
            "1 document scored, 0 left out\n"
            "RST-Parseval       S 100.00  N 100.00  R 100.00  F 100.00\n"
            "Original Parseval  S 100.00  N 100.00  R 100.00  F 100.00\n");
}

// Unequal item counts add precision and recall lines of the same layout.
TEST(TreeScore, PrecisionAndRecallWhenTheCountsDiffer) {
  metric_counts c;
  c.gold = 4;
  c.predicted = 2;
  c.span = c.nuclearity = 2;
  c.relation = c.full = 1;
  document_score total{c, c};
  total.original_parseval = metric_counts{};
  EXPECT_EQ(format_summary(3, 1, total),
            "3 documents scored, 1 left out\n"
            "RST-Parseval       S 66.67  N 66.67  R 33.33  F 33.33\n"
            "  precision        S 100.00  N 100.00  R 50.00  F 50.00\n"
            "  recall           S 50.00  N 50.00  R 25.00  F 25.00\n"
            "Original Parseval  S   n/a  N   n/a  R   n/a  F   n/a\n");
}

// Two segmentations of the same words: spans are compared as token ranges, so the shared
// boundaries count and the others cost what they should.
TEST(TreeScore, DifferentSegmentationsAreScoredOnTokens) {
  builder g;  // [a b] [c d] [e]
  const int left = g.group({g.segment(1, N, "span"), g.segment(2, S, "elaboration")}, N, "span");
  g.tree.root = g.group({left, g.segment(3, S, "result")});
  g.tree.segment_texts = {"a b", "c  d", "e"};
  builder p;  // [a b] [c] [d e]
  const int right = p.group({p.segment(2, N, "span"), p.segment(3, S, "elaboration")}, S, "result");
  p.tree.root = p.group({p.segment(1, N, "span"), right});
  p.tree.segment_texts = {"a b", "c", "d\te"};
  const document_score s = score_trees(g.tree, p.tree, {});
  // Gold items: a-d N span, e S result, a-b N span, c-d S elaboration. Predicted: a-b N span,
  // c-e S result, c N span, d-e S elaboration. Only a-b agrees.
  expect_counts(s.rst_parseval, {4, 4, 1, 1, 1, 1});
  // Both roots cover a-e as NS result; the inner nodes cover a-d and c-e.
  expect_counts(s.original_parseval, {2, 2, 1, 1, 1, 1});

  p.tree.segment_texts = {"a b", "c", "d f"};
  try {
    score_trees(g.tree, p.tree, {});
    ADD_FAILURE() << "scored texts whose words differ";
  } catch (const token_mismatch& mismatch) {
    EXPECT_EQ(mismatch.token(), 5u);
    EXPECT_EQ(mismatch.gold(), "e");
    EXPECT_EQ(mismatch.predicted(), "f");
  }
}

TEST(TreeScore, RelationClassesMapBothSides) {
  const relation_classes classes = {{"joint", "Joint"},
                                    {"attribution", "Joint"},
                                    {"elaboration", "Elaboration"},
                                    {"background", "Elaboration"}};
  const document_score s = score_trees(gold_four(), predicted_four(), classes);
  // Segment 1 (attribution / joint) now agrees on its relation, but not on its nuclearity.
  expect_counts(s.rst_parseval, {6, 6, 5, 2, 2, 1});
  // The root: elaboration / background, both Elaboration; 1-2: attribution / joint, both Joint.
  expect_counts(s.original_parseval, {3, 3, 2, 1, 2, 1});

  const std::string path = ::testing::TempDir() + "classes.tsv";
  std::ofstream(path) << "joint\tJoint\r\n\nattribution\tJoint\nelaboration  Elaboration\n";
  try {
    read_relation_classes(path);
    ADD_FAILURE() << "a line without a tab was taken";
  } catch (const tessmark::run_failure& failure) {
    EXPECT_EQ(std::string(failure.what()),
              path + ":4: expected a relation name, a tab and its class");
  }
  std::ofstream(path) << "joint\tJoint\r\n\nattribution\tJoint\n";
  EXPECT_EQ(read_relation_classes(path),
            (relation_classes{{"joint", "Joint"}, {"attribution", "Joint"}}));
  std::remove(path.c_str());
}

// One nucleus with satellites on both sides: S1 S2 N S3 becomes ((S1 (S2 N)) S3).
TEST(TreeScore, SatellitesAttachFromTheNucleusOutwardLeftSideFirst) {
  builder b;
  b.tree.root = b.group(
      {b.segment(1, S, "a"), b.segment(2, S, "b"), b.segment(3, N, "span"), b.segment(4, S, "c")});
  b.tree.segment_texts = texts(4);
  binarise_satellites(b.tree);
  const auto& nodes = b.tree.nodes;
  const tree_node& root = nodes[b.tree.root];
  ASSERT_EQ(root.children.size(), 2u);
  EXPECT_EQ(nodes[root.children[1]].segment, 3);
  const tree_node& outer = nodes[root.children[0]];
  EXPECT_EQ(outer.relation, "span");
  EXPECT_FALSE(outer.satellite);
  ASSERT_EQ(outer.children.size(), 2u);
  EXPECT_EQ(nodes[outer.children[0]].segment, 0);
  const tree_node& inner = nodes[outer.children[1]];
  ASSERT_EQ(inner.children.size(), 2u);
  EXPECT_EQ(nodes[inner.children[0]].segment, 1);
  EXPECT_EQ(nodes[inner.children[1]].segment, 2);

  builder two_nuclei;
  two_nuclei.tree.root =
      two_nuclei.group({two_nuclei.segment(1, N, "span"), two_nuclei.segment(2, N, "span"),
                        two_nuclei.segment(3, S, "x")});
  EXPECT_THROW(binarise_satellites(two_nuclei.tree), unscorable_tree);
}

}  // namespace
