// Re-converting a text keeps what annotators wrote into its relation record file, and names
// what it cannot keep.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>

#include "common/atomic_file.h"
#include "converter/run.h"
#include "converter/writers/record_file_target.h"
#include "converter/writers/writers.h"
#include "tree_builders.h"

namespace {

using namespace writers_test;
namespace fs = std::filesystem;
using tessmark::unplaced_record;

void write_file(const std::string& path, const std::string& content) {
  std::ofstream(path, std::ios::binary) << content;
}

// elaboration(concession(1, 2), 3): records "elaboration 1-2 3-3", "concession 1-1 2-2".
std::unique_ptr<node_tree> three_segments(const std::string& inner = "concession") {
  auto root = relation("elaboration", "sn", relation(inner, "sn", leaf(1, "a"), leaf(2, "b")),
                       leaf(3, "c"));
  return root;
}

// An old record with the given key fields ("L1#H1#Span2#L2#H2") and annotation fields (five,
// each followed by '#'); the relation fields as the conversion writes them, but Volitional.
std::string old_line(const std::string& relation, const std::string& spans,
                     const std::string& annotations, const std::string& volitional = "---") {
  const auto fields = record_format::split_record("######" + spans + "#");
  const bool extended =
      std::stoi(fields[record_format::field::h2]) - std::stoi(fields[record_format::field::l1]) >=
      2;
  return relation + (extended ? "#True" : "#False") + "#False#" + volitional + "#SN#old text#" +
         spans + "#/old/t.rs3.lorvan#0#" + annotations + "\r\n";
}

// What a run shows of one record file's report.
struct report_ui : tessmark::run_ui {
  void show_message(const std::string&) override {}
  void set_caption(const std::string&) override {}
  void set_busy(bool) override {}
  void log_cleared() override {}
  void log_added(const std::string& line) override { lines.push_back(line); }
  void show_summary(const std::string& line) override { summaries.push_back(line); }
  void show_file_error(const std::string& line) override { file_errors.push_back(line); }
  std::vector<std::string> lines, summaries, file_errors;
};

class CarryOver : public ::testing::Test {
 protected:
  void TearDown() override { atomic_file::restore_calls(); }

  // Converts `root` over the old file `old` (none when empty) and reports it as a run does.
  tessmark::relation_record_outcome convert(const std::string& old, const node_tree* root,
                                            bool keep = true) {
    if (!old.empty()) write_file(records, old);
    auto outcome = tessmark::write_relation_records(input, root, keep);
    tessmark::conversion_log log(ui);
    tessmark::report_carried_annotations(log, records, outcome);
    return outcome;
  }
  std::string records_now() const { return read_file(records); }
  std::size_t files_in_folder() const {
    return static_cast<std::size_t>(
        std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()));
  }

  temp_dir dir{::testing::UnitTest::GetInstance()->current_test_info()->name()};
  const std::string input = dir.file("t.rs3");
  const std::string records = input + ".lorvan";
  const std::string from = records;
  report_ui ui;
};

TEST_F(CarryOver, MatchingRecordsTakeTheOldAnnotations) {
  const std::string old = old_line("concession", "1#1#old#2#2", "but#start#though#end#checked#") +
                          // Same key a second time: the new file has only one such record.
                          old_line("concession", "1#1#old#2#2", "second#####") +
                          old_line("elaboration", "1#2#old#3#3", "#####");
  auto root = three_segments();
  auto outcome = convert(old, root.get());
  EXPECT_EQ(records_now(), "elaboration#True#False#---#SN#<1> a <2> b#1#2#<3> c#3#3#" + from +
                               "#0######\r\n" +
                               "concession#False#False#---#SN#<1> a#1#1#<2> b#2#2#" + from +
                               "#0#but#start#though#end#checked#\r\n");
  EXPECT_EQ(outcome.carried.kept, 1u);
  ASSERT_EQ(outcome.carried.unplaced.size(), 1u);
  EXPECT_EQ(outcome.carried.unplaced[0].why, unplaced_record::cause::surplus);
  EXPECT_EQ(tessmark::describe_record(outcome.carried.unplaced[0].fields),
            "concession (segments 1-1, 2-2)");
  EXPECT_EQ(outcome.backup_path, input + ".annotations-1.bak");
  EXPECT_EQ(read_file(outcome.backup_path), old);
  EXPECT_EQ(ui.summaries,
            std::vector<std::string>{records +
                                     ": 1 record kept its annotations; 1 annotated record could "
                                     "not be placed, the old file is kept as " +
                                     outcome.backup_path});
}

TEST_F(CarryOver, RenamedRelationIsKeptInANewBackupEachTime) {
  const std::string old = old_line("concession", "1#1#old#2#2", "but####x#");
  write_file(input + ".annotations-1.bak", "an earlier backup");
  for (const char* expected : {".annotations-2.bak", ".annotations-3.bak"}) {
    auto root = three_segments("contrast");
    auto outcome = convert(old, root.get());
    EXPECT_EQ(outcome.carried.kept, 0u);
    EXPECT_EQ(outcome.carried.unplaced.size(), 1u);
    EXPECT_EQ(outcome.backup_path, input + expected);
    EXPECT_EQ(read_file(outcome.backup_path), old);
  }
  EXPECT_EQ(read_file(input + ".annotations-1.bak"), "an earlier backup");
}

TEST_F(CarryOver, WithoutAnnotationsOrWhenDiscardedNothingIsKept) {
  auto root = three_segments();
  // An old file without annotations and without edits is simply replaced.
  auto outcome = convert(old_line("concession", "1#1#old#2#2", "#####"), root.get());
  EXPECT_FALSE(outcome.carried.worth_reporting());
  EXPECT_EQ(records_now().find("old"), std::string::npos);
  // Discarding replaces an annotated file without a backup.
  outcome = convert(old_line("concession", "1#1#old#2#2", "but#####"), root.get(), false);
  EXPECT_FALSE(outcome.carried.worth_reporting());
  EXPECT_EQ(records_now().find("but"), std::string::npos);
  EXPECT_EQ(files_in_folder(), 1u);
  EXPECT_TRUE(ui.lines.empty());
}

TEST_F(CarryOver, AnOldFileThatIsNoRecordFileIsLeftAlone) {
  const std::string notes = "my notes on this text\r\nsecond line\r\n";
  write_file(records, notes);
  auto root = three_segments();
  try {
    tessmark::write_relation_records(input, root.get(), true);
    FAIL() << "no exception";
  } catch (const tessmark::run_failure& e) {
    EXPECT_EQ(std::string(e.what()).rfind(records + ":1: not a relation record file", 0), 0u)
        << e.what();
  }
  EXPECT_EQ(records_now(), notes);
  EXPECT_EQ(files_in_folder(), 1u);
}

// A record file that carries nothing is not put on disk before its rename, so a crash can leave
// it empty, short or made of NUL bytes: it is then made anew, with a warning. A file whose
// complete lines hold an annotation was put on disk, so a line cut short there is no crash's
// doing, and a single line that is neither a record nor NUL bytes may be anything: both stay.
TEST_F(CarryOver, ADerivedFileThatACrashCutShortIsMadeAnew) {
  struct cut_case {
    const char* name;
    std::string old;
    bool made_anew;
  };
  const std::string plain = old_line("concession", "1#1#old#2#2", "#####");
  const std::string annotated = old_line("concession", "1#1#old#2#2", "but#####");
  const cut_case cases[] = {
      {"NUL bytes", std::string(4096, '\0'), true},
      {"last line cut short", plain + "elaboration#Tr", true},
      {"last line cut into NUL bytes", plain + std::string(300, '\0'), true},
      {"annotated lines before the cut", annotated + "elaboration#Tr", false},
      {"one line of something else", "my notes", false},
  };
  const std::string expected =
      "elaboration#True#False#---#SN#<1> a <2> b#1#2#<3> c#3#3#" + from + "#0######\r\n" +
      "concession#False#False#---#SN#<1> a#1#1#<2> b#2#2#" + from + "#0######\r\n";
  auto root = three_segments();
  for (const cut_case& c : cases) {
    SCOPED_TRACE(c.name);
    ui.lines.clear();
    if (!c.made_anew) {
      write_file(records, c.old);
      EXPECT_THROW(tessmark::write_relation_records(input, root.get(), true),
                   tessmark::run_failure);
      EXPECT_EQ(records_now(), c.old);
      continue;
    }
    auto outcome = convert(c.old, root.get());
    EXPECT_EQ(records_now(), expected);
    EXPECT_FALSE(outcome.carried.worth_reporting());
    EXPECT_EQ(files_in_folder(), 1u) << "no backup";
    ASSERT_EQ(ui.lines.size(), 1u);
    EXPECT_EQ(ui.lines[0], "\tWarning: " + records +
                               ": its last line is cut short, as a crash can leave a file that "
                               "was not yet on disk; it carries no annotation and is written anew");
  }
}

// Lorvan lets annotators edit the relation fields too; a conversion puts back what the source
// says, so each edit is named and the old file kept.
TEST_F(CarryOver, EditedRelationFieldsAreNamedAndTheOldFileKept) {
  auto root = relation("elaboration", "sn", relation("cause", "sn", leaf(1, "a"), leaf(2, "b")),
                       leaf(3, "c"));
  const std::string old =
      // Relation edited, nothing else: no new record of this key.
      old_line("attribution", "1#2#old#3#3", "#####") +
      // Volitional edited, with a comment: placed, and the comment carried.
      old_line("cause", "1#1#old#2#2", "####why?#", "True");
  auto outcome = convert(old, root.get());
  EXPECT_EQ(records_now(), "elaboration#True#False#---#SN#<1> a <2> b#1#2#<3> c#3#3#" + from +
                               "#0######\r\n" + "cause#False#False#False#SN#<1> a#1#1#<2> b#2#2#" +
                               from + "#0#####why?#\r\n");
  EXPECT_EQ(outcome.carried.changes,
            (std::vector<std::string>{
                "record 1 (segments 1-2 / 3-3): Relation attribution is now elaboration",
                "record 2 (segments 1-1 / 2-2): Volitional True is now False"}));
  ASSERT_EQ(outcome.carried.unplaced.size(), 1u);
  EXPECT_FALSE(outcome.carried.unplaced[0].annotated);
  EXPECT_EQ(read_file(outcome.backup_path), old);
  const std::string backup = outcome.backup_path;
  EXPECT_EQ(ui.lines,
            (std::vector<std::string>{
                "\tWarning: record 1 (segments 1-2 / 3-3): Relation attribution is now "
                "elaboration",
                "\tWarning: record 2 (segments 1-1 / 2-2): Volitional True is now False",
                "\tWarning: record 1, attribution (segments 1-2, 3-3), matches no new record; it "
                "is kept in " +
                    backup,
                "\t" + records +
                    ": 1 record kept its annotations; 2 records differ from their new records in "
                    "Relation, Extended, Embedded, Volitional or Order; 1 record without "
                    "annotations could not be placed, the old file is kept as " +
                    backup}));
}

// Old and new records of one key pair in file order; an old surplus gives up its
// unannotated records first, and a new surplus takes nothing.
TEST_F(CarryOver, DuplicatesPairInFileOrderAnnotatedFirst) {
  struct duplicate_case {
    const char* name;
    std::vector<std::string> old_annotations;  // of the old "concession 1-1 2-2" records
    int new_count;                             // of such new records
    std::vector<std::string> expected;         // Comments of the new ones, in order
    std::size_t unplaced;
  };
  using texts = std::vector<std::string>;
  const duplicate_case cases[] = {
      {"EmptyThenAnnotated", texts{"", "mine"}, 1, texts{"mine"}, 1},
      {"AnnotatedInOrder", texts{"first", "", "second"}, 2, texts{"first", "second"}, 1},
      {"TwoForTwo", texts{"", "second"}, 2, texts{"", "second"}, 0},
      {"NewSurplus", texts{"only"}, 2, texts{"only", ""}, 0},
  };
  for (const duplicate_case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir.path());
    fs::create_directories(dir.path());
    std::string old;
    for (const std::string& comment : c.old_annotations)
      old += old_line("concession", "1#1#old#2#2", "####" + comment + "#");
    // The same relation over the same segments c.new_count times, one under the other: each
    // lower one passes for segment 1 alone, as a copied line would read.
    std::unique_ptr<node_tree> root = relation("concession", "sn", leaf(1, "a"), leaf(2, "b"));
    for (int k = 1; k < c.new_count; ++k) {
      root->last = 1;
      root = relation("concession", "sn", std::move(root), leaf(2, "b"));
    }
    auto outcome = convert(old, root.get());
    std::vector<std::string> comments;
    const std::string written = records_now();
    for (const auto& line : record_format::record_lines(written))
      comments.push_back(record_format::split_record(line.text)[record_format::field::comments]);
    EXPECT_EQ(comments, c.expected);
    EXPECT_EQ(outcome.carried.unplaced.size(), c.unplaced);
    EXPECT_EQ(fs::exists(input + ".annotations-1.bak"), c.unplaced > 0);
  }
}

// A '#' typed into a field shifts the fields after it; such lines are not carried, and the
// old file is kept. So is every line of a file of more fields than a record has.
TEST_F(CarryOver, LinesOfAnotherShapeAreKeptInTheBackup) {
  auto root = three_segments();
  const std::string hand_typed = old_line("concession", "1#1#old#2#2", "but#st#art###note#");
  auto outcome = convert(hand_typed + old_line("elaboration", "1#2#old#3#3", "#####"), root.get());
  ASSERT_EQ(outcome.carried.unplaced.size(), 1u);
  EXPECT_EQ(outcome.carried.unplaced[0].why, unplaced_record::cause::misshapen);
  EXPECT_EQ(read_file(outcome.backup_path).substr(0, hand_typed.size()), hand_typed);
  EXPECT_EQ(records_now().find("note"), std::string::npos);
  EXPECT_EQ(ui.lines.at(0),
            "\tWarning: record 1 (line 1) holds 19 '#' where a record holds 18, "
            "so its fields cannot be told apart; it is kept in " +
                outcome.backup_path);

  std::string twenty_fields;
  for (const char* spans : {"1#1#old#2#2", "1#2#old#3#3"})
    twenty_fields += old_line("concession", spans, "#####x#y#");
  fs::remove(outcome.backup_path);
  outcome = convert(twenty_fields, root.get());
  EXPECT_EQ(outcome.carried.unplaced.size(), 2u);
  EXPECT_EQ(read_file(outcome.backup_path), twenty_fields);
}

// A Latin-1 old file into UTF-8 records, and back: one encoding per file, and a character
// that the new encoding cannot hold keeps its record out.
TEST_F(CarryOver, AnnotationsTakeTheEncodingOfTheNewFile) {
  auto utf8_tree = relation("concession", "sn", leaf(1, "caf\xC3\xA9"), leaf(2, "b"));
  auto outcome =
      convert(old_line("concession", "1#1#caf\xE9#2#2", "d\xE9j\xE0#####"), utf8_tree.get());
  EXPECT_EQ(outcome.carried.kept, 1u);
  EXPECT_NE(records_now().find("#d\xC3\xA9j\xC3\xA0#"), std::string::npos) << records_now();

  ui.lines.clear();
  auto latin1_tree = relation("concession", "sn", leaf(1, "caf\xE9"), leaf(2, "b"));
  outcome = convert(old_line("concession", "1#1#x#2#2", "d\xC3\xA9j\xC3\xA0#####") +
                        old_line("concession", "1#1#x#2#2", "####\xE2\x80\x94#"),
                    latin1_tree.get());
  EXPECT_NE(records_now().find("#d\xE9j\xE0#"), std::string::npos) << records_now();
  ASSERT_EQ(outcome.carried.unplaced.size(), 1u);
  EXPECT_EQ(outcome.carried.unplaced[0].why, unplaced_record::cause::unencodable);
  EXPECT_EQ(ui.lines.at(0),
            "\tWarning: the annotations of concession (segments 1-1, 2-2) hold U+2014, which the "
            "encoding of the new file, ISO-8859-1, cannot hold; they are kept in " +
                outcome.backup_path);
}

// A text whose encoding changed is matched on its whole records decoded, so that a relation
// name with an accent still finds its new record, and no edit is told that did not happen.
TEST_F(CarryOver, RecordsAreMatchedInTheEncodingOfTheNewFile) {
  struct direction {
    const char* name;
    const char* old_relation;
    const char* new_relation;
    const char* text;
  };
  for (const direction& d : {direction{"ISO-8859-1 to UTF-8", "elaboraci\xF3n",
                                       "elaboraci\xC3\xB3n", "caf\xC3\xA9"},
                             direction{"UTF-8 to ISO-8859-1", "elaboraci\xC3\xB3n",
                                       "elaboraci\xF3n", "caf\xE9"}}) {
    SCOPED_TRACE(d.name);
    ui.lines.clear();
    auto root = relation(d.new_relation, "sn", leaf(1, d.text), leaf(2, "b"));
    auto outcome = convert(old_line(d.old_relation, "1#1#x#2#2", "pero#Beginning####") +
                               old_line(d.old_relation, "1#1#x#2#2", "####otro#"),
                           root.get());
    EXPECT_EQ(outcome.carried.kept, 1u);
    EXPECT_TRUE(outcome.carried.changes.empty()) << outcome.carried.changes.at(0);
    ASSERT_EQ(outcome.carried.unplaced.size(), 1u);
    EXPECT_EQ(outcome.carried.unplaced[0].fields[record_format::field::relation], d.new_relation);
    EXPECT_NE(records_now().find("#pero#Beginning#"), std::string::npos) << records_now();
  }
}

// What Lorvan's import would refuse is never carried into the new file: a NUL byte or a
// Ctrl-Z typed into an annotation leaves its record not placed. A byte-order mark that an
// editor put in front of the file is no part of the first record.
TEST_F(CarryOver, BytesLorvanRefusesStayBehindAndAByteOrderMarkIsSkipped) {
  auto root = three_segments();
  for (const std::string& typed : {std::string("bu\0t", 4), std::string("bu\x1At")}) {
    ui.lines.clear();
    auto outcome = convert(old_line("concession", "1#1#old#2#2", typed + "#####"), root.get());
    EXPECT_EQ(outcome.carried.kept, 0u);
    ASSERT_EQ(outcome.carried.unplaced.size(), 1u);
    EXPECT_EQ(outcome.carried.unplaced[0].why, unplaced_record::cause::unreadable);
    EXPECT_EQ(records_now().find(typed), std::string::npos);
    EXPECT_EQ(ui.lines.at(0),
              "\tWarning: the annotations of concession (segments 1-1, 2-2) hold " +
                  std::string(typed[2] == 0 ? "a NUL byte" : "a Ctrl-Z (byte 26)") +
                  ", which Lorvan's import refuses; they are kept in " + outcome.backup_path);
  }
  ui.lines.clear();
  auto outcome = convert("\xEF\xBB\xBF" + old_line("elaboration", "1#2#old#3#3", "but#####"),
                         root.get());
  EXPECT_EQ(outcome.carried.kept, 1u);
  EXPECT_FALSE(outcome.carried.keeps_old_file());
  for (const std::string& line : ui.lines)
    EXPECT_EQ(line.find("Warning"), std::string::npos) << line;
}

// A text edited into a broken tree gives no records; its annotated file waits for the mend.
TEST_F(CarryOver, NoRecordsLeaveAFileThatHoldsSome) {
  const std::string old = old_line("concession", "1#1#old#2#2", "but#####");
  for (bool keep : {true, false}) {
    auto outcome = convert(old, nullptr, keep);
    EXPECT_EQ(outcome.refusal,
              "the conversion gives no records (the text has no tree) and the file holds 1; it "
              "was left as it is");
    EXPECT_EQ(records_now(), old);
  }
  EXPECT_EQ(ui.file_errors.size(), 2u);
  EXPECT_EQ(ui.file_errors[0], records + ": " + convert(old, nullptr).refusal);
  EXPECT_EQ(files_in_folder(), 1u);
  // A file without records is no loss.
  write_file(records, "");
  EXPECT_EQ(convert("", nullptr).refusal, "");
  // Once mended, the annotations come back.
  auto root = three_segments();
  convert(old, root.get());
  EXPECT_NE(records_now().find("#0#but#####\r\n"), std::string::npos);
}

// A read error on the old file leaves it as it is, and says why.
TEST_F(CarryOver, AnOldFileThatCannotBeReadIsLeftAlone) {
  const std::string old = old_line("concession", "1#1#old#2#2", "but#####");
  write_file(records, old);
  atomic_file::calls().read = [](int, void*, std::size_t) -> ssize_t {
    errno = EIO;
    return -1;
  };
  auto root = three_segments();
  auto outcome = convert("", root.get());
  atomic_file::restore_calls();
  EXPECT_EQ(outcome.refusal, "cannot read the file (Input/output error); it was left as it is");
  EXPECT_EQ(records_now(), old);
}

// Lorvan writes the file back between the reading and the replacing: the conversion starts
// again from what it wrote, and gives up after a few tries rather than lose it.
int replacements = 0;
void write_back_once(const fs::path& target) {
  if (replacements++ > 0) return;
  std::ofstream(target, std::ios::binary | std::ios::trunc)
      << old_line("concession", "1#1#old#2#2", "####written back meanwhile#");
}
void write_back_always(const fs::path& target) {
  ++replacements;
  fs::path fresh = target;
  fresh += ".lvw";
  std::ofstream(fresh, std::ios::binary)
      << "concession#False#False#---#SN#x#1#1#y#2#2#z#0#####" << replacements << "#\r\n";
  fs::rename(fresh, target);
}

TEST_F(CarryOver, AFileWrittenBackMeanwhileIsCarriedOverAgain) {
  auto root = three_segments("contrast");  // the old concession record finds no new record
  replacements = 0;
  atomic_file::calls().before_replace = write_back_once;
  auto outcome = convert(old_line("concession", "1#1#old#2#2", "but#####"), root.get());
  EXPECT_EQ(replacements, 2);
  EXPECT_EQ(outcome.refusal, "");
  // The backup holds what was written back, and only one backup was made.
  EXPECT_NE(read_file(outcome.backup_path).find("written back meanwhile"), std::string::npos);
  EXPECT_EQ(outcome.backup_path, input + ".annotations-1.bak");
  EXPECT_EQ(files_in_folder(), 2u);

  replacements = 0;
  atomic_file::calls().before_replace = write_back_always;
  outcome = convert(old_line("concession", "1#1#old#2#2", "but#####"), root.get());
  EXPECT_EQ(replacements, tessmark::record_file_retries + 1);
  EXPECT_EQ(outcome.refusal,
            "the file was written by someone else each time it was about to be replaced (4 "
            "times); it was left as it is");
  EXPECT_NE(records_now().find("#4#\r\n"), std::string::npos) << records_now();
  EXPECT_EQ(files_in_folder(), 2u) << "no backup of a file that is gone";
}

// The record file to take away once, and how many times it was.
std::string vanishing;
int vanished = 0;
void take_away_once() {
  if (vanished++ == 0) fs::remove(vanishing);
}

// A record file removed or moved away while its new file waits is no failure: it counts as
// changed, and the carry-over starts again from nothing, before any backup is made (and also
// when it goes between that check and the backup's link).
TEST_F(CarryOver, ARecordFileThatGoesAwayIsCarriedOverAgainFromNothing) {
  struct when {
    const char* name;
    void (*install)();
  };
  const when cases[] = {
      {"after its reading",
       [] {
         atomic_file::calls().read = [](int fd, void* bytes, std::size_t size) -> ssize_t {
           const ssize_t n = ::read(fd, bytes, size);
           if (n == 0) take_away_once();
           return n;
         };
       }},
      {"just before the backup",
       [] {
         atomic_file::calls().link = [](const char* existing, const char* name) {
           take_away_once();
           return ::link(existing, name);
         };
       }},
  };
  auto root = three_segments("contrast");  // the old concession record finds no new record
  for (const when& c : cases) {
    SCOPED_TRACE(c.name);
    vanishing = records;
    vanished = 0;
    c.install();
    auto outcome = convert(old_line("concession", "1#1#old#2#2", "but#####"), root.get());
    atomic_file::restore_calls();
    EXPECT_EQ(vanished, 1);
    EXPECT_EQ(outcome.refusal, "");
    EXPECT_EQ(outcome.backup_path, "");
    EXPECT_NE(records_now().find("contrast#"), std::string::npos) << records_now();
    EXPECT_EQ(records_now().find("but"), std::string::npos) << records_now();
    EXPECT_EQ(files_in_folder(), 1u);
  }
}

TEST_F(CarryOver, TheBackupIsAHardLinkOfTheFileItKeeps) {
  auto root = three_segments("contrast");
  const std::string old = old_line("concession", "1#1#old#2#2", "but#####");
  // Through a link, the file linked to is the one kept.
  fs::create_directories(dir.path() / "real");
  const std::string real = dir.file("real/kept.lorvan");
  write_file(real, old);
  fs::create_symlink(real, records);
  const atomic_file::file_identity before = atomic_file::identify(real);
  auto outcome = convert("", root.get());
  const atomic_file::file_identity backup = atomic_file::identify(outcome.backup_path);
  EXPECT_EQ(backup.inode, before.inode);
  EXPECT_EQ(backup.device, before.device);
  EXPECT_TRUE(fs::is_symlink(records));
  EXPECT_EQ(read_file(outcome.backup_path), old);
}

TEST(BackupName, NeverHoldsLorvan) {
  EXPECT_EQ(tessmark::backup_name("/d/t.rs3", 1), "/d/t.rs3.annotations-1.bak");
  EXPECT_EQ(tessmark::backup_name("/d.lorvan/t.lorvan.rs4", 2),
            "/d.lorvan/t_lorvan.rs4.annotations-2.bak");
  EXPECT_EQ(tessmark::backup_name("a.lorvan.lorvan.sgml", 3),
            "a_lorvan_lorvan.sgml.annotations-3.bak");
}

}  // namespace
