// Runs through the whole tree pipeline: reader, normaliser and writers.
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../readers/reader_test_support.h"
#include "converter/run.h"

namespace tessmark_test {
namespace {

namespace fs = std::filesystem;
using tessmark::conversion_options;
using tessmark::run_outcome;

// Segment 2 is the cause of segment 1 under span 5001.
const std::string one_relation =
    "<node id=1 parent=5001 relname=span>The road was icy,</node>\n"
    "<node id=2 parent=1 relname=cause>because it froze overnight.</node>\n"
    "<span id=5001>\n";

// Two relations that share no node: no single root.
const std::string two_roots = one_relation +
                              "<node id=3 parent=5003 relname=span>We stayed in.</node>\n"
                              "<node id=4 parent=3 relname=cause>It was cold.</node>\n"
                              "<span id=5003>\n";

// The tests share the scratch folder dir_ and the state_, log_ and ui_ of the base fixture, so a
// second run within one test starts from whatever the first left behind.
class RunPipelineTest : public scratch_test {
 protected:
  // Asks for four outputs and leaves the source at its default. Calling it also writes the
  // multinuclear list into the scratch folder, since the run is given a path and not the names
  // themselves.
  conversion_options tree_options() {
    conversion_options o;
    o.run_directory = dir_;
    o.multinuc_list_path = write("multinuclear_relations_vindel.txt", "joint\nlist\n");
    o.outputs.insert("logical-structure");
    o.outputs.insert("relation-records");
    o.outputs.insert("xml");
    o.outputs.insert("tree-statistics");
    return o;
  }
  run_outcome run(const conversion_options& o) {
    return tessmark::run_conversion(*state_, log_, o);
  }
  // This form of file_size throws when the file is absent, so a check for size 0 also proves that
  // the file was created.
  std::uintmax_t size(const std::string& name) const { return fs::file_size(dir_ / name); }
};

TEST_F(RunPipelineTest, FileWithoutTreeStillGetsItsOutputsAndTheRunGoesOn) {
  conversion_options o = tree_options();
  // The file with two roots stands in the middle, so that c.sgml shows the run carrying on after
  // the error.
  o.files = {write("a.sgml", one_relation), write("b.sgml", two_roots),
             write("c.sgml", one_relation)};
  EXPECT_EQ(run(o), run_outcome::done);

  // The blank at the end belongs to the message: each node number is followed by one.
  const std::string error =
      "Error: more than one root found for the discourse tree! Nodes 5001 5003 ";
  // Each file opens with its path in brackets, and its errors follow on lines indented by a tab.
  // The message shown to the user has no tab.
  EXPECT_EQ(log_.lines(), (std::vector<std::string>{"[" + o.files[0] + "]", "[" + o.files[1] + "]",
                                                    "\t" + error, "[" + o.files[2] + "]"}));
  EXPECT_EQ(ui_.messages, (std::vector<std::string>{error, "Done!"}));
  for (const char* name : {"a.sgml", "c.sgml"}) {
    for (const char* suffix : {"_RSTrees.txt", "_segmentos.txt", ".lorvan", ".xml"}) {
      EXPECT_GT(size(std::string(name) + suffix), 0u) << name << suffix;
    }
  }
  // A file without a single root still gets its tree, record and XML files, but empty. Its segment
  // list is filled all the same.
  EXPECT_EQ(size("b.sgml_RSTrees.txt"), 0u);
  EXPECT_EQ(size("b.sgml.lorvan"), 0u);
  EXPECT_EQ(size("b.sgml.xml"), 0u);
  EXPECT_GT(size("b.sgml_segmentos.txt"), 0u);
  EXPECT_GT(size("statistics.pl"), 0u);
  // The saved log holds the same lines as the one in memory, each ended by CR LF, the last one
  // included.
  EXPECT_EQ(read("RST_log.txt"), "[" + o.files[0] + "]\r\n[" + o.files[1] + "]\r\n\t" + error +
                                     "\r\n[" + o.files[2] + "]\r\n");
}

TEST_F(RunPipelineTest, HarvestWithTreeStatisticsConvertsInstead) {
  conversion_options o;
  o.run_directory = dir_;
  o.source = "rs3";
  o.outputs.insert("dis-harvest");
  o.outputs.insert("tree-statistics");
  // The text of segment 2 looks like a relation in a dis file. A harvest would pick up "cause"
  // from it, so the empty dis_relations.txt below shows that the file was converted instead.
  o.files = {write("t.rs3",
                   "<segment id=\"1\" parent=\"2\" relname=\"span\">a</segment>\n"
                   "<segment id=\"2\" parent=\"1\" relname=\"cause\">(rel2par cause)</segment>\n")};
  EXPECT_EQ(run(o), run_outcome::done);
  EXPECT_EQ(read("dis_relations.txt"), "");
  EXPECT_TRUE(fs::exists(dir_ / "statistics.pl"));
}

TEST_F(RunPipelineTest, RunningTwiceGivesTheSameRecordFile) {
  conversion_options o = tree_options();
  o.files = {write("a.sgml", one_relation)};
  run(o);
  std::string first = read("a.sgml.lorvan");
  run(o);
  // Two empty reads would also be equal, so the first record file has to have content for the
  // comparison to mean anything.
  EXPECT_FALSE(first.empty());
  EXPECT_EQ(read("a.sgml.lorvan"), first);
}

// A window runs many conversions in one process; each sweeps anew the folders it writes into
// for the temporary files of a writer that has ended.
TEST_F(RunPipelineTest, EachRunRemovesTheLeftoversOfEndedWriters) {
  conversion_options o = tree_options();
  o.files = {write("a.sgml", one_relation)};
  // This run comes before the leftovers exist, so a sweep done just once per process would miss
  // them and fail the test.
  EXPECT_EQ(run(o), run_outcome::done);
  // Forking and reaping a child yields a process id whose process has surely ended. Without the
  // waitpid the child would stay a zombie, and its id would still count as in use.
  const pid_t child = ::fork();
  // _exit skips the exit handlers and stream flushes that the child inherited from the test
  // program.
  if (child == 0) ::_exit(0);
  ::waitpid(child, nullptr, 0);
  const std::string stale = ".tessmark-" + std::to_string(child) + "-abc123.tmp";
  const std::string live = ".lvw-" + std::to_string(::getppid()) + "-abc123.tmp";
  write(stale, "half a file");
  write(live, "being written");
  EXPECT_EQ(run(o), run_outcome::done);
  EXPECT_FALSE(fs::exists(dir_ / stale));
  EXPECT_TRUE(fs::exists(dir_ / live));
}

// The records name a text one way, however its path was given.
TEST_F(RunPipelineTest, PathsAreMadeLexicallyNormal) {
  conversion_options o = tree_options();
  write("a.sgml", one_relation);
  // With dir_ as /tmp/t this gives /tmp/t/./../t//a.sgml. The dot drops out, the two dots cancel
  // the first t and the double slash collapses, which leaves /tmp/t/a.sgml.
  o.files = {dir_.string() + "/./../" + dir_.filename().string() + "//a.sgml"};
  EXPECT_EQ(run(o), run_outcome::done);
  const std::string from = (dir_ / "a.sgml.lorvan").string();
  // The # on both sides makes this match a whole field, so a longer path that merely contains the
  // normal one does not pass.
  EXPECT_NE(read("a.sgml.lorvan").find("#" + from + "#"), std::string::npos)
      << read("a.sgml.lorvan");
  EXPECT_EQ(log_.lines().front(), "[" + (dir_ / "a.sgml").string() + "]");
}

TEST_F(RunPipelineTest, FatalErrorInTheThirdOfFiveKeepsTheFirstTwo) {
  write("RST_log.txt", "earlier");
  conversion_options o = tree_options();
  // The third file declares span 5001 twice, which is fatal, unlike the two roots that cost a file
  // only its tree.
  o.files = {write("1.sgml", one_relation), write("2.sgml", one_relation),
             write("3.sgml", "<span id=5001>\n<span id=5001>\n"), write("4.sgml", one_relation),
             write("5.sgml", one_relation)};
  EXPECT_THROW(run(o), tessmark::fatal_stop);
  EXPECT_GT(size("1.sgml.lorvan"), 0u);
  EXPECT_GT(size("2.sgml.xml"), 0u);
  // Neither the failing file nor those after it leave even an empty output.
  for (const char* name : {"3.sgml", "4.sgml", "5.sgml"}) {
    for (const char* suffix : {"_RSTrees.txt", "_segmentos.txt", ".lorvan", ".xml"}) {
      EXPECT_FALSE(fs::exists(dir_ / (std::string(name) + suffix))) << name << suffix;
    }
  }
  EXPECT_EQ(log_.lines().back(), "\tError: node redeclared in RST tree!");
  // The error is in the log in memory, but the log file is not replaced when a run stops this way.
  EXPECT_EQ(read("RST_log.txt"), "earlier");
  EXPECT_FALSE(fs::exists(dir_ / "statistics.pl"));
}

TEST_F(RunPipelineTest, OutputThatCannotBeWrittenEndsTheRunNamingIt) {
  conversion_options o = tree_options();
  o.files = {write("a.sgml", one_relation)};
  // A folder of that name blocks the file whatever rights the user running the tests has.
  fs::create_directories(dir_ / "a.sgml.xml");  // a folder where the XML file should go
  try {
    run(o);
    FAIL() << "no failure";
  } catch (const tessmark::run_failure& failure) {
    EXPECT_NE(std::string(failure.what()).find("a.sgml.xml"), std::string::npos) << failure.what();
  }
  // The busy state is switched off even though the run ends by an exception.
  EXPECT_EQ(ui_.busy_changes, (std::vector<bool>{true, false}));
  EXPECT_FALSE(fs::exists(dir_ / "RST_log.txt"));
}

// The exchange outputs read the node table as the reader filled it, before the repairs change
// it; a run that wants only them repairs nothing, so no repair is logged.
TEST_F(RunPipelineTest, ExchangeOutputsTakeTheAnnotationBeforeTheRepairs) {
  // Segment 2 hangs on the root span itself, where one_relation hangs it on segment 1. This is the
  // shape that gets repaired.
  const std::string satellite_on_root =
      "<node id=1 parent=5001 relname=span>The road was icy,</node>\n"
      "<node id=2 parent=5001 relname=cause>because it froze.</node>\n"
      "<span id=5001>\n";
  const std::string tree =
      "( Root (span 1 2) \n"
      "  ( Nucleus (leaf 1) (rel2par span) (text _!The road was icy,_!) )\n"
      "  ( Satellite (leaf 2) (rel2par cause) (text _!because it froze._!) )\n"
      ")\n";
  conversion_options o;
  o.run_directory = dir_;
  o.multinuc_list_path = write("multinuclear_relations_vindel.txt", "joint\n");
  // With warnings on, a log without any shows that no repair took place, not that one went
  // unreported.
  o.warnings = true;
  o.outputs = {"dis"};
  o.files = {write("a.sgml", satellite_on_root)};
  EXPECT_EQ(run(o), run_outcome::done);
  EXPECT_EQ(log_.lines(), std::vector<std::string>{"[" + o.files[0] + "]"});
  EXPECT_EQ(read("a.sgml.dis"), tree);
  EXPECT_FALSE(fs::exists(dir_ / "a.sgml.xml"));

  o.outputs.insert("xml");
  EXPECT_EQ(run(o), run_outcome::done);
  // An assertion that ends the test here, because the next line reads the second entry.
  ASSERT_GT(log_.lines().size(), 1u);
  EXPECT_EQ(log_.lines()[1], "\tWarning: extra span nodes added to the structure! Nodes 5001 ");
  // The XML needed the repaired tree in this same run, yet the dis file is unchanged.
  EXPECT_EQ(read("a.sgml.dis"), tree);
  EXPECT_GT(size("a.sgml.xml"), 0u);
}

}  // namespace
}  // namespace tessmark_test
