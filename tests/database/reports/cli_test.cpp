// The report, write-back and emptying commands of `lorvan`, run as a user runs them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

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
  for (const std::string command : {"stats", "export"}) {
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

}  // namespace
