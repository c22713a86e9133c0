/*
 * Checks how a conversion run starts, reports and ends, mostly with inputs too small to form a
 * tree. Each test fills a conversion_options, passes it to run_conversion with the fixture's state
 * and log, then compares the outcome, the log, the messages recorded by the user interface and the
 * files left in the scratch folder. A run without an action or without files is turned down before
 * the busy state begins. The failing runs end in an exception, run_failure or fatal_stop, and the
 * tests then check what was reported and, for most, which files were not written.
 */
#include "converter/run.h"

#include <filesystem>
#include <string>
#include <vector>

#include "../readers/reader_test_support.h"

namespace tessmark_test {
namespace {

using tessmark::conversion_options;
using tessmark::run_outcome;

class RunTest : public scratch_test {
 protected:
  // Valid apart from having no outputs and no files, so a test adds just what it needs. The list
  // file is written anew on each call.
  conversion_options options() {
    conversion_options o;
    o.run_directory = dir_;
    o.multinuc_list_path = write("multinuclear_relations_vindel.txt", "joint\nlist\n");
    return o;
  }
  run_outcome run(const conversion_options& o) {
    return tessmark::run_conversion(*state_, log_, o);
  }
  bool exists(const std::string& name) const { return std::filesystem::exists(dir_ / name); }
};

TEST_F(RunTest, NoActionIsCheckedFirstAndTheLogIsEmptied) {
  log_.log_line("[from an earlier run]");
  EXPECT_EQ(run(options()), run_outcome::no_action);
  EXPECT_EQ(ui_.messages,
            std::vector<std::string>{"You must select at least one action to perform!"});
  EXPECT_TRUE(log_.lines().empty());
  EXPECT_EQ(ui_.clears, 1);
  EXPECT_TRUE(ui_.busy_changes.empty());
  EXPECT_FALSE(exists("RST_log.txt"));
}

TEST_F(RunTest, WarningsAloneAreNoAction) {
  conversion_options o = options();
  o.warnings = true;
  // A file is given, so the missing action is the only reason left for turning the run down.
  o.files = {write("a.sgml", "")};
  EXPECT_EQ(run(o), run_outcome::no_action);
}

TEST_F(RunTest, NoFilesGivesTheSgmlMessageForEverySource) {
  conversion_options o = options();
  o.outputs.insert("tree-statistics");
  o.source = "rs3";
  EXPECT_EQ(run(o), run_outcome::no_files);
  EXPECT_EQ(ui_.messages, std::vector<std::string>{"You must select at least one SGML file!"});
  EXPECT_TRUE(ui_.busy_changes.empty());
}

TEST_F(RunTest, HarvestRunWritesSortedNamesAndTheLog) {
  conversion_options o = options();
  o.outputs.insert("dis-harvest");
  // Given as b before a, to tell the two orders apart: the log and captions follow the given
  // order, the harvested names are sorted.
  o.files = {write("b.dis", "(rel2par elaboration)\n(rel2par Contrast)\n"),
             write("a.dis", "(rel2par contrast)\n(rel2par span)\n")};
  // Must not appear in the output, so the run has to clear the names kept in the shared state.
  state_->dis_relations = {"left over from an earlier run"};

  EXPECT_EQ(run(o), run_outcome::done);

  // Sorting is by byte value, which puts the capital C first and keeps Contrast and contrast as
  // two names. The relation span from a.dis is left out.
  EXPECT_EQ(read("dis_relations.txt"), "Contrast\r\ncontrast\r\nelaboration\r\n");
  EXPECT_EQ(log_.lines(),
            (std::vector<std::string>{"[" + o.files[0] + "]", "[" + o.files[1] + "]"}));
  EXPECT_EQ(read("RST_log.txt"), "[" + o.files[0] + "]\r\n[" + o.files[1] + "]\r\n");
  EXPECT_EQ(ui_.captions, (std::vector<std::string>{"Processing file b.dis",
                                                    "Processing file a.dis", "Tessmark"}));
  EXPECT_EQ(ui_.busy_changes, (std::vector<bool>{true, false}));
  EXPECT_EQ(ui_.messages, std::vector<std::string>{"Done!"});
  EXPECT_FALSE(exists("statistics.pl"));
}

TEST_F(RunTest, UnreadableFileEndsTheRunAndLeavesTheBusyState) {
  conversion_options o = options();
  o.outputs.insert("dis-harvest");
  // The first file is readable, yet its relation is not written either: dis_relations.txt must be
  // absent after the failure.
  o.files = {write("a.dis", "(rel2par cause)\n"), (dir_ / "absent.dis").string()};
  try {
    run(o);
    FAIL() << "no failure";
  } catch (const tessmark::run_failure& failure) {
    EXPECT_NE(std::string(failure.what()).find(o.files[1]), std::string::npos);
  }
  EXPECT_EQ(ui_.busy_changes, (std::vector<bool>{true, false}));
  EXPECT_EQ(ui_.captions.back(), "Tessmark");
  EXPECT_TRUE(ui_.messages.empty());
  EXPECT_FALSE(exists("dis_relations.txt"));
  EXPECT_FALSE(exists("RST_log.txt"));
}

TEST_F(RunTest, MissingMultinucListEndsTheRunNamingIt) {
  conversion_options o = options();
  o.outputs.insert("relation-records");
  // Replaces the valid path set by options(), so the list is the one thing missing.
  o.multinuc_list_path = (dir_ / "no_list.txt").string();
  o.files = {write("a.sgml", "<span id=5001>\n")};
  try {
    run(o);
    FAIL() << "no failure";
  } catch (const tessmark::run_failure& failure) {
    EXPECT_NE(std::string(failure.what()).find("no_list.txt"), std::string::npos);
  }
  EXPECT_FALSE(exists("a.sgml.lorvan"));
  EXPECT_FALSE(exists("RST_log.txt"));
}

TEST_F(RunTest, FatalReaderErrorStopsBeforeAnyOutput) {
  write("statistics.pl", "from an earlier run");
  conversion_options o = options();
  o.outputs.insert("relation-records");
  o.outputs.insert("tree-statistics");
  // The blanks before the first tag are what the reader rejects. The run stops there, so good.sgml
  // never reaches the log.
  o.files = {write("bad.sgml", "  <span id=5001>\n"), write("good.sgml", "<span id=5001>\n")};
  EXPECT_THROW(run(o), tessmark::fatal_stop);
  EXPECT_EQ(log_.lines(),
            (std::vector<std::string>{"[" + o.files[0] + "]", "\tError: < is missing!"}));
  EXPECT_EQ(ui_.messages, std::vector<std::string>{"Error: < is missing!"});
  EXPECT_FALSE(exists("bad.sgml.lorvan"));
  EXPECT_FALSE(exists("good.sgml.lorvan"));
  EXPECT_FALSE(exists("RST_log.txt"));
  // The file from the earlier run keeps its content, so it was not emptied or opened for writing
  // before the input was read.
  EXPECT_EQ(read("statistics.pl"), "from an earlier run");
}

TEST_F(RunTest, UnwritableRunDirectoryEndsTheRunNamingTheFile) {
  conversion_options o = options();
  o.outputs.insert("dis-harvest");
  // The input lies in dir_, which exists, so reading succeeds and the failure comes from writing
  // the result.
  o.run_directory = dir_ / "missing";
  o.files = {write("a.dis", "(rel2par cause)\n")};
  try {
    run(o);
    FAIL() << "no failure";
  } catch (const tessmark::run_failure& failure) {
    EXPECT_NE(std::string(failure.what()).find("dis_relations.txt"), std::string::npos);
  }
  EXPECT_EQ(ui_.busy_changes, (std::vector<bool>{true, false}));
}

}  // namespace
}  // namespace tessmark_test
