// The tessmark command line, run as a separate program.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "cli_fixture.h"

namespace {

namespace fs = std::filesystem;
using cli_test::bread_rs3;
using cli_test::cli_result;
using cli_test::CliTest;

std::size_t line_count(const std::string& text) {
  return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

TEST_F(CliTest, HelpDocumentsOptionsAndExitCodes) {
  cli_result r = run("--help");
  EXPECT_EQ(r.code, 0);
  // The spaces inside some fragments matter. "--dis " with its trailing space is not satisfied by
  // "--dis-harvest" or "--dis-binary", and the indented "      dis" needs an entry of its own,
  // because "sgml|rs3|dis" alone would not match it. "  3  " looks for the row of that exit
  // status.
  for (const char* text : {"--source sgml|rs3|dis",
                           "      dis",
                           "--multinuc-list",
                           "--logical-structure",
                           "--spans-in-structure",
                           "--relation-records",
                           "--signals TYPES",
                           "--xml",
                           "--tree-statistics",
                           "--dis-harvest",
                           "--dis ",
                           "--dis-binary",
                           "--rsd",
                           "--warnings",
                           "-C DIR",
                           "-j N",
                           "--quiet",
                           "--discard-annotations",
                           "--evaluate PRED_DIR",
                           "--per-document OUT",
                           "--per-relation OUT",
                           "--confusion OUT",
                           "--html OUT",
                           "--relation-classes MAP",
                           "--disrpt PREFIX",
                           "--conllu DIR",
                           "--underscore",
                           "Exit status",
                           "  3  ",
                           "not one tree"}) {
    EXPECT_NE(r.out.find(text), std::string::npos) << text;
  }
}

// One command line that must be refused. The name becomes the last part of the test's name, so it
// has to be unique in the table and made of letters, digits or underscores. The args go unquoted
// into the shell command that run() builds, and the message has to occur somewhere in standard
// error.
struct usage_case {
  const char* name;
  std::string args;
  std::string message;
};

// Test names show the case name rather than the bytes of the case.
void PrintTo(const usage_case& c, std::ostream* os) { *os << c.name; }

// Joins the scratch folder with the table of cases. The names of parameterized tests contain
// slashes, which SetUp() turns into underscores, so every case gets one flat folder of its own,
// such as tessmark_cli_Cases_CliUsageTest_ExitsWithTwo_NoArguments.
class CliUsageTest : public CliTest, public ::testing::WithParamInterface<usage_case> {};

// The folder is empty, so the files named in the args do not exist. Getting 2 and the usage
// message, not a file error, shows that the options are judged before an input is opened. Empty
// standard output and the absent log show that no conversion began.
TEST_P(CliUsageTest, ExitsWithTwo) {
  cli_result r = run(GetParam().args);
  EXPECT_EQ(r.code, 2);
  EXPECT_NE(r.err.find(GetParam().message), std::string::npos) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_FALSE(fs::exists(dir_ / "RST_log.txt"));
}

// Where a value is to be missing, the option stands last, since a following word would be taken as
// its value. "--signals=," is a different case: a value is there, but splitting it at the comma
// leaves no type. The ConlluAbsent message stops at the opening quote because the scratch path
// would follow it.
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
                   "--signals needs --relation-records"},
        usage_case{"JobsWithoutNumber", "--xml a.sgml -j",
                   "-j needs a number of files to convert at once"},
        usage_case{"NoJobs", "--xml -j 0 a.sgml", "-j: '0' is not a number of files from 1"},
        usage_case{"JobsNotANumber", "--xml -jtwo a.sgml",
                   "-j: 'two' is not a number of files from 1"},
        usage_case{"DisrptWithoutPrefix", "--source rs3 a.rs4 --disrpt",
                   "--disrpt needs the prefix of the three files"},
        usage_case{"DisrptWithoutConllu", "--source rs3 --disrpt out a.rs4",
                   "--disrpt needs --conllu DIR"},
        usage_case{"ConlluAbsent", "--source rs3 --disrpt out --conllu nowhere a.rs4",
                   "--conllu: '"},
        usage_case{"UnderscoreWithoutDisrpt", "--source rs3 --xml --underscore a.rs4",
                   "--underscore needs --disrpt"},
        usage_case{"ClassesWithoutScoresOrDisrpt", "--xml --relation-classes m.tab a.sgml",
                   "--relation-classes goes with --evaluate or --disrpt"}),
    [](const auto& info) { return std::string(info.param.name); });

// A fatal error has its own status, 3, while an unreadable number ends a run with 1. The relation
// list is written first because an SGML run without one already fails with status 1, and the
// annotation error would never be reached. Although statistics and records were both asked for,
// neither they nor the log may appear.
TEST_F(CliTest, FatalAnnotationErrorExitsWithThree) {
  write("multinuclear_relations_vindel.txt", "joint\n");
  write("bad.sgml", "<span id=5001>\n  <span id=5002>\n");
  cli_result r = run("--relation-records --tree-statistics bad.sgml");
  EXPECT_EQ(r.code, 3);
  // Only the console names the file and line; the log keeps the message as it is.
  EXPECT_EQ(r.err, (dir_ / "bad.sgml").string() + ":2: Error: < is missing!\n");
  EXPECT_EQ(r.out, "[" + (dir_ / "bad.sgml").string() + "]\n\tError: < is missing!\n");
  EXPECT_FALSE(fs::exists(dir_ / "RST_log.txt"));
  EXPECT_FALSE(fs::exists(dir_ / "statistics.pl"));
  EXPECT_FALSE(fs::exists(dir_ / "bad.sgml.lorvan"));
}

// A fatal error in the third of five files: at four jobs the run ends as at one, with the
// same status, the same lines on both outputs and the same files.
TEST_F(CliTest, AFatalErrorEndsARunOfFourJobsAsARunOfOne) {
  // A valid text of two segments: 2 is the cause of 1, and 1 hangs under span 5001. It is used for
  // the four good files, so whatever ends the run can come from 3.sgml alone.
  const std::string tree =
      "<node id=1 parent=5001 relname=span>The road was icy,</node>\n"
      "<node id=2 parent=1 relname=cause>because it froze overnight.</node>\n"
      "<span id=5001>\n";
  std::vector<cli_result> results;
  std::vector<std::set<std::string>> listings;
  for (const char* jobs : {"1", "4"}) {
    // Both runs use the same folder, because its path is part of the messages that are compared
    // below. It is emptied in between, or the outputs of the first run would show up in the
    // listing of the second and hide a difference.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    write("multinuclear_relations_vindel.txt", "joint\n");
    for (const char* name : {"1.sgml", "2.sgml", "4.sgml", "5.sgml"}) write(name, tree);
    write("3.sgml", "<span id=5001>\n  <span id=5002>\n");
    results.push_back(run(std::string("-j ") + jobs +
                          " --logical-structure --relation-records --xml --tree-statistics "
                          "1.sgml 2.sgml 3.sgml 4.sgml 5.sgml"));
    // A set makes the comparison independent of the order in which the directory is read. run()
    // leaves its .stdout and .stderr files here in both rounds, so they do not disturb the
    // equality.
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_)) names.insert(entry.path().filename());
    listings.push_back(names);
  }
  EXPECT_EQ(results[0].code, 3);
  EXPECT_EQ(results[1].code, results[0].code);
  EXPECT_EQ(results[1].out, results[0].out);
  EXPECT_EQ(results[1].err, results[0].err);
  EXPECT_EQ(results[0].err, (dir_ / "3.sgml").string() + ":2: Error: < is missing!\n");
  EXPECT_EQ(listings[1], listings[0]);
  // With one job, files 1 and 2 are finished before the third fails, and 4 is not begun. Since the
  // listings are equal, the same holds at four jobs, where a later file could be under way when
  // the error is found: nothing of it may remain.
  EXPECT_TRUE(listings[0].count("2.sgml.xml"));
  EXPECT_FALSE(listings[0].count("4.sgml.xml"));
}

// The bad id stands on the second line, and the message has to give that line and the offending
// text 'x12'. This counts as a failed run with status 1, not as a fatal annotation error with 3,
// and no log is saved.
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
  // The token list "4,x" starts with a good number, so the message must name the one bad element,
  // 'x', and not the whole list. The signal is on the third line, which is the line reported.
  write("t.rs4",
        "<segment id=\"1\" parent=\"2\" relname=\"cause\">It rained ,</segment>\n"
        "<segment id=\"2\">so we stayed .</segment>\n"
        "<signal source=\"1\" type=\"dm\" tokens=\"4,x\"/>\n");
  cli_result r = run("--source rs3 --relation-records --signals dm t.rs4");
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find((dir_ / "t.rs4").string() + ":3: 'x' is not a valid integer"),
            std::string::npos)
      << r.err;
  // The same text converts once another signal type is chosen: the dm signal is passed over before
  // its tokens are parsed, so the bad 'x' is never met.
  EXPECT_EQ(run("--source rs3 --relation-records --signals lexical t.rs4").code, 0)
      << "signals of other types are not read";
  // Segment 1 is the satellite of segment 2, hence SN with the satellite's text first. The run of
  // separators after the 0 stands for empty annotation fields: no marker was taken from the signal
  // that was passed over.
  EXPECT_EQ(read(dir_ / "t.rs4.lorvan"),
            "cause#False#False#False#SN#<1> It rained ,#1#1#<2> so we stayed .#2#2#" +
                (dir_ / "t.rs4.lorvan").string() + "#0######\r\n");
}

TEST_F(CliTest, MalformedDisTreeExitsWithOneAndWritesNothingForIt) {
  write("good.dis", "( Root (leaf 1) (text _!fine_!) )\n");
  write("t.dis",
        "( Root (span 1 2)\n  ( Nucleus (leaf 1) (rel2par span) (text _!a_!) )\n"
        "  ( Satellite (leaf 2) (rel2par e) (text _!b_!) \n");
  // good.dis stands first, so its XML is complete when the second file fails. The run stops there
  // without saving a log, unlike the file errors that let a run reach "Done!".
  cli_result r = run("--source dis --xml --relation-records good.dis t.dis");
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find((dir_ / "t.dis").string() + ":3: '(' is never closed"), std::string::npos)
      << r.err;
  EXPECT_TRUE(fs::exists(dir_ / "good.dis.xml"));
  EXPECT_FALSE(fs::exists(dir_ / "t.dis.xml"));
  EXPECT_FALSE(fs::exists(dir_ / "t.dis.lorvan"));
  EXPECT_FALSE(fs::exists(dir_ / "RST_log.txt"));
}

// A text that is not one tree gets none of the exchange outputs and one message; the others
// and its other outputs are written, and the run reaches "Done!" but exits with 1.
TEST_F(CliTest, TextThatIsNotOneTreeSkipsItsExchangeOutputsAndExitsWithOne) {
  const std::string group12 = "<group id=\"12\" type=\"span\"/>\n";
  write("good.rs3", "<segment id=\"1\" parent=\"12\" relname=\"span\">a</segment>\n" + group12);
  // In roots.rs3 segment 1 hangs under group 12 and segment 2 under group 40, and neither group
  // has a parent, which gives two roots. good.rs3 is the same text without the second pair and so
  // has a single root.
  write("roots.rs3",
        "<segment id=\"1\" parent=\"12\" relname=\"span\">a</segment>\n"
        "<segment id=\"2\" parent=\"40\" relname=\"span\">b</segment>\n" +
            group12 + "<group id=\"40\" type=\"span\"/>\n");
  // The faulty file comes first, so the outputs of good.rs3 prove that the run went on after it.
  // --quiet silences standard output, yet the error must still reach standard error, once for
  // three skipped formats, and the log file.
  cli_result r = run("--quiet --source rs3 --dis --dis-binary --rsd --xml roots.rs3 good.rs3");
  EXPECT_EQ(r.code, 1);
  const std::string error = (dir_ / "roots.rs3").string() +
                            ": several roots (groups 12 and 40): no .dis or .rsd is written";
  EXPECT_EQ(r.err, error + "\nDone!\n");
  EXPECT_NE(read(dir_ / "RST_log.txt").find("\t" + error + "\r\n"), std::string::npos);
  for (const char* suffix : {".dis", ".binary.dis", ".rsd"}) {
    EXPECT_FALSE(fs::exists(dir_ / (std::string("roots.rs3") + suffix))) << suffix;
    EXPECT_TRUE(fs::exists(dir_ / (std::string("good.rs3") + suffix))) << suffix;
  }
  EXPECT_TRUE(fs::exists(dir_ / "roots.rs3.xml"));
}

// A run-wide output never replaces an input of its own run: a forgotten OUT, a predicted file,
// MAP, or a FILE named like a run-wide file (directly, or through a link) is refused with 2
// before anything is read, and every file stays as it was.
TEST_F(CliTest, RunWideOutputsNeverReplaceAnInputOfTheirRun) {
  // Two files in out carry names the program writes itself: statistics.pl is really an RS3 text,
  // and RST_log.txt is a link to gold/b.rs4. With -C out, writing the statistics or the log would
  // therefore overwrite an input.
  write("gold/a.rs4", bread_rs3);
  write("gold/b.rs4", bread_rs3);
  write("pred/a.rs4", bread_rs3);
  write("map.tsv", "cause\tcause\n");
  write("out/statistics.pl", bread_rs3);
  fs::create_symlink(dir_ / "gold/b.rs4", dir_ / "out/RST_log.txt");
  struct refused {
    const char* args;
    const char* input;  // as the message names it
  };
  // Comparing paths as typed would miss several of these: gold/../gold/a.rs4 and gold/a.rs4 are
  // one file, as are ./map.tsv and map.tsv. In the fifth case no path is repeated at all; the log
  // reaches gold/b.rs4 through the link. In the last, the relation list is itself the file the log
  // would be written to.
  const refused cases[] = {
      {"--source rs3 --evaluate pred --per-document gold/../gold/a.rs4 gold/b.rs4 gold/a.rs4",
       "gold/a.rs4"},
      {"--source rs3 --evaluate pred --per-document pred/a.rs4 gold/a.rs4", "pred/a.rs4"},
      {"--source rs3 --evaluate pred --relation-classes map.tsv --per-document ./map.tsv "
       "gold/a.rs4",
       "map.tsv"},
      {"--source rs3 --tree-statistics -C out out/statistics.pl", "out/statistics.pl"},
      {"--source rs3 --xml -C out gold/b.rs4", "gold/b.rs4"},
      {"--xml --multinuc-list out/RST_log.txt -C out gold/a.rs4", "out/RST_log.txt"},
  };
  for (const refused& c : cases) {
    SCOPED_TRACE(c.args);
    cli_result r = run(c.args);
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find("is an input of this run ("), std::string::npos) << r.err;
    // The closing quote and bracket tie the expected name to the end of the quoted path, so a
    // longer name that merely contains it does not match.
    EXPECT_NE(r.err.find(std::string(c.input) + "')"), std::string::npos) << r.err;
    // read() follows links, so for out/RST_log.txt this compares the content of gold/b.rs4.
    // Wrapping "map.tsv" in std::string makes == compare characters; between two const char
    // pointers it would compare addresses.
    EXPECT_EQ(read(dir_ / c.input), c.input == std::string("map.tsv") ? "cause\tcause\n"
                                                                      : bread_rs3);
    EXPECT_FALSE(fs::exists(dir_ / "gold/a.rs4.xml"));
    EXPECT_FALSE(fs::exists(dir_ / "gold/b.rs4.xml"));
  }
  // Another name is fine.
  EXPECT_EQ(run("--source rs3 --evaluate pred --per-document t.tsv gold/a.rs4").code, 0);
  EXPECT_TRUE(fs::exists(dir_ / "t.tsv"));
}

// What cannot be written to standard output is no success; a conversion still saves its log.
TEST_F(CliTest, AStandardOutputThatCannotBeWrittenFailsTheRun) {
  // Every write to the Linux device /dev/full fails as if the disk were full. Systems without it
  // skip the test.
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
  write("t.rs3", bread_rs3);
  write("pred/t.rs3", bread_rs3);
  // The conversion has to stay last. Each round overwrites .stderr, and the checks after the loop
  // for "Done!" and the log are about the conversion, not about --check or --evaluate.
  for (const char* args : {"--source rs3 --check t.rs3", "--source rs3 --evaluate pred t.rs3",
                           "--source rs3 --xml t.rs3"}) {
    SCOPED_TRACE(args);
    // run() always sends standard output to a file, so the command is built by hand here. It has
    // no timeout, which means a hanging program would hang the test.
    const std::string command = "cd '" + dir_.string() + "' && '" + TESSMARK_BIN + "' " + args +
                                " >/dev/full 2>'" + (dir_ / ".stderr").string() + "'";
    const int status = std::system(command.c_str());
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 1);
    EXPECT_NE(read(dir_ / ".stderr").find("tessmark: the standard output could not be written"),
              std::string::npos)
        << read(dir_ / ".stderr");
  }
  EXPECT_NE(read(dir_ / ".stderr").find("Done!\n"), std::string::npos);
  EXPECT_TRUE(fs::exists(dir_ / "RST_log.txt"));
}

// A file that gives no segment (a text of another tool read with the wrong source) is a file
// error: named, nothing written for it, exit 1, and the other files are converted. Its
// annotated record file stays as it is.
TEST_F(CliTest, AFileWithoutSegmentsIsAFileError) {
  write("t.rs3", bread_rs3);
  const std::string dis = write("t.dis", "( Root (leaf 1) (text _!fine_!) )\n");
  // A record with the marker "and" filled in, so that an annotation would be lost if the file were
  // replaced or emptied. The checks below compare it byte for byte.
  const std::string annotated = "joint#False#False#---#NN#a#1#1#b#2#2#/x#0#and#####\r\n";
  write("t.dis.lorvan", annotated);
  cli_result r = run("--quiet --source rs3 --xml --relation-records t.dis t.rs3");
  EXPECT_EQ(r.code, 1);
  const std::string error =
      dis + ": no segment was found in it (is it a file of the chosen source?); nothing was "
            "written for it";
  EXPECT_EQ(r.err, error + "\nDone!\n");
  EXPECT_NE(read(dir_ / "RST_log.txt").find("\t" + error + "\r\n"), std::string::npos);
  EXPECT_FALSE(fs::exists(dir_ / "t.dis.xml"));
  EXPECT_EQ(read(dir_ / "t.dis.lorvan"), annotated);
  EXPECT_TRUE(fs::exists(dir_ / "t.rs3.xml"));
}

// Converting again keeps what annotators wrote: carried annotations win over the signals of
// their record, and the other records still get theirs.
TEST_F(CliTest, CarriedAnnotationsWinOverSignals) {
  std::ifstream fixture(fs::path(TEST_ROOT_DIR) / "golden" / "rs4_signals" / "positions.rs4",
                        std::ios::binary);
  write("p.rs4", std::string(std::istreambuf_iterator<char>(fixture), {}));
  const std::string args = "--source rs3 --relation-records --signals dm p.rs4";
  ASSERT_EQ(run(args).code, 0);
  std::string records = read(dir_ / "p.rs4.lorvan");
  // After the order number a record ends with Marker1, Position1, Marker2, Position2 and Comments,
  // each closed by a #. "#If#Beginning####" thus has the first two set by a signal and the other
  // three empty, and its replacement changes the marker and adds a comment.
  const std::string signalled = "#If#Beginning####\r\n";
  const std::size_t at = records.find(signalled);
  ASSERT_NE(at, std::string::npos) << records;
  records.replace(at, signalled.size(), "#Provided#Beginning###typed by hand#\r\n");
  write("p.rs4.lorvan", records);
  ASSERT_EQ(run(args).code, 0);
  const std::string again = read(dir_ / "p.rs4.lorvan");
  // These three checks belong together: the edited record comes back as typed, the signal's "If"
  // has not returned in any record, and a record nobody touched still has "then" and "End" in its
  // second marker and position.
  EXPECT_NE(again.find("#Provided#Beginning###typed by hand#\r\n"), std::string::npos) << again;
  EXPECT_EQ(again.find(signalled), std::string::npos) << again;
  EXPECT_NE(again.find("###then#End##\r\n"), std::string::npos) << again;
}

// No list is written and none is named, so the run has to fail, and the path in the message shows
// where it looked.
TEST_F(CliTest, DefaultMultinucListIsInTheStartDirectory) {
  write("t.sgml", "<span id=5001>\n");
  cli_result r = run("--xml t.sgml");
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find((dir_ / "multinuclear_relations_vindel.txt").string()), std::string::npos)
      << r.err;
}

// -C comes before the input on the command line, yet ./in/a.dis is still looked up from the start
// directory; only the outputs move to out. The path is reported in full and without the "./". The
// same log line ends with LF on the console and with CR LF in the file.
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
    // Each path gets its own quotes because the shell splits the command at spaces. Files with
    // other extensions are left out, and the order in which the directory is read does not matter,
    // since the result must be sorted.
    if (entry.path().extension() == ".dis") args += " '" + entry.path().string() + "'";
  }
  cli_result r = run(args);
  ASSERT_EQ(r.code, 0) << r.err;
  std::string content = read(dir_ / "dis_relations.txt");
  std::vector<std::string> names;
  // Splits at CR LF and steps over both bytes. For "a\r\nbc\r\n" the ends are found at 1 and 5,
  // pos goes 0, 3, 7, and 7 is the size, so the loop stops. A last line without CR LF fails the
  // assertion, which also keeps npos out of the arithmetic.
  for (std::size_t pos = 0; pos < content.size();) {
    std::size_t end = content.find("\r\n", pos);
    ASSERT_NE(end, std::string::npos) << "every line ends with CR LF";
    names.push_back(content.substr(pos, end - pos));
    pos = end + 2;
  }
  EXPECT_GT(names.size(), 10u);
  // The order is by bytes, so capitals come before small letters. adjacent_find sees equal
  // neighbours only, so it rules out duplicates just because the list is known to be sorted.
  EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
  EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end()) << "no duplicates";
  EXPECT_EQ(std::count(names.begin(), names.end(), "span"), 0);
  EXPECT_EQ(std::count(names.begin(), names.end(), "elaboration-additional"), 1);
}

// The bundled samples convert cleanly with every output.
TEST_F(CliTest, SamplesConvert) {
  // The samples are copied because outputs are written next to their inputs; converting them in
  // place would leave files in the source tree.
  fs::copy(fs::path(TEST_ROOT_DIR) / ".." / "samples", dir_, fs::copy_options::recursive);
  // run() and read() work in dir_, so pointing it at a subfolder makes that the start directory.
  // It moves on to rs3 and dis below.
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
  // Back to the scratch folder itself. TearDown() removes whatever dir_ names, so without this
  // step sgml, rs3 and the rest of the copy would stay behind in the temporary directory.
  dir_ = dir_.parent_path();
}

// A small RS3 text: cause(1, elaboration(2, joint(3, 4))).
struct fatal_case {
  // The name also selects the relation list in the test body, where "MultinucListFull" gets the
  // overlong one, so renaming that case here means changing it there too.
  const char* name;
  const char* file;
  std::string content;
  std::string args;
  std::string where;  // after the scratch folder
  std::string message;
};

class CliFatalTest : public CliTest, public ::testing::WithParamInterface<fatal_case> {};

TEST_P(CliFatalTest, StandardErrorNamesFileAndLine) {
  const fatal_case& c = GetParam();
  std::string list;
  for (int i = 1; i <= 101; ++i) list += "r" + std::to_string(i) + "\n";
  write("multinuclear_relations_vindel.txt", c.name == std::string("MultinucListFull") ? list : "");
  write(c.file, c.content);
  cli_result r = run("--quiet " + c.args + " " + c.file);
  EXPECT_EQ(r.code, 3);
  // The whole of standard error is compared, so nothing may stand before the path or follow the
  // message, not even "Done!".
  EXPECT_EQ(r.err, dir_.string() + "/" + c.where + c.message + "\n");
  EXPECT_FALSE(fs::exists(dir_ / "RST_log.txt"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CliFatalTest,
    ::testing::Values(
        fatal_case{"Rs3Redeclared", "t01.rs3",
                   "<rst>\n<body>\n<segment id=\"1\">a</segment>\n<segment id=\"1\">b</segment>\n",
                   "--source rs3 --xml", "t01.rs3:4: ", "Error: node redeclared in RST tree!"},
        fatal_case{"SgmlTextLine", "s.sgml", "<span id=5001>\nloose text\n", "--xml",
                   "s.sgml:2: ", "Error: < is missing!"},
        fatal_case{
            "MultinucListFull", "s.sgml", "<span id=5001>\n", "--xml",
            "multinuclear_relations_vindel.txt:101: ", "Error: too many multinuclear relations!"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CliTest, UnclosedSegmentEndsTheRunNamingItsLine) {
  std::string text = bread_rs3;
  text.replace(text.find("kneaded the dough</segment>"), 27, "kneaded the dough");
  write("t01.rs3", text);
  cli_result r = run("--source rs3 --relation-records t01.rs3");
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.err,
            "tessmark: " + (dir_ / "t01.rs3").string() + ":11: segment 2 has no closing tag\n");
  EXPECT_FALSE(fs::exists(dir_ / "t01.rs3.lorvan"));
}

TEST_F(CliTest, PathsThatARecordCannotHoldAreRefusedForRelationRecords) {
  // A record separates its fields with # and ends with a line break, and it contains the path of
  // its own file, so any of these characters would split it wrongly. The single quotes hand them
  // to the program unchanged.
  for (const char* folder : {"a#b", "line\nbreak", "carriage\rreturn"}) {
    write(std::string(folder) + "/t.rs3", bread_rs3);
    const std::string quoted = "'" + std::string(folder) + "/t.rs3'";
    cli_result r = run("--source rs3 --xml --relation-records " + quoted);
    EXPECT_EQ(r.code, 1) << folder;
    EXPECT_NE(r.err.find("rename the file or folder"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(dir_ / folder / "t.rs3.lorvan")) << folder;
    // The refusal covers the whole file, XML included, and has to be checked before the second
    // run, which writes that XML.
    EXPECT_FALSE(fs::exists(dir_ / folder / "t.rs3.xml")) << folder;
    // The other outputs do not record the path, so they are written as before.
    EXPECT_EQ(run("--source rs3 --xml " + quoted).code, 0) << folder;
    EXPECT_TRUE(fs::exists(dir_ / folder / "t.rs3.xml")) << folder;
  }
}

TEST_F(CliTest, DeletedCurrentDirectoryIsAClearFailure) {
  fs::create_directories(dir_ / "gone");
  // The shell enters the folder, deletes it from there and then starts the program, which so has
  // no current directory. The folder is made again afterwards because the next call needs one to
  // enter. Outputs are given by absolute path, as relative ones could not be created.
  auto run_in_gone = [&](const std::string& args) {
    std::string command = "cd '" + (dir_ / "gone").string() + "' && rmdir ../gone && '" +
                          TESSMARK_BIN + "' " + args + " >'" + (dir_ / "out").string() + "' 2>'" +
                          (dir_ / "err").string() + "'";
    int status = std::system(command.c_str());
    fs::create_directories(dir_ / "gone");
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  // Help needs no directory, so it has to work even here; a conversion must resolve its files and
  // fails with a plain message.
  EXPECT_EQ(run_in_gone("--help"), 0);
  EXPECT_NE(read(dir_ / "out").find("Usage: tessmark"), std::string::npos);
  EXPECT_EQ(run_in_gone("--xml t.rs3"), 1);
  EXPECT_NE(read(dir_ / "err").find("cannot find the current directory"), std::string::npos)
      << read(dir_ / "err");
}

TEST_F(CliTest, SmallStackLimitIsEnough) {
  write("t.rs3", bread_rs3);
  // ulimit -s counts in kilobytes and applies to the shell and what it starts, so the program runs
  // with a 72 KB stack. An overflow would kill it and give a nonzero status.
  std::string command = "cd '" + dir_.string() + "' && ulimit -s 72 && '" + TESSMARK_BIN +
                        "' --quiet --source rs3 --relation-records --xml t.rs3 2>'" +
                        (dir_ / "err").string() + "'";
  int status = std::system(command.c_str());
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << read(dir_ / "err");
  // One record each for the cause, the elaboration and the joint.
  EXPECT_EQ(line_count(read(dir_ / "t.rs3.lorvan")), 3u);
}

// A 64 KB file system, filled up before the run, so that every output fails to be written.
// Mounting needs root; elsewhere the cases are skipped.
class CliFullDiskTest : public CliTest,
                        public ::testing::WithParamInterface<std::pair<const char*, const char*>> {
 protected:
  // The base SetUp() has to run first, since it empties and creates the folder that holds the
  // mount point. The user is checked before the mount is tried, so without root no mount command
  // runs. A skip leaves mounted_ false.
  void SetUp() override {
    CliTest::SetUp();
    disk_ = dir_ / "disk";
    fs::create_directories(disk_);
    std::string mount = "mount -t tmpfs -o size=64k tmpfs '" + disk_.string() + "' 2>/dev/null";
    if (geteuid() != 0 || std::system(mount.c_str()) != 0) {
      GTEST_SKIP() << "a size-limited tmpfs cannot be mounted here (needs root); skipped";
    }
    mounted_ = true;
  }
  // TearDown() also runs after a skip, hence the flag. Unmounting must come before the base
  // removes the folder, because a mount point in use cannot be deleted.
  void TearDown() override {
    if (mounted_) std::system(("umount '" + disk_.string() + "'").c_str());
    CliTest::TearDown();
  }
  // dd has no count, so it writes blocks until the file system has no room left. It then ends with
  // an error, which is the aim, so its status is ignored.
  void fill_disk() {
    std::system(
        ("dd if=/dev/zero of='" + (disk_ / "filler").string() + "' bs=4096 2>/dev/null >/dev/null")
            .c_str());
  }
  fs::path disk_;
  bool mounted_ = false;
};

TEST_P(CliFullDiskTest, FailureNamesTheFileAndKeepsTheOldOne) {
  // The input and the old output are written before the disk is filled, while there is still room.
  // run() keeps .stdout and .stderr in dir_, outside the small disk, so the message can still be
  // captured.
  const auto [args, output] = GetParam();
  write("disk/t.rs3", bread_rs3);
  const std::string old = "cause#True#False#False#SN#a#1#1#b#2#3#x#0#so#####\r\n";
  write(std::string("disk/") + output, old);
  fill_disk();
  cli_result r = run(std::string(args) + " disk/t.rs3");
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find((disk_ / output).string() + ": cannot write the file (No space left"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(read(disk_ / output), old);
  // A failed write may not leave its temporary file behind, where it would go on taking up space
  // on a full disk.
  for (const auto& entry : fs::directory_iterator(disk_)) {
    EXPECT_NE(entry.path().extension(), ".tmp") << entry.path();
  }
}

// The first three outputs are written beside the input, which lies on the small disk. The
// statistics and the log go to the run directory, so -C disk is needed to bring them there.
INSTANTIATE_TEST_SUITE_P(
    Outputs, CliFullDiskTest,
    ::testing::Values(std::pair{"--source rs3 --relation-records", "t.rs3.lorvan"},
                      std::pair{"--source rs3 --logical-structure", "t.rs3_RSTrees.txt"},
                      std::pair{"--source rs3 --xml", "t.rs3.xml"},
                      std::pair{"--source rs3 --tree-statistics -C disk", "statistics.pl"},
                      // The harvest finds no name, so its empty list still fits.
                      std::pair{"--source rs3 --dis-harvest -C disk", "RST_log.txt"}));

// Convert, import into Lorvan, annotate, write back, change the text, convert again.
TEST_F(CliTest, AnnotationsSurviveARoundTripThroughLorvan) {
  // Runs Lorvan in the scratch folder. Successive calls share lorvan.db, so an import, the edits
  // and the writeback act on the same records. Output goes to out and err, apart from the files
  // run() uses.
  auto lorvan = [&](const std::string& args) {
    std::string command = "cd '" + dir_.string() + "' && '" + LORVAN_BIN + "' --db lorvan.db " +
                          args + " >'" + (dir_ / "out").string() + "' 2>'" +
                          (dir_ / "err").string() + "'";
    int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  write("t.rs3", bread_rs3);
  ASSERT_EQ(run("--source rs3 --relation-records t.rs3").code, 0);
  ASSERT_EQ(lorvan("import t.rs3.lorvan"), 0) << read(dir_ / "err");
  ASSERT_EQ(lorvan("set 1 Marker1 so"), 0) << read(dir_ / "err");
  ASSERT_EQ(lorvan("set 2 Comments 'a detail'"), 0);
  ASSERT_EQ(lorvan("set 3 Marker2 and"), 0);
  ASSERT_EQ(lorvan("writeback"), 0) << read(dir_ / "err");
  const std::string annotated = read(dir_ / "t.rs3.lorvan");
  ASSERT_NE(annotated.find("#0#so#####\r\n"), std::string::npos) << annotated;

  // The joint becomes a list, and a segment is added at the end.
  std::string text = bread_rs3;
  // Renames the relation in its declaration and in both segments that use it. The seven characters
  // include the quotes, and the new name does not contain the old, so the loop ends.
  for (std::size_t at; (at = text.find("\"joint\"")) != std::string::npos;) {
    text.replace(at, 7, "\"list\"");
  }
  // Group 7 was the root. It now hangs under the new group 8, and segment 9 is attached to 8 as an
  // evaluation, so the old tree stays whole below the new relation.
  text.replace(text.find("<group id=\"7\" type=\"span\"/>"), 27,
               "<group id=\"7\" type=\"span\" parent=\"8\" relname=\"span\"/>\n"
               "<group id=\"8\" type=\"span\"/>\n"
               "<segment id=\"9\" parent=\"8\" relname=\"evaluation\">It was good.</segment>");
  write("t.rs3", text);
  cli_result r = run("--source rs3 --relation-records t.rs3");
  ASSERT_EQ(r.code, 0) << r.err;

  const std::string from = (dir_ / "t.rs3.lorvan").string();
  const std::string backup = (dir_ / "t.rs3.annotations-1.bak").string();
  // The cause and the elaboration keep "so" and "a detail" because their relation and segments are
  // unchanged, even though a new record now stands first. The list covers the joint's segments
  // under another name, so the marker "and" is not carried over to it.
  EXPECT_EQ(read(dir_ / "t.rs3.lorvan"),
            "evaluation#True#False#---#NS#<1> We mixed the flour, <2> kneaded the dough <3> and "
            "let it rest. <4> Then we baked it.#1#3#<9> It was good.#9#9#" +
                from +
                "#5######\r\n"
                "cause#True#False#False#SN#<1> We mixed the flour,#1#1#<2> kneaded the dough <3> "
                "and let it rest. <4> Then we baked it.#2#3#" +
                from +
                "#0#so#####\r\n"
                "elaboration#False#False#---#SN#<2> kneaded the dough#2#2#<3> and let it rest. "
                "<4> Then we baked it.#3#4#" +
                from +
                "#0#####a detail#\r\n"
                "list#False#False#---#NN#<3> and let it rest.#3#3#<4> Then we baked it.#4#4#" +
                from + "#0######\r\n");
  EXPECT_NE(r.out.find("\tWarning: the annotations of joint (segments 3-3, 4-4) match no new "
                       "record; they are kept in " +
                       backup + "\n"),
            std::string::npos)
      << r.out;
  // The renamed relation is named with its old and new name as well.
  EXPECT_NE(r.out.find("\tWarning: record 3 (segments 3-3 / 4-4): Relation joint is now list\n"),
            std::string::npos)
      << r.out;
  // The two records that kept their annotations are the cause and the elaboration. The one that
  // differs and the one that could not be placed are both the former joint, counted once in each
  // respect.
  EXPECT_EQ(r.err, from +
                       ": 2 records kept their annotations; 1 record differs from its new record "
                       "in Relation, Extended, Embedded, Volitional or Order; 1 annotated record "
                       "could not be placed, the old file is kept as " +
                       backup + "\nDone!\n");
  EXPECT_EQ(read(backup), annotated);
  // Lorvan's import does not take the backup for a record file.
  EXPECT_EQ(lorvan("import t.rs3.annotations-1.bak"), 1);

  // Asked to, a conversion replaces the annotations as it always did.
  ASSERT_EQ(run("--source rs3 --relation-records --discard-annotations t.rs3").code, 0);
  // The file still held "so" before this run, so its absence shows that it was replaced.
  // Annotations given up on request get no second backup.
  EXPECT_EQ(read(dir_ / "t.rs3.lorvan").find("#so#"), std::string::npos);
  EXPECT_FALSE(fs::exists(dir_ / "t.rs3.annotations-2.bak"));
}

}  // namespace

namespace {

// The DISRPT files never replace what the run reads: a FILE or the conllu of a document, also
// when PREFIX reaches it through another folder. Nothing is converted and the input stays.
TEST_F(CliTest, DisrptFilesNeverReplaceTheirInputs) {
  // The smallest useful conllu: one sentence with a single token that is its root. It belongs to
  // bread.rs3 by its base name.
  const std::string conllu = "# text = x\n1\tx\tx\t_\t_\t_\t0\troot\t_\t_\n\n";
  write("dep/bread.conllu", conllu);
  write("bread.rs3", bread_rs3);
  fs::create_directories(dir_ / "out");
  // The three files are named by adding endings to the prefix, so dep/bread gives
  // dep/bread.conllu, the very file --conllu dep reads. The second prefix leads there through out,
  // which has to exist for the path to resolve, and comparing the two spellings as text would miss
  // it.
  for (const char* prefix : {"dep/bread", "out/../dep/bread"}) {
    SCOPED_TRACE(prefix);
    cli_result r = run(std::string("--source rs3 --disrpt ") + prefix + " --conllu dep bread.rs3");
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("--disrpt would replace " + (dir_ / "dep/bread.conllu").string()),
              std::string::npos)
        << r.err;
    EXPECT_EQ(read(dir_ / "dep/bread.conllu"), conllu);
    // The .rels file would replace nothing, yet it must be absent too: the refusal comes before
    // any of the three is written.
    EXPECT_FALSE(fs::exists(dir_ / "dep/bread.rels"));
  }
}

}  // namespace
