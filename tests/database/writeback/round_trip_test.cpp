// The whole road of one text: Tessmark converts it, Lorvan imports it, an annotator marks it
// and writes it back, and the table emptied and filled again from the files is the same.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "tests/database/reports/record_fixture.h"

namespace {

namespace fs = std::filesystem;
using lorvan::testing::read_bytes;

std::string quoted(const std::string& text) { return "'" + text + "'"; }

class RoundTrip : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("lorvan_round_trip_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Runs a command line in the test's folder, in the C locale; gives its exit status.
  int run(const std::string& command) {
    std::string line = "cd " + quoted(dir_.string()) + " && LC_ALL=C " + command + " >>" +
                       quoted(file("output.txt")) + " 2>&1";
    int status = std::system(line.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  int lorvan(const std::string& args) {
    return run(quoted(LORVAN_BIN) + " --db " + quoted(file("Lorvan.db")) + " " + args);
  }
  std::string file(const std::string& name) const { return (dir_ / name).string(); }
  std::string output() const { return read_bytes(file("output.txt")); }

  fs::path dir_;
};

TEST_F(RoundTrip, ConvertImportAnnotateStoreReimport) {
  fs::copy_file(std::string(TEST_SOURCE_DIR) + "/fixture/library.rs3", file("library.rs3"));
  ASSERT_EQ(run(quoted(TESSMARK_BIN) + " --relation-records --source rs3 library.rs3"), 0)
      << output();
  const std::string records = file("library.rs3.lorvan");
  ASSERT_EQ(lorvan("import " + quoted(records)), 0) << output();
  ASSERT_EQ(lorvan("set 2 Marker2 but"), 0) << output();
  ASSERT_EQ(lorvan("set 2 Position2 Beginning"), 0) << output();
  ASSERT_EQ(lorvan("set 3 Comments \"$(printf 'first line\\r\\nsecond # line')\""), 0) << output();
  ASSERT_EQ(lorvan("writeback"), 0) << output();

  std::string expected =
      read_bytes(std::string(TEST_SOURCE_DIR) + "/fixture/library_annotated.lorvan");
  for (std::size_t at; (at = expected.find("@DIR@")) != std::string::npos;)
    expected.replace(at, 5, dir_.string());
  EXPECT_EQ(read_bytes(records), expected);

  // The export flattens as the file does, so the table filled again exports the same bytes.
  ASSERT_EQ(lorvan("export before.txt"), 0) << output();
  ASSERT_EQ(lorvan("empty --yes"), 0) << output();
  ASSERT_EQ(lorvan("import " + quoted(records)), 0) << output();
  ASSERT_EQ(lorvan("export after.txt"), 0) << output();
  EXPECT_EQ(read_bytes(file("after.txt")), read_bytes(file("before.txt")));
  EXPECT_NE(read_bytes(file("after.txt")).find("#first line  second _ line\r\n"),
            std::string::npos);
}

}  // namespace
