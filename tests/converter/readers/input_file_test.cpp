// What every reader refuses before it reads an annotation: a file that is no regular file,
// and a NUL byte, which no output may carry.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include "converter/readers/readers.h"
#include "reader_test_support.h"

namespace tessmark_test {
namespace {

using tessmark::run_failure;
using reader = void (*)(tessmark::tessmark_state&, tessmark::conversion_log&, const std::string&);

struct nul_case {
  const char* name;
  reader read;
  std::string content;  // "@" stands for the NUL byte
  std::string where;    // ":line: "
};

void PrintTo(const nul_case& c, std::ostream* os) { *os << c.name; }

class NulTest : public scratch_test, public ::testing::WithParamInterface<nul_case> {};

TEST_P(NulTest, IsRefusedAtItsLine) {
  std::string content = GetParam().content;
  content[content.find('@')] = '\0';
  const std::string path = write("t.in", content);
  expect_reader_error(
      GetParam().read, path, false,
      GetParam().where + "a NUL byte (code 0) stands in the text; remove it and convert again");
}

INSTANTIATE_TEST_SUITE_P(
    Readers, NulTest,
    ::testing::Values(
        nul_case{"Rs3Segment", &tessmark::read_rs3,
                 "<rst>\n<body>\n<segment id=\"1\">It r@ained</segment>\n</body>\n</rst>\n",
                 ":3: "},
        nul_case{"DisText", &tessmark::read_dis,
                 "( Root (span 1 2)\n  ( Nucleus (leaf 1) (rel2par span) (text _!a@_!) )\n"
                 "  ( Satellite (leaf 2) (rel2par elaboration) (text _!b_!) )\n)\n",
                 ":2: "},
        nul_case{"SgmlNode", &tessmark::read_sgml,
                 "<span id=5001>\n<node id=1 parent=5001 relname=span>a@</node>\n", ":2: "}),
    [](const auto& info) { return std::string(info.param.name); });

// A FIFO would hang the run and a device such as /dev/zero fill memory for ever; neither is
// opened for reading. Each is made here.
TEST_F(scratch_test, InputsThatAreNoRegularFilesAreRefused) {
  std::vector<std::string> paths;
  const std::string fifo = (dir_ / "fifo.rs3").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  paths.push_back(fifo);
  std::filesystem::create_directories(dir_ / "folder.rs3");
  paths.push_back((dir_ / "folder.rs3").string());
  std::filesystem::create_symlink("/dev/zero", dir_ / "zero.rs3");
  paths.push_back((dir_ / "zero.rs3").string());
  // A character device of its own, where the system lets the test make one.
  const std::string device = (dir_ / "device.rs3").string();
  if (::mknod(device.c_str(), S_IFCHR | 0600, makedev(1, 5)) == 0) paths.push_back(device);
  for (const std::string& path : paths) {
    SCOPED_TRACE(path);
    for (reader read : {reader(&tessmark::read_rs3), reader(&tessmark::read_dis)}) {
      expect_reader_error(read, path, false,
                          ": not a regular file (a folder, a FIFO or a device); it is not read");
    }
    EXPECT_THROW(tessmark::load_multinuc_list(*state_, log_, path), run_failure);
  }
}

}  // namespace
}  // namespace tessmark_test
