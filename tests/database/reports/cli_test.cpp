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

TEST_F(LorvanCommands, EmptyTableWritesNoReport) {
  EXPECT_EQ(lorvan("stats '" + file("report.txt") + "'"), 0);
  EXPECT_EQ(out, "Done!\n");
  EXPECT_EQ(lorvan("export '" + file("export.txt") + "'"), 0);
  EXPECT_EQ(out, "");
  EXPECT_FALSE(fs::exists(file("report.txt")));
  EXPECT_FALSE(fs::exists(file("export.txt")));
  EXPECT_EQ(lorvan("writeback"), 0);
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
  EXPECT_EQ(lorvan("export '" + file("export.txt") + "'"), 0);
  EXPECT_FALSE(fs::exists(file("export.txt")));
}

}  // namespace
