// The tree of a text rebuilt from its relation records: the same picture Tessmark drew when
// it wrote the records, and a clear refusal when the records do not nest into one tree.
#include "database/text_tree.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/relation_record.h"

namespace lorvan {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps the line ends as stored, which the byte-for-byte comparison of pictures needs.
// A file that cannot be opened gives an empty string, not an error.
std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// The records of a relation record file, numbered from 1 as an import into an empty table.
std::vector<tree_record> records_of(const fs::path& file) {
  std::vector<tree_record> records;
  const std::string content = read_file(file);
  for (const record_format::record_line& line : record_format::record_lines(content)) {
    const auto fields = record_format::split_record(line.text);
    // Fields 0, 4, 5 and 8 of a line are the relation, the order, Span1 and Span2. The Id is the
    // count of records so far plus one, so the first line gets 1.
    records.push_back({static_cast<std::int32_t>(records.size() + 1), fields[0], fields[4],
                       fields[5], fields[8]});
  }
  return records;
}

// The values are placed by position, so the parameters have to keep the order of the fields of
// tree_record.
tree_record record(std::int32_t id, std::string relation, std::string order, std::string span1,
                   std::string span2) {
  return {id, std::move(relation), std::move(order), std::move(span1), std::move(span2)};
}

TEST(SpanPieces, SplitAtSegmentNumbers) {
  struct piece_case {
    const char* span;
    std::vector<std::pair<int, std::string>> pieces;
  };
  // Only digits directly between < and > begin a piece, so <b> and <6 > stay part of the text. The
  // blanks next to a mark are dropped while those inside a piece are kept, and a mark with nothing
  // after it gives an empty piece.
  const piece_case cases[] = {
      {"<1> Because it rained, <2> we stayed", {{1, "Because it rained,"}, {2, "we stayed"}}},
      {"<3>  <4> empty text before", {{3, ""}, {4, "empty text before"}}},
      {"<5> a <b> tag and x <6 > stay text", {{5, "a <b> tag and x <6 > stay text"}}},
      {"<7>", {{7, ""}}},
      {"<8> two  spaces <9> kept", {{8, "two  spaces"}, {9, "kept"}}},
  };
  for (const piece_case& c : cases) {
    const auto pieces = span_pieces(c.span);
    // Stops the test before an empty result would be dereferenced below.
    ASSERT_TRUE(pieces) << c.span;
    std::vector<std::pair<int, std::string>> got;
    for (const span_piece& p : *pieces) got.emplace_back(p.segment_id, p.text);
    EXPECT_EQ(got, c.pieces) << c.span;
  }
  // A span that does not begin with a segment number gives no result at all, as opposed to a list
  // with empty texts.
  EXPECT_FALSE(span_pieces("no number"));
  EXPECT_FALSE(span_pieces(""));
  EXPECT_FALSE(span_pieces("<x> text"));
}

TEST(TextTree, RebuildDrawsThePictureTessmarkDrew) {
  const fs::path folder = fs::path(TEST_ROOT_DIR) / "golden" / "rs3_svg";
  // No current record is passed, so the picture is drawn without a highlight and can equal the
  // stored one.
  const text_tree rebuilt = rebuild_text_tree(records_of(folder / "small.rs3.lorvan"), {});
  ASSERT_TRUE(rebuilt.tree) << rebuilt.problem;
  EXPECT_EQ(tree_picture::draw_tree(*rebuilt.tree).svg, read_file(folder / "small.rs3.svg"));
}

TEST(TextTree, CurrentRecordIsHighlighted) {
  const fs::path folder = fs::path(TEST_ROOT_DIR) / "golden" / "rs3_all";
  const std::vector<tree_record> records = records_of(folder / "t01.rs3.lorvan");
  const text_tree rebuilt = rebuild_text_tree(records, 3);  // "joint" over segments 3-5
  ASSERT_TRUE(rebuilt.tree) << rebuilt.problem;
  // node_of_record leads from a record Id to the index of its node, and the same index picks the
  // node's name in the layout, here r3-5 for segments 3 to 5.
  ASSERT_EQ(rebuilt.tree->highlighted, rebuilt.node_of_record.at(3));
  const tree_picture::picture p = tree_picture::draw_tree(*rebuilt.tree);
  EXPECT_EQ(p.layout.node_ids[rebuilt.tree->highlighted], "r3-5");
  EXPECT_EQ(p.layout.node_ids[rebuilt.tree->root], "r1-5");
  ASSERT_TRUE(p.layout.highlighted);
  EXPECT_EQ(p.layout.labels.size(), 4u);
  // A record Id outside the text highlights nothing.
  EXPECT_EQ(rebuild_text_tree(records, 99).tree->highlighted, -1);
}

TEST(TextTree, RecordsThatFormNoTreeAreRefusedWithTheReason) {
  const std::vector<tree_record> t01 =
      records_of(fs::path(TEST_ROOT_DIR) / "golden" / "rs3_all" / "t01.rs3.lorvan");
  std::vector<tree_record> twice = t01;
  for (tree_record r : t01) {
    // New Ids leave the spans as the sole clash: record 11 is a copy of record 1 and covers 1-5 as
    // well.
    r.id += 10;
    twice.push_back(r);
  }
  std::vector<tree_record> edited = t01;
  // Record 3 now ends at segment 4, so nothing covers 3-5 any more, which is what Span2 of record
  // 1 needs.
  edited[2].span2 = "<4> and slept.";  // segment 5 dropped from a span
  // One record covers 1-2 and the other 3-4, so neither can be placed under the other and two
  // roots remain.
  std::vector<tree_record> apart = {record(1, "a", "NS", "<1> x", "<2> y"),
                                    record(2, "b", "NS", "<3> z", "<4> w")};
  // Record 2 covers 1-2, just as Span1 of record 1 does, so the nesting is in order and only the
  // wording of segment 2 differs.
  std::vector<tree_record> retold = {record(1, "a", "NS", "<1> x <2> y", "<3> z"),
                                     record(2, "b", "NS", "<1> x", "<2> other")};
  std::vector<tree_record> unnumbered = {record(1, "a", "NS", "x", "<2> y")};
  std::vector<tree_record> overlap = {record(1, "a", "NS", "<1> x <2> y", "<2> y")};
  struct refusal {
    const char* title;
    std::vector<tree_record> records;
    const char* reason;
  };
  const refusal cases[] = {
      {"imported twice", twice,
       "records 1 and 11 both relate segments 1-5 (was the text imported twice?)."},
      {"edited span", edited,
       "Span2 of record 1 (segments 3-5) is not the whole span of another record."},
      {"two roots", apart, "records 1 and 2 are not inside one another."},
      {"two texts for a segment", retold, "segment 2 reads differently in records 1 and 2."},
      {"no segment numbers", unnumbered, "Span1 of record 1 does not begin with a segment number."},
      {"a segment on both sides", overlap, "record 1 names a segment twice in its spans."},
  };
  for (const refusal& c : cases) {
    const text_tree rebuilt = rebuild_text_tree(c.records, 1);
    // A refusal leaves the tree empty and gives its reason in problem, after a fixed opening
    // sentence.
    EXPECT_FALSE(rebuilt.tree) << c.title;
    EXPECT_EQ(rebuilt.problem,
              std::string("The records of this text do not form one tree: ") + c.reason)
        << c.title;
  }
  // An empty text is reported with a message of its own, without that opening sentence.
  EXPECT_EQ(rebuild_text_tree({}, {}).problem, "This text has no records.");
}

}  // namespace
}  // namespace lorvan
