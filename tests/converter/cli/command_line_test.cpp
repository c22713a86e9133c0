// The command line run in the test's own process: the options of the formats table's rows, and
// every output's write failure through the atomic writer's replaceable calls.
#include "converter/cli/command_line.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cli_fixture.h"
#include "common/atomic_file.h"
#include "converter/cli/help.h"
#include "converter/formats.h"

namespace {

namespace fs = std::filesystem;
using cli_test::bread_rs3;

struct result {
  int status = -1;
  std::string out, err;
};

// Each test works in a folder of its own, made the current directory while it runs.
class CommandLine : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(test->test_suite_name()) + "_" + test->name();
    for (char& c : name) {
      if (c == '/') c = '_';
    }
    dir_ = fs::temp_directory_path() / ("tessmark_command_line_" + name);
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    previous_ = fs::current_path();
    fs::current_path(dir_);
    dir_ = fs::current_path();  // as the system names it
  }
  void TearDown() override {
    atomic_file::restore_calls();
    fs::current_path(previous_);
    fs::remove_all(dir_);
  }

  void write(const std::string& name, const std::string& content) {
    std::ofstream(dir_ / name, std::ios::binary) << content;
  }
  std::string read(const std::string& name) const {
    std::ifstream in(dir_ / name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  std::set<std::string> entries() const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_)) names.insert(entry.path().filename());
    return names;
  }

  result run(const std::vector<std::string>& arguments) {
    std::ostringstream out, err;
    result r;
    r.status = tessmark::run_command_line(arguments, out, err);
    r.out = out.str();
    r.err = err.str();
    return r;
  }

  fs::path dir_, previous_;
};

// Every sub-option is drawn from its output's row: --help lists it under the output, and the
// command line takes it, with its argument, only with its output, from the sources that allow
// it, and with --check only where the row says so.
TEST_F(CommandLine, SubOptionsFollowTheirRows) {
  const std::string help = tessmark::help_text();
  std::size_t sub_options = 0;
  for (const tessmark::output_format& output : tessmark::outputs()) {
    for (const tessmark::sub_option& sub : output.sub_options) {
      ++sub_options;
      SCOPED_TRACE(sub.option);
      const std::string option = "--" + sub.option;
      const std::string shown =
          "\n  " + option + (sub.argument.empty() ? "" : " " + sub.argument) + " ";
      const std::size_t listed = help.find(shown);
      ASSERT_NE(listed, std::string::npos);
      EXPECT_LT(help.find("\n  --" + output.option + " "), listed) << "listed under its output";
      EXPECT_NE(help.find(sub.help.substr(0, sub.help.find('\n')), listed), std::string::npos);

      std::vector<std::string> given = {option};
      if (!sub.argument.empty()) {
        given.push_back(sub.window_argument.empty() ? "x" : sub.window_argument);
      }
      // The output's own option, with its argument when it takes one.
      const std::string output_option =
          "--" + output.option + (output.argument.empty() ? "" : "=prefix");
      std::string allowed = tessmark::sources().front().name;
      for (const tessmark::source_format& source : tessmark::sources()) {
        if (!sub.allows(allowed)) allowed = source.name;
      }
      auto with = [&](std::vector<std::string> more) {
        std::vector<std::string> arguments = given;
        arguments.insert(arguments.end(), more.begin(), more.end());
        return run(arguments);
      };
      // Without its output.
      result r = with({"--source", allowed, "--xml", "t.rs3"});
      EXPECT_EQ(r.status, 2);
      EXPECT_NE(r.err.find(option + " needs --" + output.option), std::string::npos) << r.err;
      // From a source it does not allow.
      for (const tessmark::source_format& source : tessmark::sources()) {
        if (sub.allows(source.name)) continue;
        r = with({"--source", source.name, output_option, "t.rs3"});
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find(option + " needs --source "), std::string::npos) << r.err;
      }
      // A switch takes no value, an option with an argument needs one.
      if (sub.argument.empty()) {
        r = run({option + "=x", output_option, "t.rs3"});
        EXPECT_NE(r.err.find("option '" + option + "' takes no value"), std::string::npos);
      } else {
        r = run({"--source", allowed, output_option, "t.rs3", option});
        EXPECT_NE(r.err.find(option + " needs " + sub.argument_wanted), std::string::npos);
      }
      EXPECT_EQ(r.status, 2);
      // With --check, and with --evaluate, which writes no outputs.
      r = with({"--source", allowed, "--check", "missing.rs3"});
      EXPECT_EQ(r.status, sub.with_check ? 1 : 2) << r.err;
      r = with({"--source", allowed, "--evaluate", ".", "missing.rs3"});
      EXPECT_EQ(r.status, 2);
      EXPECT_NE(r.err.find("--evaluate writes no outputs"), std::string::npos);
    }
  }
  EXPECT_EQ(sub_options, 4u) << "--spans-in-structure, --signals, --conllu and --underscore";
}

// A write that fails, through the writer's replaceable calls, in the middle of a conversion:
// the run stops naming the output, exits with 1, and the old file stays whole, with nothing
// left beside it. No full disk or root needed.
struct write_failure {
  const char* name;
  std::vector<std::string> arguments;
  std::string output;
  int call;                               // which call of its kind fails, from 1
  std::vector<std::string> earlier = {};  // written before it, and kept
};

void PrintTo(const write_failure& c, std::ostream* os) { *os << c.name; }

int calls_made = 0;
int failing_call = 0;
bool fails_now() { return ++calls_made == failing_call; }

enum class failing { write, fsync, rename };

class WriteFailure : public CommandLine,
                     public ::testing::WithParamInterface<std::tuple<failing, write_failure>> {
 protected:
  void SetUp() override {
    CommandLine::SetUp();
    calls_made = 0;
    failing_call = std::get<1>(GetParam()).call;
  }
};

TEST_P(WriteFailure, LeavesTheOldFileWholeAndNamesIt) {
  const auto& [how, c] = GetParam();
  write("t.rs3", bread_rs3);
  // An annotated record of a relation that is gone: its backup is made, then dropped again.
  const std::string old = c.output == "t.rs3.lorvan"
                              ? "cause#True#False#False#SN#a#1#1#b#2#3#x#0#so#####\r\n"
                              : "old " + c.output + "\r\n";
  write(c.output, old);
  std::set<std::string> expected = entries();
  expected.insert(c.earlier.begin(), c.earlier.end());
  std::string reason;
  switch (how) {
    case failing::write:
      atomic_file::calls().write = [](int fd, const void* bytes, std::size_t size) -> ssize_t {
        if (!fails_now()) return ::write(fd, bytes, size);
        errno = ENOSPC;
        return -1;
      };
      reason = "cannot write the file (No space left on device)";
      break;
    case failing::fsync:
      atomic_file::calls().fsync = [](int fd) {
        if (!fails_now()) return ::fsync(fd);
        errno = EIO;
        return -1;
      };
      reason = "cannot write the file (Input/output error)";
      break;
    case failing::rename:
      atomic_file::calls().rename = [](const char* from, const char* to) {
        if (!fails_now()) return ::rename(from, to);
        errno = EACCES;
        return -1;
      };
      reason = "cannot replace the file (Permission denied)";
      break;
  }
  std::vector<std::string> arguments = c.arguments;
  // Derived outputs go on disk only with --fsync; the annotated record file always does.
  if (how == failing::fsync) arguments.push_back("--fsync");
  arguments.push_back("--quiet");
  arguments.push_back("t.rs3");
  const result r = run(arguments);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "tessmark: " + (dir_ / c.output).string() + ": " + reason + "\n");
  EXPECT_EQ(read(c.output), old);
  EXPECT_EQ(entries(), expected) << "no temporary file or backup is left";
}

// Files and folders put on disk during a conversion.
int files_flushed = 0;
int folders_flushed = 0;

// What a person typed goes on disk with its folder before the run says it is done: the record
// file that annotations were carried into (its backup: see the writer's own test). What can be made
// again is only renamed into place, unless --fsync asks for every output.
TEST_F(CommandLine, OnlyTypedWorkIsPutOnDisk) {
  struct flush_case {
    const char* name;
    std::string old_records;  // none when empty
    bool fsync;
    int files, folders;
  };
  const flush_case cases[] = {
      {"first conversion", "", false, 0, 0},
      {"annotations carried", "cause#True#False#False#SN#a#1#1#b#2#3#x#0#so#####\r\n", false, 1, 1},
      {"every output with --fsync", "", true, 4, 4},
  };
  for (const flush_case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const auto& entry : fs::directory_iterator(dir_)) fs::remove_all(entry.path());
    write("t.rs3", bread_rs3);
    if (!c.old_records.empty()) write("t.rs3.lorvan", c.old_records);
    files_flushed = folders_flushed = 0;
    atomic_file::calls().fsync = [](int fd) {
      ++files_flushed;
      return ::fsync(fd);
    };
    atomic_file::calls().fsync_folder = [](int fd) {
      ++folders_flushed;
      return ::fsync(fd);
    };
    std::vector<std::string> arguments = {
        "--source", "rs3", "--relation-records", "--xml", "--dis", "--quiet", "t.rs3"};
    if (c.fsync) arguments.push_back("--fsync");
    EXPECT_EQ(run(arguments).status, 0);
    atomic_file::restore_calls();
    // With --fsync: the record file, the XML, the .dis and RST_log.txt.
    EXPECT_EQ(files_flushed, c.files);
    EXPECT_EQ(folders_flushed, c.folders);
  }
}

const write_failure outputs[] = {
    {"records", {"--source", "rs3", "--relation-records"}, "t.rs3.lorvan", 1},
    {"structure", {"--source", "rs3", "--logical-structure"}, "t.rs3_RSTrees.txt", 1},
    {"segments",
     {"--source", "rs3", "--logical-structure"},
     "t.rs3_segmentos.txt",
     2,
     {"t.rs3_RSTrees.txt"}},
    {"xml", {"--source", "rs3", "--xml"}, "t.rs3.xml", 1},
    {"svg", {"--source", "rs3", "--svg"}, "t.rs3.svg", 1},
    {"dis", {"--source", "rs3", "--dis"}, "t.rs3.dis", 1},
    {"binary_dis", {"--source", "rs3", "--dis-binary"}, "t.rs3.binary.dis", 1},
    {"rsd", {"--source", "rs3", "--rsd"}, "t.rs3.rsd", 1},
    {"statistics", {"--source", "rs3", "--tree-statistics"}, "statistics.pl", 1},
    {"log", {"--source", "rs3", "--xml"}, "RST_log.txt", 2, {"t.rs3.xml"}},
};

std::string case_name(const ::testing::TestParamInfo<std::tuple<failing, write_failure>>& info) {
  static const char* const calls[] = {"write", "fsync", "rename"};
  return std::string(calls[static_cast<int>(std::get<0>(info.param))]) + "_" +
         std::get<1>(info.param).name;
}

INSTANTIATE_TEST_SUITE_P(Outputs, WriteFailure,
                         ::testing::Combine(::testing::Values(failing::write, failing::fsync,
                                                              failing::rename),
                                            ::testing::ValuesIn(outputs)),
                         case_name);

}  // namespace
