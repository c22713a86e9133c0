// A scratch folder per test and the tessmark program run in it, for the command-line tests.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace cli_test {

namespace fs = std::filesystem;

// A small RS3 text: a cause, an elaboration and a joint over four segments.
inline const std::string bread_rs3 =
    "<rst>\n<header>\n<relations>\n<rel name=\"elaboration\" type=\"rst\"/>\n"
    "<rel name=\"cause\" type=\"rst\"/>\n<rel name=\"joint\" type=\"multinuc\"/>\n"
    "</relations>\n</header>\n<body>\n"
    "<segment id=\"1\" parent=\"7\" relname=\"cause\">We mixed the flour,</segment>\n"
    "<segment id=\"2\" parent=\"5\" relname=\"elaboration\">kneaded the dough</segment>\n"
    "<segment id=\"3\" parent=\"6\" relname=\"joint\">and let it rest.</segment>\n"
    "<segment id=\"4\" parent=\"6\" relname=\"joint\">Then we baked it.</segment>\n"
    "<group id=\"5\" type=\"span\" parent=\"7\" relname=\"span\"/>\n"
    "<group id=\"6\" type=\"multinuc\" parent=\"5\" relname=\"span\"/>\n"
    "<group id=\"7\" type=\"span\"/>\n</body>\n</rst>\n";

struct cli_result {
  int code = -1;
  std::string out;
  std::string err;
};

class CliTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(test->test_suite_name()) + "_" + test->name();
    std::replace(name.begin(), name.end(), '/', '_');
    dir_ = fs::temp_directory_path() / ("tessmark_cli_" + name);
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string write(const std::string& name, const std::string& content) {
    fs::path path = dir_ / name;
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << content;
    return path.string();
  }
  std::string read(const fs::path& path) const {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  // Runs tessmark in the scratch folder with `args` (already quoted where needed). A run that
  // hangs (on a FIFO, say) is ended after a minute and fails with 124.
  cli_result run(const std::string& args) {
    fs::path out = dir_ / ".stdout";
    fs::path err = dir_ / ".stderr";
    std::string command = "cd '" + dir_.string() + "' && timeout 60 '" + TESSMARK_BIN + "' " +
                          args + " >'" + out.string() + "' 2>'" + err.string() + "'";
    int status = std::system(command.c_str());
    cli_result result;
    result.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.out = read(out);
    result.err = read(err);
    return result;
  }

  fs::path dir_;
};

}  // namespace cli_test
