/*
 * Checks the rule file statistics.pl that write_tree_statistics makes from a shape_tally. The
 * tally is filled by tally_tree_shapes from trees built in memory, or by hand; statistics_of then
 * writes it to a scratch folder and returns the bytes for an exact comparison, CRLF line ends
 * included. A rule carries the share of one shape among the shapes under the same parent relation,
 * and a catch-all rule closes the file.
 */
#include <gtest/gtest.h>

#include "converter/writers/writers.h"
#include "tree_builders.h"

namespace {

using namespace writers_test;

std::string statistics_of(const tessmark::shape_tally& tally) {
  temp_dir dir("stats");
  tessmark::write_tree_statistics(tally, dir.path());
  return read_file(dir.path() / "statistics.pl");
}

TEST(TreeStatistics, ProbabilitiesPerParentInOrderOfFirstSighting) {
  tessmark::shape_tally tally;
  // Three casings of one relation count as one parent, so sn gets 2/3 and ns 1/3, with sn leading
  // because it was seen first.
  auto a = relation("cause", "sn", leaf(1, "a"), leaf(2, "b"));
  auto b = relation("Cause", "ns", leaf(1, "a"), leaf(2, "b"));
  auto c = relation("CAUSE", "sn", leaf(1, "a"), leaf(2, "b"));
  for (auto* root : {a.get(), b.get(), c.get()}) tessmark::tally_tree_shapes(tally, root);
  EXPECT_EQ(statistics_of(tally),
            "p(cause,leaf,s,leaf,n,0.666666666666667) :- !.\r\n"
            "p(cause,leaf,n,leaf,s,0.333333333333333) :- !.\r\n"
            "p(_,_,_,_,_,0.000001) :- !.\r\n");
}

TEST(TreeStatistics, InternalChildrenByRelationAndRootStatusUnused) {
  tessmark::shape_tally tally;
  // The inner list stands in the outer shape under its relation name and is also a parent itself.
  // Either parent has a single shape, hence a share of 1.
  auto root = relation("Elaboration", "ns", leaf(1, "a"),
                       relation("List", "nn", leaf(2, "b"), leaf(3, "c")));
  tessmark::tally_tree_shapes(tally, root.get());
  // Neither a null root nor a lone leaf holds a relation, so these calls must add no rule.
  tessmark::tally_tree_shapes(tally, nullptr);
  auto single = leaf(1, "a");
  tessmark::tally_tree_shapes(tally, single.get());
  EXPECT_EQ(statistics_of(tally),
            "p(elaboration,leaf,n,list,s,1) :- !.\r\n"
            "p(list,leaf,n,leaf,n,1) :- !.\r\n"
            "p(_,_,_,_,_,0.000001) :- !.\r\n");
}

TEST(TreeStatistics, SmallShareUsesTheExponentForm) {
  tessmark::shape_tally tally;
  // Cause has 1 + 19999 = 20000 entries: 1/20000 is 5E-5 and 19999/20000 is 0.99995. The 3 of list
  // stay out of that sum.
  tally.entries = {{"leaf,n,leaf,s", "cause", 1},
                   {"leaf,s,leaf,n", "cause", 19999},
                   {"leaf,n,leaf,n", "list", 3}};
  EXPECT_EQ(statistics_of(tally),
            "p(cause,leaf,n,leaf,s,5E-5) :- !.\r\n"
            "p(cause,leaf,s,leaf,n,0.99995) :- !.\r\n"
            "p(list,leaf,n,leaf,n,1) :- !.\r\n"
            "p(_,_,_,_,_,0.000001) :- !.\r\n");
}

TEST(TreeStatistics, EmptyTallyWritesOnlyTheCatchAll) {
  EXPECT_EQ(statistics_of({}), "p(_,_,_,_,_,0.000001) :- !.\r\n");
}

TEST(TreeStatistics, UnwritableFolderNamesTheFile) {
  temp_dir dir("fail");
  try {
    tessmark::write_tree_statistics({}, dir.path() / "missing");
    FAIL() << "no exception";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("missing/statistics.pl"), std::string::npos);
  }
}

}  // namespace
