// Re-converting a text keeps what annotators wrote into its relation record file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "converter/run.h"
#include "converter/writers/writers.h"
#include "tree_builders.h"

namespace {

using namespace writers_test;
namespace fs = std::filesystem;

void write_file(const std::string& path, const std::string& content) {
  std::ofstream(path, std::ios::binary) << content;
}

// elaboration(concession(1, 2), 3): records "elaboration 1-2 3-3", "concession 1-1 2-2".
std::unique_ptr<node_tree> three_segments(const std::string& inner = "concession") {
  auto root = relation("elaboration", "sn", relation(inner, "sn", leaf(1, "a"), leaf(2, "b")),
                       leaf(3, "c"));
  tessmark::fill_labels(root.get());
  return root;
}

// An old record with the given key fields and annotation fields.
std::string old_line(const std::string& relation, const std::string& spans,
                     const std::string& annotations) {
  return relation + "#False#False#---#SN#old text#" + spans + "#/old/t.rs3.lorvan#0#" +
         annotations + "\r\n";
}

TEST(AnnotationCarryOver, MatchingRecordsTakeTheOldAnnotations) {
  temp_dir dir("carry");
  const std::string input = dir.file("t.rs3");
  const std::string old = old_line("concession", "1#1#old#2#2", "but#start#though#end#checked#") +
                          // Same key a second time: only the first old record is used.
                          old_line("concession", "1#1#old#2#2", "second#####") +
                          old_line("elaboration", "1#2#old#3#3", "######");
  write_file(input + ".lorvan", old);
  auto root = three_segments();
  tessmark::relation_record_outcome outcome =
      tessmark::write_relation_records(input, root.get(), true);
  const std::string from = input + ".lorvan";
  EXPECT_EQ(read_file(input + ".lorvan"),
            "elaboration#True#False#---#SN#<1> a <2> b#1#2#<3> c#3#3#" + from + "#0######\r\n" +
                "concession#False#False#---#SN#<1> a#1#1#<2> b#2#2#" + from +
                "#0#but#start#though#end#checked#\r\n");
  EXPECT_TRUE(outcome.annotations_carried);
  EXPECT_EQ(outcome.kept, 1u);
  ASSERT_EQ(outcome.unplaced.size(), 1u);
  EXPECT_EQ(tessmark::describe_record(outcome.unplaced[0]), "concession (segments 1-1, 2-2)");
  EXPECT_EQ(outcome.backup_path, input + ".annotations-1.bak");
  EXPECT_EQ(read_file(outcome.backup_path), old);
}

TEST(AnnotationCarryOver, RenamedRelationIsKeptInANewBackupEachTime) {
  temp_dir dir("backup");
  const std::string input = dir.file("t.rs3");
  const std::string old = old_line("concession", "1#1#old#2#2", "but####x#");
  write_file(input + ".annotations-1.bak", "an earlier backup");
  for (const char* expected : {".annotations-2.bak", ".annotations-3.bak"}) {
    write_file(input + ".lorvan", old);
    auto root = three_segments("contrast");
    tessmark::relation_record_outcome outcome =
        tessmark::write_relation_records(input, root.get(), true);
    EXPECT_EQ(outcome.kept, 0u);
    EXPECT_EQ(outcome.unplaced.size(), 1u);
    EXPECT_EQ(outcome.backup_path, input + expected);
    EXPECT_EQ(outcome.backup_path.find(".lorvan"), std::string::npos);
    EXPECT_EQ(read_file(outcome.backup_path), old);
  }
  EXPECT_EQ(read_file(input + ".annotations-1.bak"), "an earlier backup");
}

TEST(AnnotationCarryOver, WithoutAnnotationsOrWhenDiscardedNothingIsKept) {
  temp_dir dir("none");
  const std::string input = dir.file("t.rs3");
  auto root = three_segments();
  // An old file without annotations is simply replaced.
  write_file(input + ".lorvan", old_line("concession", "1#1#old#2#2", "######"));
  tessmark::relation_record_outcome outcome =
      tessmark::write_relation_records(input, root.get(), true);
  EXPECT_FALSE(outcome.annotations_carried);
  EXPECT_EQ(read_file(input + ".lorvan").find("old"), std::string::npos);
  // Discarding replaces an annotated file without a backup.
  write_file(input + ".lorvan", old_line("concession", "1#1#old#2#2", "but#####"));
  outcome = tessmark::write_relation_records(input, root.get(), false);
  EXPECT_FALSE(outcome.annotations_carried);
  EXPECT_EQ(read_file(input + ".lorvan").find("but"), std::string::npos);
  EXPECT_FALSE(fs::exists(input + ".annotations-1.bak"));
}

TEST(AnnotationCarryOver, AnOldFileThatIsNoRecordFileIsLeftAlone) {
  temp_dir dir("invalid");
  const std::string input = dir.file("t.rs3");
  const std::string notes = "my notes on this text\r\nsecond line\r\n";
  write_file(input + ".lorvan", notes);
  auto root = three_segments();
  try {
    tessmark::write_relation_records(input, root.get(), true);
    FAIL() << "no exception";
  } catch (const tessmark::run_failure& e) {
    EXPECT_EQ(std::string(e.what()).rfind(input + ".lorvan:1: not a relation record file", 0), 0u)
        << e.what();
  }
  EXPECT_EQ(read_file(input + ".lorvan"), notes);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

}  // namespace
