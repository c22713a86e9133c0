// The tessmark command line, run as a separate program.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::size_t line_count(const std::string& text) {
  return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

struct cli_result {
  int code = -1;
  std::string out;
  std::string err;
};

class CliTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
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

  // Runs tessmark in the scratch folder with `args` (already quoted where needed).
  cli_result run(const std::string& args) {
    fs::path out = dir_ / ".stdout";
    fs::path err = dir_ / ".stderr";
    std::string command = "cd '" + dir_.string() + "' && '" + TESSMARK_BIN + "' " + args + " >'" +
                          out.string() + "' 2>'" + err.string() + "'";
    int status = std::system(command.c_str());
    cli_result result;
    result.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.out = read(out);
    result.err = read(err);
    return result;
  }

  fs::path dir_;
};

TEST_F(CliTest, HelpDocumentsOptionsAndExitCodes) {
  cli_result r = run("--help");
  EXPECT_EQ(r.code, 0);
  for (const char* text :
       {"--source sgml|rs3|dis", "      dis", "--multinuc-list", "--logical-structure",
        "--spans-in-structure", "--relation-records", "--signals TYPES", "--xml", "--tree-statistics", "--dis-harvest",
        "--warnings", "-C DIR", "--quiet", "Exit status", "  3  "}) {
    EXPECT_NE(r.out.find(text), std::string::npos) << text;
  }
}

struct usage_case {
  const char* name;
  std::string args;
  std::string message;
};

// Test names show the case name rather than the bytes of the case.
void PrintTo(const usage_case& c, std::ostream* os) { *os << c.name; }

class CliUsageTest : public CliTest, public ::testing::WithParamInterface<usage_case> {};

TEST_P(CliUsageTest, ExitsWithTwo) {
  cli_result r = run(GetParam().args);
  EXPECT_EQ(r.code, 2);
  EXPECT_NE(r.err.find(GetParam().message), std::string::npos) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_FALSE(fs::exists(dir_ / "RST_log.txt"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CliUsageTest,
    ::testing::Values(
        usage_case{"NoArguments", "", "You must select at least one action to perform!\n"},
        usage_case{"WarningsOnly", "--warnings a.sgml",
                   "You must select at least one action to perform!\n"},
        usage_case{"NoFile", "--source rs3 --xml", "You must select at least one SGML file!\n"},
        usage_case{"UnknownOption", "--bogus a.sgml", "unknown option '--bogus'"},
        usage_case{"UnknownSource", "--source xml --xml a.sgml",
                   "unknown source 'xml' (use sgml, rs3, dis)"},
        usage_case{"SourceWithoutValue", "--xml a.sgml --source", "--source needs a value"},
        usage_case{"FlagWithValue", "--xml=yes a.sgml", "option '--xml' takes no value"},
        usage_case{"RunDirectoryMissing", "--xml a.sgml -C", "-C needs a directory"},
        usage_case{"RunDirectoryAbsent", "--dis-harvest a.dis -C nowhere", "is not a directory"},
        usage_case{"SignalsWithoutValue", "--source rs3 --relation-records a.rs4 --signals",
                   "--signals needs a list of signal types"},
        usage_case{"SignalsEmpty", "--source rs3 --relation-records --signals=, a.rs4",
                   "--signals needs at least one signal type"},
        usage_case{"SignalsFromSgml", "--relation-records --signals dm a.sgml",
                   "--signals needs --source rs3"},
        usage_case{"SignalsWithoutRecords", "--source rs3 --xml --signals dm a.rs4",
                   "--signals needs --relation-records"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CliTest, FatalAnnotationErrorExitsWithThree) {
  write("multinuclear_relations_vindel.txt", "joint\n");
  write("bad.sgml", "<span id=5001>\n  <span id=5002>\n");
  cli_result r = run("--relation-records --tree-statistics bad.sgml");
  EXPECT_EQ(r.code, 3);
  EXPECT_EQ(r.err, "Error: < is missing!\n");
  EXPECT_EQ(r.out, "[" + (dir_ / "bad.sgml").string() + "]\n\tError: < is missing!\n");
  EXPECT_FALSE(fs::exists(dir_ / "RST_log.txt"));
  EXPECT_FALSE(fs::exists(dir_ / "statistics.pl"));
  EXPECT_FALSE(fs::exists(dir_ / "bad.sgml.lorvan"));
}

TEST_F(CliTest, RunFailureExitsWithOneNamingTheFileAndLine) {
  write("multinuclear_relations_vindel.txt", "joint\n");
  write("t.sgml", "<span id=5001>\n<node id=x12 parent=5001 relname=span>a</node>\n");
  cli_result r = run("--xml t.sgml");
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find((dir_ / "t.sgml").string() + ":2: 'x12' is not a valid integer"),
            std::string::npos)
      << r.err;
  EXPECT_FALSE(fs::exists(dir_ / "RST_log.txt"));
}

// A signal that cannot be read ends the run naming file and line, as a bad id does.
TEST_F(CliTest, SignalWithAnInvalidTokenExitsWithOne) {
  write("t.rs4",
        "<segment id=\"1\" parent=\"2\" relname=\"cause\">It rained ,</segment>\n"
        "<segment id=\"2\">so we stayed .</segment>\n"
        "<signal source=\"1\" type=\"dm\" tokens=\"4,x\"/>\n");
  cli_result r = run("--source rs3 --relation-records --signals dm t.rs4");
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find((dir_ / "t.rs4").string() + ":3: 'x' is not a valid integer"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(run("--source rs3 --relation-records --signals lexical t.rs4").code, 0)
      << "signals of other types are not read";
  EXPECT_EQ(read(dir_ / "t.rs4.lorvan"),
            "cause#False#False#False#SN#<1> It rained ,#1#1#<2> so we stayed .#2#2#" +
                (dir_ / "t.rs4.lorvan").string() + "#0######\r\n");
}

TEST_F(CliTest, MalformedDisTreeExitsWithOneAndWritesNothingForIt) {
  write("good.dis", "( Root (leaf 1) (text _!fine_!) )\n");
  write("t.dis",
        "( Root (span 1 2)\n  ( Nucleus (leaf 1) (rel2par span) (text _!a_!) )\n"
        "  ( Satellite (leaf 2) (rel2par e) (text _!b_!) \n");
  cli_result r = run("--source dis --xml --relation-records good.dis t.dis");
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find((dir_ / "t.dis").string() + ":3: '(' is never closed"), std::string::npos)
      << r.err;
  EXPECT_TRUE(fs::exists(dir_ / "good.dis.xml"));
  EXPECT_FALSE(fs::exists(dir_ / "t.dis.xml"));
  EXPECT_FALSE(fs::exists(dir_ / "t.dis.lorvan"));
  EXPECT_FALSE(fs::exists(dir_ / "RST_log.txt"));
}

TEST_F(CliTest, DefaultMultinucListIsInTheStartDirectory) {
  write("t.sgml", "<span id=5001>\n");
  cli_result r = run("--xml t.sgml");
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find((dir_ / "multinuclear_relations_vindel.txt").string()), std::string::npos)
      << r.err;
}

TEST_F(CliTest, RelativeFilesResolveAgainstTheStartDirectoryAndOutputsGoToRunDirectory) {
  write("in/a.dis", "(rel2par cause)\n");
  fs::create_directories(dir_ / "out");
  cli_result r = run("--dis-harvest -C out ./in/a.dis");
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "[" + (dir_ / "in" / "a.dis").string() + "]\n");
  EXPECT_EQ(r.err, "Done!\n");
  EXPECT_EQ(read(dir_ / "out" / "dis_relations.txt"), "cause\r\n");
  EXPECT_EQ(read(dir_ / "out" / "RST_log.txt"), "[" + (dir_ / "in" / "a.dis").string() + "]\r\n");
  EXPECT_FALSE(fs::exists(dir_ / "RST_log.txt"));
}

TEST_F(CliTest, QuietPrintsNoLog) {
  write("a.dis", "(rel2par cause)\n");
  cli_result r = run("--quiet --dis-harvest a.dis");
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_TRUE(fs::exists(dir_ / "RST_log.txt"));
}

TEST_F(CliTest, DisHarvestOverTheCorpusWritesSortedNames) {
  std::vector<std::string> files;
  fs::path corpus = fs::path(CORPUS_DIR) / "dis";
  if (!fs::is_directory(corpus)) GTEST_SKIP() << "no corpus at " << CORPUS_DIR;
  std::string args = "--quiet --dis-harvest";
  for (const auto& entry : fs::directory_iterator(corpus)) {
    if (entry.path().extension() == ".dis") args += " '" + entry.path().string() + "'";
  }
  cli_result r = run(args);
  ASSERT_EQ(r.code, 0) << r.err;
  std::string content = read(dir_ / "dis_relations.txt");
  std::vector<std::string> names;
  for (std::size_t pos = 0; pos < content.size();) {
    std::size_t end = content.find("\r\n", pos);
    ASSERT_NE(end, std::string::npos) << "every line ends with CR LF";
    names.push_back(content.substr(pos, end - pos));
    pos = end + 2;
  }
  EXPECT_GT(names.size(), 10u);
  EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
  EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end()) << "no duplicates";
  EXPECT_EQ(std::count(names.begin(), names.end(), "span"), 0);
  EXPECT_EQ(std::count(names.begin(), names.end(), "elaboration-additional"), 1);
}

// The bundled samples convert cleanly with every output.
TEST_F(CliTest, SamplesConvert) {
  fs::copy(fs::path(TEST_ROOT_DIR) / ".." / "samples", dir_, fs::copy_options::recursive);
  dir_ /= "sgml";
  cli_result sgml =
      run("--logical-structure --relation-records --xml --tree-statistics --warnings "
          "library_hours.sgml");
  EXPECT_EQ(sgml.code, 0) << sgml.err;
  EXPECT_EQ(sgml.err, "Done!\n");
  EXPECT_EQ(sgml.out.find("Error"), std::string::npos) << sgml.out;
  EXPECT_EQ(line_count(read(dir_ / "library_hours.sgml.lorvan")), 4);

  dir_ = dir_.parent_path() / "rs3";
  cli_result rs3 =
      run("--source rs3 --logical-structure --spans-in-structure --relation-records --xml "
          "--tree-statistics --warnings bread.rs3");
  EXPECT_EQ(rs3.code, 0) << rs3.err;
  EXPECT_EQ(rs3.out.find("Error"), std::string::npos) << rs3.out;
  EXPECT_EQ(line_count(read(dir_ / "bread.rs3.lorvan")), 5);

  dir_ = dir_.parent_path() / "dis";
  cli_result dis = run("--dis-harvest bridge.dis garden.dis");
  EXPECT_EQ(dis.code, 0) << dis.err;
  EXPECT_EQ(read(dir_ / "dis_relations.txt"),
            "Circumstance\r\nconsequence\r\ndisjunction\r\nelaboration\r\n");
  dir_ = dir_.parent_path();
}

}  // namespace
