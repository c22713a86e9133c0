// The one writer behind every output: whole files, through a temporary file.
#include "converter/writers/output_file.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "converter/run.h"
#include "tree_builders.h"

namespace {

using namespace writers_test;
namespace fs = std::filesystem;

TEST(WholeFileWriter, ReplacesThroughALinkKeepingLinkAndPermissionsAndLeavesNoTemporaryFile) {
  temp_dir dir("whole");
  const std::string target = dir.file("t.rs3.lorvan");
  tessmark::write_whole_file(target, "old\r\n");
  // Mode 640 differs from the usual default of a new file, so the check below shows that the
  // permissions were carried over to the replacement.
  fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  fs::create_directories(dir.path() / "elsewhere");
  const fs::path link = dir.path() / "elsewhere" / "link.lorvan";
  fs::create_symlink(target, link);

  tessmark::write_whole_file(link.string(), "new\r\n");
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(read_file(target), "new\r\n");
  EXPECT_EQ(fs::status(target).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  // Two entries are expected, the target and the folder elsewhere; a temporary file left beside
  // the target would make three. The iterator does not descend into elsewhere.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 2);
}

TEST(WholeFileWriter, NewFileNeverReplacesOne) {
  temp_dir dir("new");
  const std::string path = dir.file("backup.bak");
  EXPECT_TRUE(tessmark::write_new_file(path, "first"));
  // An existing file is an ordinary outcome reported as false, with its content kept, whereas a
  // folder that does not exist throws run_failure.
  EXPECT_FALSE(tessmark::write_new_file(path, "second"));
  EXPECT_EQ(read_file(path), "first");
  EXPECT_THROW(tessmark::write_new_file(dir.file("no/such/folder.bak"), "x"),
               tessmark::run_failure);
}

}  // namespace
