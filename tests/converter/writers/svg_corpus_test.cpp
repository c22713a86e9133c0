// --svg over a whole corpus folder: one picture per file, each well-formed XML (checked with
// xmllint), with one relation drawn for each relation record of the same run.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "file_text.h"

namespace {

namespace fs = std::filesystem;
using outputs_test::copy_files;
using outputs_test::count_of;
using outputs_test::read_file;
using outputs_test::run_tessmark;

TEST(SvgCorpus, EveryGumFileGetsAWellFormedPictureOfItsTree) {
  const fs::path source = fs::path(CORPUS_DIR) / "gum-rs3";
  if (!fs::is_directory(source)) GTEST_SKIP() << source << " is absent";
  if (std::system("command -v xmllint > /dev/null") != 0) GTEST_SKIP() << "xmllint is absent";
  // The folder sits inside one named after the process id, which is why the last line removes the
  // parent and not just work.
  const fs::path work =
      fs::temp_directory_path() / ("tessmark_svg_" + std::to_string(::getpid())) / "gum-rs3";
  fs::remove_all(work);
  const std::vector<std::string> names = copy_files(source, work, ".rs3");
  // With no files the loop would check nothing and xmllint would be run without a picture.
  ASSERT_FALSE(names.empty());

  ASSERT_EQ(run_tessmark(work, "--quiet --source rs3 --svg --relation-records", names), 0)
      << read_file(work / "stderr.out");

  std::string files;
  for (const std::string& name : names) {
    const fs::path svg = work / (name + ".svg");
    ASSERT_TRUE(fs::exists(svg)) << name;
    files += " '" + svg.string() + "'";
    const std::string picture = read_file(svg);
    // A record ends in CRLF and line breaks within its fields are flattened, so counting CRLF
    // counts the records.
    const std::size_t records = count_of(read_file(work / (name + ".lorvan")), "\r\n");
    EXPECT_EQ(count_of(picture, "<g id=\"r"), records) << name;
  }
  // All pictures go to one xmllint call, whose messages are kept in a file to be shown on failure.
  const std::string check =
      "xmllint --noout" + files + " 2> '" + (work / "xmllint.out").string() + "'";
  const int lint = std::system(check.c_str());
  // std::system returns a wait status, and WEXITSTATUS has a meaning only when WIFEXITED holds,
  // hence the order of the two tests.
  EXPECT_TRUE(WIFEXITED(lint) && WEXITSTATUS(lint) == 0) << read_file(work / "xmllint.out");
  fs::remove_all(work.parent_path());
}

}  // namespace
