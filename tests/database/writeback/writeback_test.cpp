#include "database/writeback.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <set>

#include "database/import.h"
#include "tests/database/reports/record_fixture.h"
#include "tests/database/writeback/disk_faults.h"
#include "tests/database/writeback/scripted_ui.h"

namespace lorvan {
namespace {

namespace fs = std::filesystem;
using testing::read_bytes;
using testing::scripted_ui;
using testing::write_bytes;

std::string replace_all(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos;
       at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// A fresh folder with a database, removed after the test.
class WriteBack : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("lorvan_writeback_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    state_.table = std::make_unique<relation_table>(dir_ / "Lorvan.db");
  }
  void TearDown() override {
    state_.table.reset();
    fs::remove_all(dir_);
  }

  std::string dir() const { return dir_.string(); }
  std::string path(const std::string& name) const { return (dir_ / name).string(); }

  // A fixture file with its From values pointing into the test's folder.
  std::string fixture(const std::string& name) const {
    return replace_all(read_bytes(std::string(TEST_SOURCE_DIR) + "/fixture/" + name), "@DIR@",
                       dir());
  }
  void place(const std::string& fixture_name) {
    write_bytes(path(fixture_name), fixture(fixture_name));
  }
  void import(const std::string& file) {
    scripted_ui ui;
    ASSERT_TRUE(ImportRecordFile(state_, ui, file).has_value()) << file;
  }
  void edit(std::int32_t id, const std::string& field, const std::string& value) {
    ASSERT_TRUE(state_.table->go_to(id));
    state_.table->edit(field, value);
    state_.table->post();
  }
  std::vector<record_values> records() {
    std::vector<record_values> all;
    state_.table->scan([&](const record_values& r) {
      all.push_back(r);
      return true;
    });
    return all;
  }
  // Files in the folder besides the database: a temporary file left behind shows here.
  std::set<std::string> files_here() const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_)) {
      std::string name = entry.path().filename().string();
      if (name.rfind("Lorvan.db", 0) != 0) names.insert(name);
    }
    return names;
  }

  // A text of one record, added to the table as a hand edit would.
  void add_text(const std::string& from) {
    const auto id = static_cast<std::int32_t>(state_.table->last_id() + 1);
    state_.table->insert(testing::to_record(
        id,
        record_format::split_record("Joint#False#False#---#NN#a#1#1#b#2#2#" + from + "#0######")));
  }

  fs::path dir_;
  lorvan_state state_;
};

std::size_t open_descriptors() {
  return static_cast<std::size_t>(
      std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator()));
}

TEST(NameTest, LastComponentOfNormalisedPathMustHoldExtension) {
  struct row {
    const char* from;
    bool passes;
  };
  for (const row& c :
       {row{"/data/t01.rs3.lorvan", true}, row{"t01.lorvan", true},
        row{"/data/x/../t01.lorvan", true}, row{"/data/t01.lorvan.bak", true}, row{"", false},
        row{"/data/t01.LORVAN", false}, row{"/data/notes.txt", false},
        row{"/data.lorvan/notes.txt", false}, row{"x.lorvan/../../somefile", false},
        row{"/data/t01.lorvan/", false}, row{"/data/t01.lorvan/.", false}})
    EXPECT_EQ(is_record_file_name(c.from), c.passes) << c.from;
}

// The round trip an annotator lives by: import, annotate, write back, empty, import again.
TEST_F(WriteBack, RoundTripKeepsEveryAnnotation) {
  place("t01.rs3.lorvan");
  place("t02.rs3.lorvan");
  import(path("t01.rs3.lorvan"));
  import(path("t02.rs3.lorvan"));
  edit(2, "Marker1", "but");
  edit(2, "Position1", "Beginning");
  edit(3, "Order", "sn");
  edit(4, "Comments", "line one\r\nline #2");
  edit(4, "Marker2", "so");
  edit(4, "Position2", "End");
  ASSERT_TRUE(state_.table->go_to(5));
  state_.table->edit("Marker1", "a#b");
  state_.table->edit("Position1", "Middle");  // left pending: the store posts it

  scripted_ui ui;
  store_outcome outcome = StoreData(state_, ui);
  EXPECT_TRUE(outcome.completed);
  EXPECT_TRUE(outcome.left_out.empty());
  EXPECT_EQ(ui.captions, (std::vector<std::string>{"Wait. Storing data...", "Velmora"}));
  EXPECT_TRUE(ui.messages.empty());
  EXPECT_EQ(read_bytes(path("t01.rs3.lorvan")), fixture("t01_expected.lorvan"));
  EXPECT_EQ(read_bytes(path("t02.rs3.lorvan")), fixture("t02_expected.lorvan"));
  EXPECT_EQ(files_here(), (std::set<std::string>{"t01.rs3.lorvan", "t02.rs3.lorvan"}));
  EXPECT_TRUE(state_.table->eof());
  EXPECT_EQ(state_.table->current_id(), 5);
  // The table keeps what was typed; only the files are flattened.
  ASSERT_TRUE(state_.table->go_to(4));
  EXPECT_EQ(state_.table->text("Comments"), "line one\r\nline #2");

  std::vector<record_values> before = records();
  scripted_ui empty_ui({true, false});
  EXPECT_EQ(empty_database(state_, empty_ui), empty_outcome::emptied);
  EXPECT_TRUE(state_.table->is_empty());
  import(path("t01.rs3.lorvan"));
  import(path("t02.rs3.lorvan"));
  for (auto& r : before)
    for (auto& field : r)
      if (auto* text = std::get_if<std::string>(&field)) *text = FlattenField(*text);
  EXPECT_EQ(records(), before);
}

// A text is every record of one From, in Id order, wherever the records lie in the table
// (the same From again further on, in a table edited by hand, or a damaged page), and a store
// writes each file once: a later text that leads to a file already written (its file under
// another spelling) is left out and listed, so that the first text's edits stay in the file
// and the later records stay in the table.
TEST_F(WriteBack, ATextIsEveryRecordOfItsFromAndEachFileIsWrittenOnce) {
  place("t01.rs3.lorvan");
  place("t02.rs3.lorvan");
  fs::create_directories(dir_ / "sub");
  fs::create_directory_symlink(dir_, dir_ / "linked");
  const std::string t01 = fixture("t01.rs3.lorvan");
  std::string t01_commented = t01;
  t01_commented.insert(t01.find("\r\n") - 1, "first run");
  const std::string dotted = path("sub/../t01.rs3.lorvan"), linked = path("linked/t01.rs3.lorvan");
  struct text {
    std::string file, from = {};  // the records of `file`, under `from` when given
  };
  struct row {
    std::vector<text> texts;
    std::string t01_after;
    std::vector<std::string> left_out;
  };
  for (const row& c :
       {row{{{"t01.rs3.lorvan"}, {"t02.rs3.lorvan"}, {"t01.rs3.lorvan"}}, t01_commented + t01, {}},
        row{{{"t01.rs3.lorvan"}, {"t01.rs3.lorvan"}}, t01_commented + t01, {}},
        row{{{"t01.rs3.lorvan"}, {"t01.rs3.lorvan", dotted}, {"t01.rs3.lorvan", linked}},
            t01_commented,
            {dotted, linked}}}) {
    state_.table->empty();
    write_bytes(path("t01.rs3.lorvan"), t01);
    for (const text& t : c.texts) {
      std::int32_t id = static_cast<std::int32_t>(state_.table->last_id());
      for (auto record : testing::load_records(path(t.file))) {
        record[0] = ++id;
        if (!t.from.empty()) record[12] = t.from;
        state_.table->insert(record);
      }
    }
    edit(1, "Comments", "first run");
    scripted_ui ui;
    const store_outcome outcome = StoreData(state_, ui);
    EXPECT_TRUE(outcome.completed);
    EXPECT_EQ(read_bytes(path("t01.rs3.lorvan")), c.t01_after) << c.texts.size();
    EXPECT_EQ(outcome.left_out, c.left_out);
    if (c.left_out.empty()) {
      EXPECT_TRUE(ui.messages.empty());
      continue;
    }
    std::string listed;
    for (const auto& from : c.left_out) listed += "\n" + from;
    EXPECT_EQ(ui.messages, std::vector<std::string>{
                               "These texts were not stored, because records before them were "
                               "already written to the same file:" +
                               listed});
  }
}

// A record file converted again or edited by hand since the import holds work of its own:
// the store leaves it as it is and names it (the other texts are written), unless the user
// agrees or asks for it; then the changed file is kept under the converter's backup name
// first. A file that has gone is written anew, and a file just written is no changed file.
TEST_F(WriteBack, AFileChangedSinceTheImportIsLeftAloneOrKeptAsABackup) {
  place("t01.rs3.lorvan");
  place("t02.rs3.lorvan");
  import(path("t01.rs3.lorvan"));
  import(path("t02.rs3.lorvan"));
  edit(1, "Comments", "mine");
  edit(4, "Marker1", "then");  // first record of t02
  std::string hand = fixture("t01.rs3.lorvan");
  hand.insert(hand.find("\r\n") - 1, "a comment typed into the file");
  write_bytes(path("t01.rs3.lorvan"), hand);
  const std::string changed_heading =
      "These texts were not stored, because their file changed since it was imported or last "
      "written (converted again, or edited); it was left as it is:\n" +
      path("t01.rs3.lorvan");

  scripted_ui no({false});
  store_outcome outcome = StoreData(state_, no);
  EXPECT_TRUE(outcome.completed);
  EXPECT_EQ(outcome.left_out, std::vector<std::string>{path("t01.rs3.lorvan")});
  EXPECT_EQ(no.questions,
            std::vector<std::string>{
                "yes/NO Files changed: These files changed since they were imported or last "
                "written (converted again, or edited):\n" +
                path("t01.rs3.lorvan") +
                "\nKeep each of them as a backup and write the table's records over it?"});
  EXPECT_EQ(no.messages, std::vector<std::string>{changed_heading});
  EXPECT_EQ(read_bytes(path("t01.rs3.lorvan")), hand);
  EXPECT_NE(read_bytes(path("t02.rs3.lorvan")).find("#then#"), std::string::npos);
  // Emptying with a store keeps the table, as for any text left out.
  scripted_ui keep({true, true, false, false});
  EXPECT_EQ(empty_database(state_, keep), empty_outcome::texts_left_out);
  EXPECT_EQ(records().size(), 5u);

  scripted_ui asked_for;  // `writeback --replace-changed` asks nothing
  outcome = StoreData(state_, asked_for, true);
  EXPECT_TRUE(outcome.left_out.empty());
  EXPECT_TRUE(asked_for.questions.empty());
  const std::string backup = path("t01.rs3.annotations-1.bak");
  EXPECT_EQ(asked_for.messages,
            std::vector<std::string>{"The changed files were kept as these backups:\n" + backup});
  EXPECT_EQ(read_bytes(backup), hand);
  EXPECT_NE(read_bytes(path("t01.rs3.lorvan")).find("#mine#"), std::string::npos);

  // The files as just written, or gone, are written without a word.
  fs::remove(path("t02.rs3.lorvan"));
  scripted_ui quiet;
  EXPECT_TRUE(StoreData(state_, quiet).left_out.empty());
  EXPECT_TRUE(quiet.messages.empty() && quiet.questions.empty());
  EXPECT_NE(read_bytes(path("t02.rs3.lorvan")).find("#then#"), std::string::npos);
  // Answering Yes in the window does what the option does, with the next backup name.
  write_bytes(path("t01.rs3.lorvan"), hand);
  scripted_ui yes({true});
  EXPECT_TRUE(StoreData(state_, yes).left_out.empty());
  EXPECT_EQ(read_bytes(path("t01.rs3.annotations-2.bak")), hand);
  EXPECT_EQ(read_bytes(backup), hand);
}

// A text is written only into the file it was imported from: a copy of a colleague's record
// file names the colleague's original, and a received file may name anything at all (a
// script in a folder that runs them). Import warns, naming both; the store never writes
// them, not even when asked to replace changed files, and creates nothing.
TEST_F(WriteBack, ATextIsWrittenOnlyIntoTheFileItWasImportedFrom) {
  fs::create_directories(dir_ / "colleague");
  fs::create_directories(dir_ / "mine");
  fs::create_directories(dir_ / "profile.d");
  const std::string original = path("colleague/t.lorvan");
  const std::string script = path("profile.d/zz.lorvan.sh");
  const std::string line = "Joint#False#False#---#NN#a#1#1#b#2#2#" + original + "#0######\r\n";
  write_bytes(original, line);
  write_bytes(path("mine/t.lorvan"), line);
  write_bytes(path("mine/received.lorvan"),
              "Joint#False#False#---#NN#a#1#1#b#2#2#" + script + "#0######\r\n");
  scripted_ui ui;
  ASSERT_TRUE(ImportRecordFile(state_, ui, path("mine/t.lorvan")).has_value());
  ASSERT_TRUE(ImportRecordFile(state_, ui, path("mine/received.lorvan")).has_value());
  EXPECT_EQ(ui.warnings,
            (std::vector<std::string>{
                "Warning: the text " + original + " of the file " + path("mine/t.lorvan") +
                    " names another file than " + path("mine/t.lorvan") +
                    ". It was imported, but write-back will leave it out.",
                "Warning: the text " + script + " of the file " + path("mine/received.lorvan") +
                    " names no file. It was imported, but write-back will leave it out."}));
  edit(1, "Comments", "echo owned");
  edit(2, "Comments", "echo owned");
  for (bool replace_changed : {false, true}) {
    scripted_ui store;
    const store_outcome outcome = StoreData(state_, store, replace_changed);
    EXPECT_EQ(outcome.left_out, (std::vector<std::string>{original, script}));
    EXPECT_EQ(store.messages,
              std::vector<std::string>{"These texts were not stored, because their From did not "
                                       "name the file they were imported from:\n" +
                                       original + "\n" + script});
    EXPECT_EQ(read_bytes(original), line);
    EXPECT_FALSE(fs::exists(script));
  }
}

// From values that must not be written: no extension, blank, or a path that climbs out of
// a ".lorvan" folder. The texts around them are written; the user is told which were not.
TEST_F(WriteBack, TextsFailingTheNameTestAreLeftOutAndReported) {
  place("t01.rs3.lorvan");
  place("t02.rs3.lorvan");
  const std::string t01 = fixture("t01.rs3.lorvan");
  std::string odd;
  for (const std::string& from : {path("notes.txt"), std::string(), path("x.lorvan/../../escape")})
    odd += "Joint#False#False#---#NN#a#1#1#b#2#2#" + from + "#0######\r\n";
  write_bytes(path("odd.lorvan"), odd);
  import(path("t01.rs3.lorvan"));
  import(path("odd.lorvan"));
  import(path("t02.rs3.lorvan"));
  edit(1, "Marker1", "now");
  edit(7, "Marker1", "then");  // first record of t02

  scripted_ui ui;
  store_outcome outcome = StoreData(state_, ui);
  EXPECT_TRUE(outcome.completed);
  EXPECT_EQ(outcome.left_out,
            (std::vector<std::string>{path("notes.txt"), "", path("x.lorvan/../../escape")}));
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0],
            "These texts were not stored, because their file name (From) does not contain "
            "\".lorvan\":\n" +
                path("notes.txt") + "\n(blank)\n" + path("x.lorvan/../../escape"));
  EXPECT_NE(read_bytes(path("t01.rs3.lorvan")).find("#now#"), std::string::npos);
  EXPECT_NE(read_bytes(path("t02.rs3.lorvan")).find("#then#"), std::string::npos);
  EXPECT_EQ(files_here(),
            (std::set<std::string>{"odd.lorvan", "t01.rs3.lorvan", "t02.rs3.lorvan"}));
  EXPECT_FALSE(fs::exists(dir_.parent_path() / "escape"));
}

// A store that fails at one file stops there: the files before it are complete, the failing
// file keeps its old content, later files are untouched, and no temporary file is left.
TEST_F(WriteBack, FailedStoreLosesNothing) {
  struct row {
    std::string folder;  // of the failing text, gone after the import
    bool becomes_file;   // a regular file takes the folder's name
  };
  for (const row& c : {row{"gone", false}, row{"plain.txt", true}}) {
    state_.table->empty();
    fs::create_directories(dir_ / c.folder);
    const std::string failing_from = path(c.folder + "/t.lorvan");
    for (const std::string& from : {path("a.lorvan"), failing_from, path("c.lorvan")}) {
      write_bytes(from, "Joint#False#False#---#NN#a#1#1#b#2#2#" + from + "#0######\r\n");
      import(from);
    }
    const std::string c_before = read_bytes(path("c.lorvan"));
    fs::remove_all(dir_ / c.folder);  // the folder disappears after the import
    if (c.becomes_file) write_bytes(path(c.folder), "a regular file, not a folder");
    edit(1, "Marker1", "and");

    scripted_ui ui;
    store_outcome outcome = StoreData(state_, ui);
    EXPECT_FALSE(outcome.completed);
    EXPECT_EQ(read_bytes(path("a.lorvan")),
              "Joint#False#False#---#NN#a#1#1#b#2#2#" + path("a.lorvan") + "#0#and#####\r\n");
    EXPECT_EQ(read_bytes(path("c.lorvan")), c_before);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].rfind(
                  "Error: the data could not be stored in the file " + failing_from + " (", 0),
              0u)
        << ui.messages[0];
    EXPECT_EQ(ui.captions.back(), "Velmora");
    std::set<std::string> expected{"a.lorvan", "c.lorvan"};
    if (c.becomes_file) expected.insert(c.folder);
    EXPECT_EQ(files_here(), expected);
    fs::remove(path(c.folder));
  }
}

// A disk that fills up while a file is written: the old file stays whole.
TEST_F(WriteBack, WriteFailureKeepsTheOldFile) {
  const std::string big(64 * 1024, 'x');
  write_bytes(path("a.lorvan"),
              "Joint#False#False#---#NN#a#1#1#b#2#2#" + path("a.lorvan") + "#0######\r\n");
  const std::string b =
      "Joint#False#False#---#NN#" + big + "#1#1#b#2#2#" + path("b.lorvan") + "#0######\r\n";
  write_bytes(path("b.lorvan"), b);
  import(path("a.lorvan"));
  import(path("b.lorvan"));
  edit(2, "Comments", "more than the disk holds");

  // Files may grow to 16 KiB only; a larger write fails as on a full disk.
  struct rlimit old_limit;
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old_limit), 0);
  auto old_handler = ::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = old_limit;
  small.rlim_cur = 16 * 1024;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  scripted_ui ui;
  store_outcome outcome = StoreData(state_, ui);
  ::setrlimit(RLIMIT_FSIZE, &old_limit);
  ::signal(SIGXFSZ, old_handler);

  EXPECT_FALSE(outcome.completed);
  EXPECT_EQ(read_bytes(path("b.lorvan")), b);
  EXPECT_EQ(read_bytes(path("a.lorvan")),
            "Joint#False#False#---#NN#a#1#1#b#2#2#" + path("a.lorvan") + "#0######\r\n");
  // The table cannot note a.lorvan's new state either (it lies on the same full disk): the
  // next store will ask before it replaces a.lorvan.
  ASSERT_EQ(ui.messages.size(), 2u);
  EXPECT_EQ(ui.messages[0],
            "These files were written, but the table could not note them (is the disk full?); "
            "the next write-back will take them for changed files:\n" +
                path("a.lorvan"));
  EXPECT_NE(ui.messages[1].find(path("b.lorvan")), std::string::npos);
  EXPECT_EQ(files_here(), (std::set<std::string>{"a.lorvan", "b.lorvan"}));
}

TEST_F(WriteBack, RewrittenFileKeepsPermissionsAndSymlink) {
  place("t01.rs3.lorvan");
  fs::create_directories(dir_ / "real");
  fs::rename(path("t01.rs3.lorvan"), dir_ / "real" / "t01.rs3.lorvan");
  fs::create_symlink(dir_ / "real" / "t01.rs3.lorvan", dir_ / "t01.rs3.lorvan");
  fs::permissions(dir_ / "real" / "t01.rs3.lorvan",
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  import(path("t01.rs3.lorvan"));
  edit(2, "Marker1", "but");
  edit(2, "Position1", "Beginning");
  edit(3, "Order", "sn");
  scripted_ui ui;
  EXPECT_TRUE(StoreData(state_, ui).completed);
  EXPECT_TRUE(fs::is_symlink(dir_ / "t01.rs3.lorvan"));
  EXPECT_EQ(read_bytes(path("real/t01.rs3.lorvan")), fixture("t01_expected.lorvan"));
  EXPECT_EQ(fs::status(dir_ / "real" / "t01.rs3.lorvan").permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST_F(WriteBack, ClosingAsksOnlyWithRecordsAndStaysOpenWhenTheStoreFails) {
  scripted_ui nothing;
  EXPECT_TRUE(FormClose(state_, nothing));  // empty table: no question
  EXPECT_TRUE(nothing.questions.empty());

  place("t01.rs3.lorvan");
  import(path("t01.rs3.lorvan"));
  ASSERT_TRUE(state_.table->go_to(2));
  state_.table->edit("Marker1", "but");  // typed just before closing
  scripted_ui no({false});
  EXPECT_TRUE(FormClose(state_, no));
  EXPECT_EQ(no.questions, (std::vector<std::string>{
                              "yes/no Save modifications: Do you want to save the modifications "
                              "in the database?"}));
  EXPECT_EQ(read_bytes(path("t01.rs3.lorvan")), fixture("t01.rs3.lorvan"));
  ASSERT_TRUE(state_.table->go_to(2));
  EXPECT_EQ(state_.table->text("Marker1"), "but");

  scripted_ui yes({true});
  EXPECT_TRUE(FormClose(state_, yes));
  EXPECT_NE(read_bytes(path("t01.rs3.lorvan")).find("#but#"), std::string::npos);

  fs::rename(dir_, dir_.string() + "_moved");  // the folder of every text is gone
  scripted_ui failing({true});
  EXPECT_FALSE(FormClose(state_, failing));
  fs::rename(dir_.string() + "_moved", dir_);
}

TEST_F(WriteBack, Emptying) {
  place("t01.rs3.lorvan");
  const std::string original = fixture("t01.rs3.lorvan");
  const std::string sure = "ok/cancel Empty database: Are you sure you want to empty the database?";
  const std::string save =
      "yes/no Save modifications: Do you want to save the modifications in the data before "
      "emptying the database?";
  auto fill = [&] {
    state_.table->empty();
    import(path("t01.rs3.lorvan"));
    FillTextList(state_);
    FillRelationList(state_);
    edit(1, "Marker1", "so");
  };

  fill();
  scripted_ui cancel({false});
  EXPECT_EQ(empty_database(state_, cancel), empty_outcome::cancelled);
  EXPECT_EQ(cancel.questions, std::vector<std::string>{sure});
  EXPECT_FALSE(state_.table->is_empty());
  EXPECT_EQ(state_.relation_list.size(), 3u);
  EXPECT_EQ(state_.text_list.size(), 1u);

  scripted_ui no({true, false});
  EXPECT_EQ(empty_database(state_, no), empty_outcome::emptied);
  EXPECT_EQ(no.questions, (std::vector<std::string>{sure, save}));
  EXPECT_EQ(no.messages, std::vector<std::string>{"Database is empty!"});
  EXPECT_TRUE(state_.table->is_empty());
  EXPECT_TRUE(state_.relation_list.empty() && state_.text_list.empty());
  EXPECT_EQ(read_bytes(path("t01.rs3.lorvan")), original);

  fill();
  scripted_ui yes({true, true});
  EXPECT_EQ(empty_database(state_, yes), empty_outcome::emptied);
  EXPECT_TRUE(state_.table->is_empty());
  EXPECT_NE(read_bytes(path("t01.rs3.lorvan")).find("#so#"), std::string::npos);

  // Already empty: only the first question.
  scripted_ui again({true});
  EXPECT_EQ(empty_database(state_, again), empty_outcome::emptied);
  EXPECT_EQ(again.questions, std::vector<std::string>{sure});
  EXPECT_EQ(again.messages, std::vector<std::string>{"Database is empty!"});

  // A failed store keeps every record; the lists, already cleared, stay empty.
  write_bytes(path("t01.rs3.lorvan"), original);
  fill();
  fs::rename(dir_, dir_.string() + "_moved");
  scripted_ui failing({true, true});
  EXPECT_EQ(empty_database(state_, failing), empty_outcome::store_failed);
  fs::rename(dir_.string() + "_moved", dir_);
  EXPECT_EQ(records().size(), 3u);
  EXPECT_TRUE(state_.relation_list.empty() && state_.text_list.empty());
  ASSERT_EQ(failing.messages.size(), 1u);
  EXPECT_EQ(failing.messages[0].rfind("Error: ", 0), 0u);
  EXPECT_EQ(read_bytes(path("t01.rs3.lorvan")), original);
}

// Texts whose From leads anywhere but to a regular record file are left out and listed;
// the texts around them are written.
TEST_F(WriteBack, WritesGoOnlyToRegularRecordFiles) {
  write_bytes(path("victim.txt"), "secret\n");
  write_bytes(path("passwd"), "root:x:0:0\n");
  fs::create_symlink(path("passwd"), path("link.lorvan"));
  ASSERT_EQ(::mkfifo(path("pipe.lorvan").c_str(), 0600), 0);
  fs::create_directories(path("folder.lorvan"));
  const std::string nul_from = path("victim.txt") + std::string(1, '\0') + ".lorvan";
  // Texts of an earlier table, with no file recorded: only an existing record file is taken.
  write_bytes(path("good.lorvan"), "");
  for (const std::string& from :
       {nul_from, path("link.lorvan"), path("pipe.lorvan"), path("folder.lorvan"),
        path("absent.lorvan"), path("good.lorvan")})
    add_text(from);

  scripted_ui ui;
  store_outcome outcome = StoreData(state_, ui);
  EXPECT_TRUE(outcome.completed);
  EXPECT_EQ(outcome.left_out,
            (std::vector<std::string>{nul_from, path("link.lorvan"), path("pipe.lorvan"),
                                      path("folder.lorvan"), path("absent.lorvan")}));
  EXPECT_FALSE(fs::exists(path("absent.lorvan")));
  EXPECT_EQ(read_bytes(path("victim.txt")), "secret\n");
  EXPECT_EQ(read_bytes(path("passwd")), "root:x:0:0\n");
  EXPECT_TRUE(fs::is_symlink(path("link.lorvan")));
  EXPECT_TRUE(fs::is_fifo(path("pipe.lorvan")));
  EXPECT_TRUE(fs::is_directory(path("folder.lorvan")));
  EXPECT_NE(read_bytes(path("good.lorvan")).find("Joint#"), std::string::npos);
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0],
            "These texts were not stored, because their file name (From) does not contain "
            "\".lorvan\":\n" +
                path("victim.txt") + "\\0.lorvan" +
                "\nThese texts were not stored, because their file is a symbolic link to a file "
                "whose name does not contain \".lorvan\":\n" +
                path("link.lorvan") +
                "\nThese texts were not stored, because their file is not a regular file:\n" +
                path("pipe.lorvan") + "\n" + path("folder.lorvan") +
                "\nThese texts were not stored, because their file is not there, and the table "
                "(made by an earlier version) does not record which file they came from:\n" +
                path("absent.lorvan"));
}

// Names a little short of the limit still leave room for the temporary file, and a byte 26
// typed into a field does not cut the file short for the next import.
TEST_F(WriteBack, LongNamesAndCtrlZAreWritten) {
  const std::string name = std::string(240, 'n') + ".lorvan";
  std::string content;
  for (int i = 0; i < 5; ++i)
    content += "Joint#False#False#---#NN#a#1#1#b#2#2#" + path(name) + "#0######\r\n";
  write_bytes(path(name), content);
  import(path(name));
  edit(1, "Comments", "end\x1aof file?");

  scripted_ui ui;
  EXPECT_TRUE(StoreData(state_, ui).completed);
  EXPECT_TRUE(ui.messages.empty());
  EXPECT_EQ(files_here(), std::set<std::string>{name});
  EXPECT_NE(read_bytes(path(name)).find("#end of file?#"), std::string::npos);

  state_.table->empty();
  import(path(name));
  EXPECT_EQ(records().size(), 5u);

  // What a killed store leaves behind is never taken for a record file.
  write_bytes(path(".lvw-Ab12Cd"), content);
  scripted_ui ui_import;
  EXPECT_FALSE(ImportRecordFile(state_, ui_import, path(".lvw-Ab12Cd")).has_value());
}

// Each way the disk can fail while a text is written back: the store stops with a message
// naming the file and the system's reason, the old file stays whole and nothing is left beside
// it; with the disk well again the same store goes through.
TEST_F(WriteBack, DiskFailuresKeepTheOldFileWhole) {
  write_bytes(path("t.lorvan"), "old\r\n");
  add_text(path("t.lorvan"));
  for (const testing::disk_fault& fault : testing::disk_faults) {
    SCOPED_TRACE(fault.what);
    scripted_ui ui;
    {
      testing::fault_in_place failing(fault);
      EXPECT_FALSE(StoreData(state_, ui).completed);
    }
    EXPECT_EQ(ui.messages, std::vector<std::string>{
                               "Error: the data could not be stored in the file " +
                               path("t.lorvan") + " (" + atomic_file::error_text(fault.error) +
                               "). That file was left as it was, and the texts after it "
                               "were not stored."});
    EXPECT_EQ(read_bytes(path("t.lorvan")), "old\r\n");
    EXPECT_EQ(files_here(), std::set<std::string>{"t.lorvan"});
  }
  scripted_ui ui;
  EXPECT_TRUE(StoreData(state_, ui).completed);
  EXPECT_EQ(read_bytes(path("t.lorvan")),
            "Joint#False#False#---#NN#a#1#1#b#2#2#" + path("t.lorvan") + "#0######\r\n");
}

// A failing fsync closes the file it failed on, and a failure without a reason is not
// reported as "Success".
TEST_F(WriteBack, FailedSyncReleasesTheFile) {
  write_bytes(path("t.lorvan"), "old\r\n");
  add_text(path("t.lorvan"));
  struct restore {
    ~restore() { atomic_file::restore_calls(); }
  } restore_sync;
  atomic_file::calls().fsync = [](int) {
    errno = 0;
    return -1;
  };
  const std::size_t before = open_descriptors();
  for (int round = 0; round < 3; ++round) {
    scripted_ui ui;
    EXPECT_FALSE(StoreData(state_, ui).completed);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].find("Success"), std::string::npos) << ui.messages[0];
    EXPECT_NE(ui.messages[0].find(path("t.lorvan") + " (the system gave no reason)"),
              std::string::npos)
        << ui.messages[0];
  }
  EXPECT_EQ(open_descriptors(), before);
  EXPECT_EQ(read_bytes(path("t.lorvan")), "old\r\n");
  EXPECT_EQ(files_here(), std::set<std::string>{"t.lorvan"});
}

// Emptying after a store that left texts out would lose them: the user is asked again,
// with No as the answer that needs no thought.
TEST_F(WriteBack, EmptyingAsksAgainWhenTextsWereLeftOut) {
  write_bytes(path("t.lorvan"), "");
  add_text(path("t.lorvan"));
  add_text(path("notes.txt"));
  const std::string again =
      "yes/NO Empty database: These texts were not stored, and their annotations exist only in "
      "the database:\n" +
      path("notes.txt") + "\nEmpty the database anyway?";

  scripted_ui no({true, true, false});
  EXPECT_EQ(empty_database(state_, no), empty_outcome::texts_left_out);
  ASSERT_EQ(no.questions.size(), 3u);
  EXPECT_EQ(no.questions[2], again);
  EXPECT_EQ(no.messages.back(), "The database was not emptied.");
  EXPECT_EQ(records().size(), 2u);

  scripted_ui yes({true, true, true});
  EXPECT_EQ(empty_database(state_, yes), empty_outcome::emptied);
  EXPECT_TRUE(state_.table->is_empty());
}

// What a killed store left behind goes at the next store into the same folder, however many
// stores the program made before; a store that is still running keeps its file.
TEST_F(WriteBack, EveryStoreRemovesTheLeftoversOfKilledStores) {
  write_bytes(path("t.lorvan"), "");
  add_text(path("t.lorvan"));
  const pid_t dead = ::fork();
  if (dead == 0) ::_exit(0);
  ::waitpid(dead, nullptr, 0);
  const pid_t running = ::fork();
  if (running == 0) {
    ::pause();
    ::_exit(0);
  }
  struct stop {
    pid_t child;
    ~stop() {
      ::kill(child, SIGKILL);
      ::waitpid(child, nullptr, 0);
    }
  } stop_running{running};
  const std::string killed = ".lvw-" + std::to_string(dead) + "-k1ll3d.tmp";
  const std::string concurrent = ".lvw-" + std::to_string(running) + "-l1v3ly.tmp";
  for (int store = 0; store < 2; ++store) {
    write_bytes(path(killed), "half a file");
    write_bytes(path(concurrent), "being written");
    scripted_ui ui;
    EXPECT_TRUE(StoreData(state_, ui).completed);
    EXPECT_EQ(files_here(), (std::set<std::string>{concurrent, "t.lorvan"})) << store;
  }
}

}  // namespace
}  // namespace lorvan
