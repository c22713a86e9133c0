// The report, write-back and emptying commands of `lorvan`, run as a user runs them.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <set>

#include "tests/database/reports/record_fixture.h"

namespace {

namespace fs = std::filesystem;
using lorvan::testing::read_bytes;
using lorvan::testing::write_bytes;

class LorvanCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("lorvan_cli_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Runs `lorvan --db <folder>/Lorvan.db ARGS` in the C locale; gives the exit status and
  // keeps standard output and standard error.
  int lorvan(const std::string& args) {
    std::string command = "LC_ALL=C '" + std::string(LORVAN_BIN) + "' --db '" +
                          (dir_ / "Lorvan.db").string() + "' " + args + " >'" + file("stdout") +
                          "' 2>'" + file("stderr") + "'";
    int status = std::system(command.c_str());
    out = read_bytes(file("stdout"));
    err = read_bytes(file("stderr"));
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::string file(const std::string& name) const { return (dir_ / name).string(); }
  // The same text in two annotators' folders, imported into the table and into OTHER; the
  // second annotator marked span 1 of the first record.
  void import_two_annotators(const std::string& other) {
    fs::create_directories(dir_ / "ann");
    fs::create_directories(dir_ / "bob");
    const std::string line = "Joint#False#False#---#NN#a#1#1#b#2#2#";
    const std::string ann = file("ann/t.rs3.lorvan"), bob = file("bob/t.rs3.lorvan");
    write_bytes(ann, line + ann + "#0######\r\n");
    write_bytes(bob, line + bob + "#0#but#Beginning####\r\n");
    ASSERT_EQ(lorvan("import '" + ann + "'"), 0) << err;
    ASSERT_EQ(std::system(("LC_ALL=C '" + std::string(LORVAN_BIN) + "' --db '" + other +
                           "' import '" + bob + "' >/dev/null")
                              .c_str()),
              0);
  }
  std::string fixture(const std::string& name) const {
    return std::string(TEST_SOURCE_DIR) + "/fixture/" + name;
  }

  fs::path dir_;
  std::string out, err;
};

TEST_F(LorvanCommands, ReportsOfTheFixtureTableMatchTheGoldenFiles) {
  ASSERT_EQ(lorvan("import '" + fixture("stats_input.lorvan") + "'"), 0) << err;
  EXPECT_EQ(lorvan("stats '" + file("report.txt") + "'"), 0) << err;
  EXPECT_EQ(out, "Done!\n");
  EXPECT_EQ(read_bytes(file("report.txt")), read_bytes(fixture("stats_expected.txt")));
  EXPECT_EQ(lorvan("export '" + file("export.txt") + "'"), 0) << err;
  EXPECT_EQ(out, "");
  EXPECT_EQ(read_bytes(file("export.txt")), read_bytes(fixture("export_expected.txt")));

  EXPECT_EQ(lorvan("stats '" + file("no/such/folder/report.txt") + "'"), 1);
  EXPECT_NE(err.find("no/such/folder/report.txt"), std::string::npos) << err;
  EXPECT_EQ(out, "");
}

// Nothing is written, and an old OUT must not pass for a fresh report: exit 1.
TEST_F(LorvanCommands, EmptyTableWritesNoReport) {
  write_bytes(file("old.txt"), "an old report\n");
  for (const std::string& command :
       {std::string("stats"), std::string("export"), "compare '" + file("other.db") + "'"}) {
    for (const char* out_file : {"report.txt", "old.txt"}) {
      EXPECT_EQ(lorvan(command + " '" + file(out_file) + "'"), 1) << command;
      EXPECT_EQ(out, "");
      EXPECT_EQ(err, "lorvan: the table is empty; nothing was written to " + file(out_file) + "\n");
    }
  }
  EXPECT_FALSE(fs::exists(file("report.txt")));
  EXPECT_EQ(read_bytes(file("old.txt")), "an old report\n");
  EXPECT_EQ(lorvan("writeback"), 0);
}

// A report over the database or its journal would erase the table: refused, by any name
// that leads there, before anything is opened for writing.
TEST_F(LorvanCommands, ReportsNeverOverwriteTheDatabase) {
  ASSERT_EQ(lorvan("import '" + fixture("stats_input.lorvan") + "'"), 0) << err;
  const std::string database = file("Lorvan.db");
  fs::create_symlink(database, file("link.txt"));
  const std::string before = read_bytes(database);
  for (const std::string command : {"stats", "export"}) {
    for (const std::string& out_file :
         {database, database + "-journal", file("sub/../Lorvan.db"), file("link.txt")}) {
      fs::create_directories(file("sub"));
      EXPECT_EQ(lorvan(command + " '" + out_file + "'"), 1) << command << " " << out_file;
      EXPECT_NE(err.find("cannot write " + out_file + ": it is the database"), std::string::npos)
          << err;
    }
  }
  EXPECT_EQ(read_bytes(database), before);
  EXPECT_EQ(lorvan("export '" + file("export.txt") + "'"), 0) << err;
  EXPECT_EQ(read_bytes(file("export.txt")), read_bytes(fixture("export_expected.txt")));
}

// A report that fails half way leaves the old OUT as it was and no temporary file behind.
TEST_F(LorvanCommands, ReportsAreWrittenWholeOrNotAtAll) {
  ASSERT_EQ(lorvan("import '" + fixture("stats_input.lorvan") + "'"), 0) << err;
  fs::create_directories(file("out"));
  write_bytes(file("out/report.txt"), "the old report\n");
  // Files may not grow past 512 bytes: the report breaks off as on a full disk.
  for (const std::string command : {"stats", "export"}) {
    EXPECT_EQ(lorvan("--help >/dev/null; ulimit -f 1; trap '' XFSZ; '" + std::string(LORVAN_BIN) +
                     "' --db '" + file("Lorvan.db") + "' " + command + " '" +
                     file("out/report.txt") + "'"),
              1)
        << command << err;
    EXPECT_NE(err.find("cannot write " + file("out/report.txt")), std::string::npos) << err;
    EXPECT_EQ(read_bytes(file("out/report.txt")), "the old report\n");
    EXPECT_EQ(std::distance(fs::directory_iterator(file("out")), fs::directory_iterator()), 1);
  }
}

TEST_F(LorvanCommands, WritebackAndEmpty) {
  const std::string t = file("t.rs3.lorvan");
  write_bytes(t, "Joint#False#False#---#NN#a#1#1#b#2#2#" + t + "#0######\r\n");
  ASSERT_EQ(lorvan("import '" + t + "'"), 0) << err;
  ASSERT_EQ(lorvan("set 1 Comments 'two\nlines #1'"), 0) << err;
  EXPECT_EQ(lorvan("writeback"), 0) << err;
  EXPECT_EQ(read_bytes(t),
            "Joint#False#False#---#NN#a#1#1#b#2#2#" + t + "#0#####two lines _1#\r\n");

  // A text whose file cannot be written: exit 1, the message names the file.
  const std::string gone = file("gone/u.lorvan");
  write_bytes(file("u.lorvan"), "Joint#False#False#---#NN#a#1#1#b#2#2#" + gone + "#0######\r\n");
  ASSERT_EQ(lorvan("import '" + file("u.lorvan") + "'"), 0) << err;
  EXPECT_EQ(lorvan("writeback"), 1);
  EXPECT_NE(err.find(gone), std::string::npos) << err;

  EXPECT_EQ(lorvan("empty"), 2);
  EXPECT_EQ(lorvan("empty --yes --save"), 1);  // the store fails: nothing is removed
  EXPECT_EQ(lorvan("export '" + file("export.txt") + "'"), 0);
  EXPECT_TRUE(fs::exists(file("export.txt")));
  EXPECT_EQ(lorvan("empty --yes"), 0) << err;
  EXPECT_EQ(out, "Database is empty!\n");
  fs::remove(file("export.txt"));
  EXPECT_EQ(lorvan("export '" + file("export.txt") + "'"), 1);
  EXPECT_FALSE(fs::exists(file("export.txt")));

  // A text left out by the store exists only in the table: it is not emptied.
  write_bytes(file("v.lorvan"),
              "Joint#False#False#---#NN#a#1#1#b#2#2#" + file("notes.txt") + "#0######\r\n");
  ASSERT_EQ(lorvan("import '" + file("v.lorvan") + "'"), 0) << err;
  EXPECT_EQ(lorvan("empty --yes --save"), 1);
  EXPECT_NE(err.find(file("notes.txt")), std::string::npos) << err;
  EXPECT_NE(err.find("The database was not emptied."), std::string::npos) << err;
  EXPECT_EQ(lorvan("export '" + file("export.txt") + "'"), 0) << err;
  EXPECT_NE(read_bytes(file("export.txt")).find(file("notes.txt")), std::string::npos);
}

TEST_F(LorvanCommands, CompareWritesTheReportOrTheCsvWhole) {
  const std::string other = file("other.db");
  ASSERT_NO_FATAL_FAILURE(import_two_annotators(other));
  const std::string other_bytes = read_bytes(other);

  EXPECT_EQ(lorvan("compare '" + other + "' '" + file("agreement.txt") + "'"), 0) << err;
  const std::string report = read_bytes(file("agreement.txt"));
  EXPECT_EQ(report.rfind("*** Agreement between two annotators ***\r\n", 0), 0u) << report;
  EXPECT_NE(report.find("records paired: 1\r\n"), std::string::npos) << report;
  EXPECT_NE(report.find("t.rs3.lorvan: records 1 / 1, Joint 1-1 / 2-2, span 1: none / \"but\" "
                        "(Beginning) (marker presence)\r\n"),
            std::string::npos)
      << report;
  EXPECT_EQ(read_bytes(other), other_bytes) << "the other table is only read";

  EXPECT_EQ(lorvan("compare '" + other + "' '" + file("agreement.csv") + "' --csv"), 0) << err;
  EXPECT_EQ(read_bytes(file("agreement.csv")),
            "Text,Id,Other Id,Relation,L1,H1,L2,H2,Span,Marker,Position,Other marker,Other "
            "position,Difference\r\n"
            "t.rs3.lorvan,1,1,Joint,1,1,2,2,1,,,but,Beginning,marker presence\r\n");

  // Failures leave no file behind, and a missing other table is not created.
  const auto entries = [&] {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_))
      names.insert(entry.path().filename().string());
    return names;
  };
  const std::set<std::string> before = entries();
  EXPECT_EQ(lorvan("compare '" + file("none.db") + "' '" + file("x.txt") + "'"), 1);
  EXPECT_NE(err.find("none.db"), std::string::npos) << err;
  EXPECT_FALSE(fs::exists(file("none.db")));
  EXPECT_EQ(lorvan("compare '" + other + "' '" + file("no/folder/x.txt") + "'"), 1);
  EXPECT_NE(err.find("no/folder/x.txt"), std::string::npos) << err;
  EXPECT_EQ(lorvan("compare '" + file("Lorvan.db") + "' '" + file("x.txt") + "'"), 1);
  // OUT never replaces the other annotator's table.
  EXPECT_EQ(lorvan("compare '" + other + "' '" + other + "'"), 1);
  EXPECT_EQ(err, "lorvan: cannot write " + other + ": it is the database file (" + other +
                     "); choose another file\n");
  EXPECT_EQ(read_bytes(other), other_bytes);
  EXPECT_EQ(lorvan("compare '" + other + "'"), 2);
  EXPECT_FALSE(fs::exists(file("x.txt")));
  // A report that fails half way must not leave its temporary file (hidden, named by the
  // process) behind either, whatever it is called: no entry comes or goes.
  EXPECT_EQ(lorvan("--help >/dev/null; ulimit -f 1; trap '' XFSZ; '" + std::string(LORVAN_BIN) +
                   "' --db '" + file("Lorvan.db") + "' compare '" + other + "' '" +
                   file("agreement.txt") + "'"),
            1);
  EXPECT_NE(err.find("cannot write " + file("agreement.txt")), std::string::npos) << err;
  EXPECT_EQ(read_bytes(file("agreement.txt")), report);
  EXPECT_EQ(entries(), before);
}

}  // namespace

namespace {

TEST_F(LorvanCommands, CompareNamesAnUnfinishedChangeOfTheOtherTable) {
  const std::string other = file("other.db");
  ASSERT_NO_FATAL_FAILURE(import_two_annotators(other));
  // The other annotator's program dies in the middle of a change that had to spill pages
  // into the table: its journal is left hot.
  const pid_t child = ::fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    sqlite3* db = nullptr;
    sqlite3_open(other.c_str(), &db);
    sqlite3_exec(db,
                 "PRAGMA cache_size = 1; BEGIN; UPDATE Lorvan SET Marker1 = 'x'; "
                 "CREATE TABLE Filler(x); WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 "
                 "FROM n WHERE i < 300) INSERT INTO Filler SELECT zeroblob(1000) FROM n;",
                 nullptr, nullptr, nullptr);
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);

  EXPECT_EQ(lorvan("compare '" + other + "' '" + file("agreement.txt") + "'"), 1);
  EXPECT_NE(err.find(other), std::string::npos) << err;
  EXPECT_NE(err.find("never finished"), std::string::npos) << err;
  EXPECT_NE(err.find("opening that table once with Lorvan rolls it back"), std::string::npos)
      << err;
  EXPECT_EQ(err.find("readonly"), std::string::npos) << err;
  EXPECT_FALSE(fs::exists(file("agreement.txt")));

  // As the message says: once opened, the change is rolled back and compare reads it.
  ASSERT_EQ(std::system(("LC_ALL=C '" + std::string(LORVAN_BIN) + "' --db '" + other +
                         "' show 1 >/dev/null")
                            .c_str()),
            0);
  EXPECT_EQ(lorvan("compare '" + other + "' '" + file("agreement.txt") + "'"), 0) << err;
  EXPECT_NE(read_bytes(file("agreement.txt")).find("\"but\" (Beginning)"), std::string::npos);
}

}  // namespace

namespace {

TEST_F(LorvanCommands, ExportKeepsEachTextsBytesUnlessAskedForUtf8) {
  const std::string line = "Joint#False#False#---#NN#a#1#1#b#2#2#";
  const std::string latin1 = file("l.rs3.lorvan"), utf8 = file("u.rs3.lorvan");
  write_bytes(latin1, line + latin1 + "#0#\xE0 cause#Beginning####\r\n");
  write_bytes(utf8, line + utf8 + "#0#\xC3\xA0 cause#Beginning####\r\n");
  ASSERT_EQ(lorvan("import '" + latin1 + "' '" + utf8 + "'"), 0) << err;
  const std::string head =
      "FORMAT: A record per line; data fields of each record delimited by the symbol #\r\n\r\n"
      "Id#Relation#Extended#Embedded#Volitional#Order#Span1#L1#H1#Span2#L2#H2#From#"
      "Segments_distance#Marker1#Position1#Marker2#Position2#Comments\r\n";
  // A record line ends in "#", an export line does not.
  const std::string as_stored = head + "1#" + line + latin1 + "#0#\xE0 cause#Beginning###\r\n" +
                                "2#" + line + utf8 + "#0#\xC3\xA0 cause#Beginning###\r\n";
  EXPECT_EQ(lorvan("export '" + file("export.txt") + "'"), 0) << err;
  EXPECT_EQ(read_bytes(file("export.txt")), as_stored);
  EXPECT_EQ(lorvan("export '" + file("export.txt") + "' --utf8"), 0) << err;
  EXPECT_EQ(read_bytes(file("export.txt")), head + "1#" + line + latin1 +
                                                "#0#\xC3\xA0 cause#Beginning###\r\n" + "2#" + line +
                                                utf8 + "#0#\xC3\xA0 cause#Beginning###\r\n");
  EXPECT_EQ(lorvan("export '" + file("export.txt") + "' --latin1"), 2);
}

}  // namespace
