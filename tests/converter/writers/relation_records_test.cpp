/*
 * Feeds small trees to the relation-record writer and compares the resulting .lorvan file with the
 * expected text, mostly byte for byte. A named relation gives one line, written before the lines
 * of the relations below it, and leaves give none. A line has eighteen fields, each closed by '#',
 * and ends in CRLF. The tests go through records_for, which writes and reads back in one step, so
 * calling it twice on one input also exercises replacement of the earlier file. Some tests set
 * first and last of the root by hand to steer the Extended field without building another tree.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

#include "converter/writers/writers.h"
#include "tree_builders.h"

namespace {

using namespace writers_test;

// Writes the record file of `root` and returns it.
std::string records_for(const std::string& input, node_tree* root) {
  tessmark::write_relation_records(input, root, false);
  return read_file(input + ".lorvan");
}

// Records come from relations, so a lone leaf has nothing to write, yet the file is still created.
TEST(RelationRecords, NoTreeOrSingleSegmentGivesAnEmptyFile) {
  temp_dir dir("empty");
  const std::string input = dir.file("t.rs3");
  EXPECT_EQ(records_for(input, nullptr), "");
  EXPECT_TRUE(std::filesystem::exists(input + ".lorvan"));
  auto single = leaf(1, "only");
  EXPECT_EQ(records_for(input, single.get()), "");
}

TEST(RelationRecords, OneRelationByteForByte) {
  temp_dir dir("one");
  const std::string input = dir.file("t.rs3");
  auto root = relation("cause", "sn", leaf(1, "It rained."), leaf(2, "We stayed."));
  // The six '#' after the 0 close the distance and the five empty fields for markers, positions
  // and comments.
  EXPECT_EQ(records_for(input, root.get()),
            "cause#False#False#False#SN#<1> It rained.#1#1#<2> We stayed.#2#2#" + input +
                ".lorvan#0######\r\n");
}

TEST(RelationRecords, PreOrderWithExtendedByRecordedSpan) {
  temp_dir dir("nested");
  const std::string input = dir.file("t.rs3");
  // Satellite (a relation over 1 and 2) before nucleus 3.
  auto root = relation("elaboration", "sn",
                       relation("concession", "sn", leaf(1, "a"), leaf(2, "b")), leaf(3, "c"));
  const std::string from = input + ".lorvan";
  EXPECT_EQ(records_for(input, root.get()),
            "elaboration#True#False#---#SN#<1> a <2> b#1#2#<3> c#3#3#" + from + "#0######\r\n" +
                "concession#False#False#---#SN#<1> a#1#1#<2> b#2#2#" + from + "#0######\r\n");

  // Ordering may leave the recorded span narrower than the leaves: Extended follows it.
  root->first = 2;
  // Span 2 to 3 covers just two neighbouring segments, so Extended turns False although three
  // leaves still hang below the root.
  EXPECT_EQ(records_for(input, root.get()).substr(0, 18), "elaboration#False#");
}

TEST(RelationRecords, ExtendedEmbeddedVolitionalTable) {
  struct row {
    const char* relation;
    int first, last;
    const char* fields;  // Relation through Volitional
  };
  // The rows pin three rules. Extended is True once the span exceeds two segments, as 1 to 3 does.
  // Embedded needs the lower-case ending -e, so list-E stays False. Volitional is "---" unless the
  // name holds lower-case cause or result; it is then True if volitional occurs too, which also
  // makes non-volitional-result True.
  const row rows[] = {
      {"cause", 1, 2, "cause#False#False#False#"},
      {"cause", 1, 3, "cause#True#False#False#"},
      {"volitional-cause", 1, 2, "volitional-cause#False#False#True#"},
      {"non-volitional-result", 1, 2, "non-volitional-result#False#False#True#"},
      {"result", 1, 2, "result#False#False#False#"},
      {"Cause-vol", 1, 2, "Cause-vol#False#False#---#"},
      {"RESULT", 1, 2, "RESULT#False#False#---#"},
      {"elaboration-e", 1, 2, "elaboration-e#False#True#---#"},
      {"result-e", 1, 2, "result-e#False#True#False#"},
      {"list-E", 1, 2, "list-E#False#False#---#"},
      {"involvement", 1, 2, "involvement#False#False#---#"},
  };
  temp_dir dir("table");
  const std::string input = dir.file("t.rs3");
  for (const row& r : rows) {
    auto root = relation(r.relation, "ns", leaf(1, "x"), leaf(2, "y"));
    root->first = r.first;
    root->last = r.last;
    const std::string file = records_for(input, root.get());
    // Just the leading fields are compared, since the rest of the line is the same for these rows
    // but for the order, checked next.
    EXPECT_EQ(file.substr(0, std::string(r.fields).size()), r.fields) << r.relation;
    EXPECT_NE(file.find("#NS#"), std::string::npos) << r.relation;
  }
}

TEST(RelationRecords, DistanceAndOrderOfMultinuclearPair) {
  temp_dir dir("distance");
  const std::string input = dir.file("t.rs3");
  auto root = relation("joint", "nn", leaf(2, "x"), leaf(7, "y"));
  // The distance counts the ids between the two spans: 7 - 2 - 1 = 4, while neighbours such as 1
  // and 2 give 0.
  EXPECT_EQ(records_for(input, root.get()),
            "joint#True#False#---#NN#<2> x#2#2#<7> y#7#7#" + input + ".lorvan#4######\r\n");
}

TEST(RelationRecords, SpanTextsAreFlattenedInTheFileButNotInTheTree) {
  temp_dir dir("flatten");
  const std::string input = dir.file("t.rs3");
  auto root = relation("list", "nn", leaf(1, "a#1\r\nb"), leaf(2, "c\nd\re"));
  const std::string file = records_for(input, root.get());
  // '#' becomes '_' and CR and LF each become one blank, so the CRLF after a_1 leaves two blanks.
  EXPECT_EQ(file, "list#False#False#---#NN#<1> a_1  b#1#1#<2> c d e#2#2#" + input +
                      ".lorvan#0######\r\n");
  EXPECT_EQ(root->left->label, "<1> a#1\r\nb");
  EXPECT_EQ(root->right->label, "<2> c\nd\re");
}

TEST(RelationRecords, RelationNameAndPathAreFlattenedToKeepEighteenFields) {
  temp_dir dir("bad#dir\nx");
  const std::string input = dir.file("t#1.rs3");
  auto root = relation("cause#x\r\n", "sn", leaf(1, "a"), leaf(2, "b"));
  const std::string file = records_for(input, root.get());
  // Each field is closed by one '#', so a raw one from the name, the folder or the file name would
  // push the count above 18.
  EXPECT_EQ(std::count(file.begin(), file.end(), '#'), 18);
  EXPECT_EQ(file.substr(0, 11), "cause_x  #F");
  std::string from = input + ".lorvan";
  std::replace(from.begin(), from.end(), '#', '_');
  std::replace(from.begin(), from.end(), '\n', ' ');
  EXPECT_NE(file.find("#2#2#" + from + "#0######\r\n"), std::string::npos) << file;
}

TEST(RelationRecords, EmptyRelationNameStopsTheWalkBelow) {
  temp_dir dir("emptyname");
  const std::string input = dir.file("t.rs3");
  // The relation below has a valid name, yet it gives no record either: an empty name ends the
  // walk for the whole subtree.
  auto root = relation("", "sn", relation("cause", "sn", leaf(1, "a"), leaf(2, "b")), leaf(3, "c"));
  EXPECT_EQ(records_for(input, root.get()), "");
}

TEST(RelationRecords, CreatingTheFileEmptiesAnOldOne) {
  temp_dir dir("rerun");
  const std::string input = dir.file("t.rs3");
  auto root = relation("cause", "sn", leaf(1, "a"), leaf(2, "b"));
  const std::string first = records_for(input, root.get());
  // Appending instead of replacing would give the same record twice here.
  EXPECT_EQ(records_for(input, root.get()), first);
}

TEST(RelationRecords, FailuresNameTheFile) {
  temp_dir dir("fail");
  const std::string missing_dir = dir.file("no/such/t.rs3");
  try {
    // The tree is null on purpose: the file must be created even with no records, so the absent
    // folder still makes the call throw.
    tessmark::write_relation_records(missing_dir, nullptr, false);
    FAIL() << "no exception";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find(missing_dir + ".lorvan"), std::string::npos) << e.what();
  }
}

}  // namespace
