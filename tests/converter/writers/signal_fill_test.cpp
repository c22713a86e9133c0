// Markers from signals beside annotations carried over from an earlier file: the carried ones
// come first, signals fill only the sides left empty, and a carried marker is not placed again
// on a second record.
#include <gtest/gtest.h>

#include "converter/writers/signal_markers.h"
#include "tree_builders.h"

namespace {

using namespace writers_test;
namespace field = record_format::field;

// concession(1, concession(2, 3)): records R0 "concession 1-1 / 2-3" and R1 "concession 2-2 /
// 3-3". Segment 2 ("we went") holds token 4, "we".
struct two_concessions {
  std::unique_ptr<node_tree> root =
      relation("concession", "sn", leaf(1, "Although it rained"),
               relation("concession", "ns", leaf(2, "we went"), leaf(3, "out")));
  std::vector<tessmark::record_fields> records = tessmark::relation_records("t.rs4", root.get());
  tessmark::relation_spans spans = tessmark::relation_record_spans(root.get());
  tessmark::rs3_signal_set set;

  two_concessions() {
    set.token_words = {"Although", "it", "rained", "we", "went", "out"};
    set.token_segment = {1, 1, 1, 2, 2, 3};
    set.first_token = {0, 1, 4, 6};
    set.token_count = {0, 3, 2, 1};
    // Segment 2's signal: both records can take it; R1, the smaller, does.
    set.signals.push_back({1, "2", "dm", "concession", {2}, {4}, "4"});
  }
  void fill() {
    tessmark::fill_signal_markers(tessmark::place_signals(set, records, spans), set, records,
                                  spans);
  }
  // Marker1, Position1, Marker2, Position2 and Comments of a record, joined by '#'.
  std::string annotations(std::size_t r) const {
    std::string text;
    for (std::size_t f = field::marker1; f <= field::comments; ++f) text += records[r][f] + "#";
    return text;
  }
};

TEST(SignalFill, SignalsFillOnlyTheSidesThatCarriedNothing) {
  struct fill_case {
    const char* name;
    std::size_t record;  // that carried something before the signals
    std::size_t field;
    std::string value;
    std::string r0, r1;  // the annotations afterwards
  };
  const fill_case cases[] = {
      {"NothingCarried", 0, field::comments, "", "#####", "we#Beginning####"},
      {"OnlyACommentCarried", 1, field::comments, "checked", "#####", "we#Beginning###checked#"},
      {"ThatSideCarried", 1, field::position1, "Middle", "#####", "#Middle####"},
      {"OtherSideCarried", 1, field::marker2, "out", "#####", "we#Beginning#out###"},
      // The tree changed: the marker was carried to R0, so the signal does not mark R1 too.
      {"MarkerCarriedToAnotherRecord", 0, field::marker2, "we", "##we###", "#####"},
  };
  for (const fill_case& c : cases) {
    SCOPED_TRACE(c.name);
    two_concessions text;
    text.records[c.record][c.field] = c.value;
    text.fill();
    EXPECT_EQ(text.annotations(0), c.r0);
    EXPECT_EQ(text.annotations(1), c.r1);
  }
}

}  // namespace
