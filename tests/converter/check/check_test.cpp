// `tessmark --check`: one small fixture per diagnostic, each with its exact line and text.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "converter/check/annotation_check.h"
#include "converter/conversion_log.h"
#include "converter/finding.h"
#include "converter/formats.h"
#include "converter/normalise/normalise.h"

namespace {

namespace fs = std::filesystem;
// The path is relative, as are the fixture paths below, so the tests must run in the folder that
// holds "fixture".
const char* const multinuc_list = "fixture/multinuclear_relations.txt";

// Sets no signal types; a test that wants signals checked adds them to the result.
tessmark::conversion_options options_for(const std::string& source) {
  tessmark::conversion_options options;
  options.source = source;
  options.multinuc_list_path = multinuc_list;
  return options;
}

// Returns the diagnostics as printed lines in the order they were reported, so the comparisons
// below also fix that order. The caller passes the state in and may use it for file after file.
std::vector<std::string> check(tessmark::tessmark_state& state, const std::string& file,
                               const std::string& source) {
  std::vector<std::string> lines;
  for (const auto& d : tessmark::check_annotation(state, file, options_for(source)))
    lines.push_back(tessmark::format_diagnostic(file, d));
  return lines;
}

// The expected lines begin at the line number; the test puts the file's path and a colon in front.
struct fixture_case {
  const char* file;
  std::vector<std::string> expected;
};

TEST(AnnotationCheck, EachDiagnosticNamesItsLineAndTheFilesOwnIds) {
  // Where one fixture has several lines, they show how one repair leads to the next. In
  // two_span_children.rs3 the span children are nested first, then group 3 is dropped and segment
  // 4 takes its place, and only then does the relation of segment 4 have nothing to join.
  const fixture_case cases[] = {
      {"clean.rs3", {}},
      // Header and relation names.
      {"declared_both_ways.rs3",
       {"6: warning: relation \"joint\" is declared both as multinuclear and as mononuclear; it "
        "is multinuclear among the members of a multinuclear group and a satellite elsewhere"}},
      {"undeclared_relation.rs3",
       {"10: warning: relation \"cause\" of segment 2 is not declared in the header (1 use); it "
        "is taken as mononuclear"}},
      {"multinuc_as_satellite.rs3",
       {"10: warning: segment 2 is attached to segment 1 by the multinuclear relation \"joint\", "
        "but segment 1 is not multinuclear; it is converted as a mononuclear satellite"}},
      {"multinuc_satellite.rs3",
       {"12: warning: group 4 (multinuc \"joint\") has a satellite \"elaboration\" attached to it "
        "(segment 3); the group will be wrapped in a span that carries the satellite",
        "12: warning: group 4 is the top of the tree and has satellites; a span is added above it "
        "to carry their relations"}},
      // A multinuclear top with members only is clean: the span that the repairs add above it
      // and drop again is no news.
      {"multinuclear_root.rs3", {}},
      // The reader's own readings.
      {"raw_ampersand.rs3",
       {"8: warning: segment 1 has a raw '&' in its text; it is read as '&amp;'"}},
      {"span_typed_multinuclear_root.rs3",
       {"10: warning: group 2 is typed \"span\" but its children all join it by the "
        "multinuclear relation \"joint\"; it is read as multinuclear"}},
      // A file numbered anew in file order is still told by its own ids.
      {"renumbered.rs3",
       {"9: warning: segment 1 has 2 satellites; they are nested in 1 new span so that the tree is "
        "binary",
        "13: warning: group 20 is the top of the tree and has satellites; a span is added above "
        "it to carry their relations"}},
      // Parents and roots.
      {"unknown_parent.rs3",
       {"12: warning: segment 4 names parent 9, which is no segment or group of the file; it "
        "cannot be attached to the tree",
        "12: error: the relation \"elaboration\" of segment 4 has no span and group above it to "
        "join; the file gets no tree and no outputs"}},
      {"two_roots.rs3",
       {"14: warning: group 6 has no parent; the text has 2 roots (group 3 and group 6) and the "
        "tree can have only one",
        "14: error: the text has more than one root (group 3 and group 6); the file gets no tree "
        "and no outputs"}},
      {"outside_tree.rs3",
       {"12: warning: segment 4 names parent 8, which is no segment or group of the file; it "
        "cannot be attached to the tree",
        "12: warning: segment 4 ends up outside the tree; it is in no output"}},
      // The repairs, one pass each.
      {"isolated_segment.rs3",
       {"12: warning: segment 4 has no parent and nothing attached to it; it is left out of the "
        "tree"}},
      {"root_with_satellite.rs3",
       {"9: warning: segment 1 is the top of the tree and has satellites; a span is added above it "
        "to carry their relations"}},
      {"two_satellites.rs3",
       {"9: warning: segment 1 has 2 satellites; they are nested in 1 new span so that the tree is "
        "binary"}},
      {"two_span_children.rs3",
       {"11: warning: group 3 has 2 span children; they are nested in 1 new span so that the tree "
        "is binary",
        "11: warning: group 3 is a span whose nucleus segment 4 has no satellite of its own; it is "
        "dropped and segment 4 takes its place",
        "12: error: the relation \"span\" of segment 4 has no span and group above it to join; the "
        "file gets no tree and no outputs"}},
      {"span_over_segment.rs3",
       {"11: warning: group 3 is a span whose nucleus segment 1 has no satellite of its own; it is "
        "dropped and segment 1 takes its place"}},
      {"span_without_satellite.rs3",
       {"12: warning: group 4 is a span without a satellite; it is dropped and what hangs below it "
        "moves up to its parent"}},
      // Errors that end a file: the reader's, and the fatal ones.
      {"invalid_integer.rs3",
       {"12: error: 'x12' is not a valid integer; the file cannot be converted"}},
      {"redeclared.rs3",
       {"12: error: this id is already declared by an earlier element; conversion stops the whole "
        "run here"}},
  };
  // One state serves all the cases, including the two after the table. Anything a file leaves
  // behind, even one whose reading broke off as in redeclared.rs3, would show up as a wrong
  // diagnostic in a later file.
  auto state = std::make_unique<tessmark::tessmark_state>();
  for (const auto& c : cases) {
    const std::string file = std::string("fixture/") + c.file;
    std::vector<std::string> expected;
    // Turns "12: error: ..." into "fixture/name.rs3:12: error: ...", the form that
    // format_diagnostic gives.
    for (const auto& e : c.expected) expected.push_back(file + ":" + e);
    EXPECT_EQ(check(*state, file, "rs3"), expected) << file;
  }
  // .dis files name their leaves by number.
  EXPECT_EQ(check(*state, "fixture/two_satellites.dis", "dis"),
            std::vector<std::string>{"fixture/two_satellites.dis:2: warning: leaf 1 has 2 "
                                     "satellites; they are nested in 1 new span so that the tree "
                                     "is binary"});
  // SGML files name their nodes by the ids they give them.
  EXPECT_EQ(check(*state, "fixture/isolated_node.sgml", "sgml"),
            std::vector<std::string>{"fixture/isolated_node.sgml:4: warning: node 5002 has no "
                                     "parent and nothing attached to it; it is left out of the "
                                     "tree"});
}

// With --signals, every problem the conversion would meet in the signals, at its line: the
// errors that would stop it, and the signals it would leave out.
TEST(AnnotationCheck, SignalsAreCheckedAsTheConversionReadsThem) {
  auto state = std::make_unique<tessmark::tessmark_state>();
  tessmark::conversion_options options = options_for("rs3");
  // This alone brings the signals in; the same file without it is expected to be clean further
  // down.
  options.signal_types = {"dm"};
  const std::string file = "fixture/signals.rs4";
  std::vector<std::string> lines;
  for (const auto& d : tessmark::check_annotation(*state, file, options))
    lines.push_back(tessmark::format_diagnostic(file, d));
  const std::string cannot = "; the file cannot be converted with these signals";
  EXPECT_EQ(lines,
            (std::vector<std::string>{
                file + ":14: error: '1-' is not a valid integer" + cannot,
                file + ":15: error: signal source 5001 is outside 1..5000" + cannot,
                file + ":16: warning: dm signal of source 2 (tokens ) has no tokens; it is skipped",
                file + ":17: warning: dm signal of source 2 (tokens ) has a quote that is not "
                       "closed; it is skipped",
                file + ":18: error: signal source -1 is outside 1..5000" + cannot,
                file + ":19: warning: dm signal of source 2 (tokens 4) repeats the signal of line "
                       "13; it counts once",
                file + ":20: warning: dm signal of source 1 (tokens 1) fits no relation record; it "
                       "is left out",
                file + ":21: warning: dm signal of source 1-2 (tokens 2) names a secondary edge; "
                       "it is skipped"}));
  // Without --signals the file is clean.
  EXPECT_TRUE(tessmark::check_annotation(*state, file, options_for("rs3")).empty());
  // A NUL byte is an error as well.
  fs::path nul = fs::temp_directory_path() / ("tessmark_check_nul_" + std::to_string(::getpid()));
  // The segment stands in the third line, which is where the error must be reported.
  const char with_nul[] = "<rst>\n<body>\n<segment id=\"1\">a\0b</segment>\n";
  // The length is given because a string built from the pointer alone would end at the NUL inside
  // the text; minus one leaves out the literal's own closing NUL. The stream is a temporary, so
  // the file is flushed and closed before the check opens it.
  std::ofstream(nul, std::ios::binary) << std::string(with_nul, sizeof with_nul - 1);
  const auto found = tessmark::check_annotation(*state, nul.string(), options_for("rs3"));
  // Removed before the assertions, so that a failing one leaves no file behind.
  fs::remove(nul);
  // Stops the test here if nothing was found, as found[0] would then not exist.
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].line, 3);
  EXPECT_EQ(found[0].severity, tessmark::diagnostic::level::error);
}

// Every diagnostic of every fixture, RS3 files with their dm signals.
std::vector<std::string> check_every_fixture() {
  auto state = std::make_unique<tessmark::tessmark_state>();
  std::vector<std::string> lines;
  for (const auto& entry : fs::directory_iterator("fixture")) {
    const std::string file = entry.path().string();
    const std::string extension = entry.path().extension().string();
    // An extension other than .dis and .sgml is read as RS3, which covers the .rs4 fixtures as
    // well.
    tessmark::conversion_options options = options_for(extension == ".dis"    ? "dis"
                                                       : extension == ".sgml" ? "sgml"
                                                                              : "rs3");
    if (options.source == "rs3") options.signal_types = {"dm"};
    // The list of multinuclear relations lies in the same folder and is no annotation file.
    if (extension == ".txt") continue;
    for (const auto& d : tessmark::check_annotation(*state, file, options))
      lines.push_back(tessmark::format_diagnostic(file, d));
  }
  // The order in which a directory is listed is unspecified. Sorting makes two runs comparable.
  std::sort(lines.begin(), lines.end());
  return lines;
}

// Replaces the first occurrence only and returns the text unchanged if there is none, so it can be
// applied to messages that have nothing to do with the rewording.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

// What a conversion of `file` shows: its log and the message of an error that ends the run.
std::vector<std::string> conversion_messages(const std::string& file) {
  // Uses the RS3 reader and options without signals, so only RS3 fixtures belong here and no
  // message about signals can be expected.
  auto state = std::make_unique<tessmark::tessmark_state>();
  tessmark::silent_ui quiet;
  tessmark::conversion_log log(quiet);
  log.set_current_file(file);
  state->warnings_enabled = true;
  std::vector<std::string> shown;
  try {
    // If reading throws, the normalising below is skipped, as there is no complete tree to work
    // on.
    tessmark::find_source("rs3")->read(*state, log, options_for("rs3"), file);
    tessmark::normalise_tree(*state, log);
  } catch (const std::runtime_error& stop) {
    // The message of the error comes first and the log after it. An exception of another type is
    // not caught and fails the test.
    shown.push_back(stop.what());
  }
  shown.insert(shown.end(), log.lines().begin(), log.lines().end());
  return shown;
}

// The check tells what readers and repair passes find from the values they report: rewording
// a message of a reader changes the diagnostics of that message and nothing else, and
// rewording one that the check tells in its own words changes nothing at all. Either way the
// conversion shows the new words.
TEST(AnnotationCheck, RewordingAReaderMessageChangesOnlyItsOwnDiagnostics) {
  // before is the wording in the program, after the one put in its place. If shown is false, the
  // check is expected to print the same lines as without the rewording.
  struct rewording {
    const char* before;
    const char* after;
    const char* fixture;  // converted with the new words
    bool shown;           // whether the check shows the reader's words
  };
  static const rewording cases[] = {
      {"is not a valid integer", "is no whole number", "invalid_integer.rs3", true},
      {"is outside", "lies beyond", "signals.rs4", true},
      {"has no tokens; it is skipped", "names no tokens and is skipped", "signals.rs4", true},
      {"node redeclared in RST tree", "an id declared twice", "redeclared.rs3", false},
      {"problems in transforming into tree the node", "no place in the tree for node",
       "unknown_parent.rs3", false},
      {"more than one root found for the discourse tree", "several roots", "two_roots.rs3", false},
      {"isolated nodes were removed", "lonely nodes dropped", "isolated_segment.rs3", false},
  };
  // Static because the lambda given to reword_findings captures nothing and so cannot reach a
  // local variable. The table is static as well, which keeps the pointer valid after the test has
  // returned.
  static const rewording* current = nullptr;
  // The rewording holds for the whole process. This takes it back even if an exception ends the
  // test halfway, so that later tests do not see changed words.
  struct restore {
    ~restore() { tessmark::reword_findings(nullptr); }
  } put_back;

  // Must be taken before the first rewording, since everything below is measured against it.
  const std::vector<std::string> as_written = check_every_fixture();
  for (const rewording& c : cases) {
    // Set before the function is installed, which reads it on each call.
    current = &c;
    tessmark::reword_findings([](std::string text) {
      return replaced(std::move(text), current->before, current->after);
    });
    std::vector<std::string> expected;
    std::size_t changed = 0;
    for (const std::string& line : as_written) {
      // The expected lines are derived from the original ones, not from a second list: with shown
      // the new words are put in, without it the line stays as it was.
      expected.push_back(c.shown ? replaced(line, c.before, c.after) : line);
      // Counts the lines that really differ. Without this count a case would pass unnoticed if no
      // fixture produced its message any more.
      if (expected.back() != line) ++changed;
    }
    // New words can move a line to another place in the order, and check_every_fixture returns its
    // lines sorted.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(check_every_fixture(), expected) << c.before;
    // A shown rewording has to touch at least one line, the others none.
    EXPECT_EQ(changed > 0, c.shown) << c.before;
    // conversion_messages asks for no signals, so the messages about them never arise there. For
    // the other fixtures the new words must appear in the conversion even where the check keeps
    // its own.
    if (std::string(c.fixture) != "signals.rs4") {
      const std::vector<std::string> shown =
          conversion_messages(std::string("fixture/") + c.fixture);
      EXPECT_TRUE(std::any_of(shown.begin(), shown.end(), [&](const std::string& m) {
        return m.find(c.after) != std::string::npos;
      })) << c.before;
    }
    // Back to the original words before the next round; the object above covers only the way out
    // of the test.
    tessmark::reword_findings(nullptr);
  }
  // Without a rewording, the words are as written again.
  EXPECT_EQ(check_every_fixture(), as_written);
}

TEST(AnnotationCheck, SummaryLine) {
  // Each of the three counts chooses its own singular or plural; only 1 takes the singular, so 0
  // is followed by "warnings".
  EXPECT_EQ(tessmark::format_check_summary(213, 3, 45), "213 files, 3 errors, 45 warnings");
  EXPECT_EQ(tessmark::format_check_summary(1, 1, 0), "1 file, 1 error, 0 warnings");
  tessmark::diagnostic no_line{0, tessmark::diagnostic::level::error, "cannot open"};
  EXPECT_EQ(tessmark::format_diagnostic("t.rs3", no_line), "t.rs3: error: cannot open");
}

// Every file of the shared corpora is checked; each diagnostic names a line of its file.
TEST(AnnotationCheck, EveryCorpusFileIsCheckedWithLines) {
  auto state = std::make_unique<tessmark::tessmark_state>();
  int files = 0, diagnostics = 0;
  // Pairs each folder with the reader for it; the RS4 files go through the RS3 reader here as
  // well.
  const std::pair<const char*, const char*> folders[] = {{"gum-rs3", "rs3"},
                                                         {"pcc-rs3", "rs3"},
                                                         {"misc-rs3", "rs3"},
                                                         {"gum-rs4", "rs3"},
                                                         {"dis", "dis"}};
  for (const auto& [folder, source] : folders) {
    const fs::path dir = fs::path(CORPUS_DIR) / folder;
    // A missing folder is passed over, so the test also works with part of the corpora.
    if (!fs::is_directory(dir)) continue;
    const tessmark::conversion_options options = options_for(source);
    for (const auto& entry : fs::directory_iterator(dir)) {
      ++files;
      for (const auto& d : tessmark::check_annotation(*state, entry.path().string(), options)) {
        ++diagnostics;
        // Zero would mean a diagnostic without a line. The path and text are printed because the
        // loop runs over many files.
        EXPECT_GT(d.line, 0) << entry.path() << ": " << d.text;
      }
    }
  }
  // Skips only if no file at all was found; otherwise the next line guards against a loop that
  // checked files but reported nothing.
  if (files == 0) GTEST_SKIP() << "no corpus at " << CORPUS_DIR;
  EXPECT_GT(diagnostics, 0);
}

// Runs the built program itself, through the shell, in a temporary folder with copies of three
// fixtures. The folder's name holds the process id, so test programs running at the same time do
// not disturb each other.
class CheckCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("tessmark_check_" + std::to_string(::getpid()));
    // An earlier process with the same id may have left its folder behind after a crash. The
    // copies below need an empty one, because copy_file fails on a file that already exists.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    for (const char* f : {"clean.rs3", "isolated_segment.rs3", "invalid_integer.rs3"})
      fs::copy_file(fs::path("fixture") / f, dir_ / f);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Returns the exit status, or -1 if the program did not end by itself, for instance through a
  // signal. What it wrote to standard output is left in out, replacing the text of the previous
  // call.
  int tessmark(const std::string& args) {
    // The shell changes folder first, so file names in args and the two redirections are resolved
    // inside dir_. A relative TESSMARK_BIN would be resolved from there too. args is not quoted:
    // the shell splits it into words.
    const std::string command = "cd '" + dir_.string() + "' && '" + TESSMARK_BIN + "' " + args +
                                " >stdout.txt 2>stderr.txt";
    const int status = std::system(command.c_str());
    std::ifstream in(dir_ / "stdout.txt");
    std::stringstream text;
    text << in.rdbuf();
    out = text.str();
    // Both capture files go away again, so that the listing at the end of the test contains only
    // what the program itself left.
    fs::remove(dir_ / "stdout.txt");
    fs::remove(dir_ / "stderr.txt");
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  fs::path dir_;
  std::string out;
};

TEST_F(CheckCommand, ExitStatusSummaryAndNoOutputs) {
  // The statuses below follow one scheme: 0 with warnings at most, 1 if a file has an error, and 2
  // if the options do not go together.
  EXPECT_EQ(tessmark("--check --source rs3 clean.rs3"), 0);
  EXPECT_EQ(out, "1 file, 0 errors, 0 warnings\n");
  EXPECT_EQ(tessmark("--check --source rs3 clean.rs3 isolated_segment.rs3"), 0);
  EXPECT_EQ(out,
            "isolated_segment.rs3:12: warning: segment 4 has no parent and nothing attached to it; "
            "it is left out of the tree\n2 files, 0 errors, 1 warning\n");
  // The same file gave 0 above; --werror makes its single warning count for the exit status.
  EXPECT_EQ(tessmark("--check --werror --source rs3 isolated_segment.rs3"), 1);
  // A file with an error does not stop the others.
  EXPECT_EQ(tessmark("--check --source rs3 invalid_integer.rs3 isolated_segment.rs3"), 1);
  EXPECT_NE(out.find("2 files, 1 error, 1 warning\n"), std::string::npos) << out;
  EXPECT_EQ(tessmark("--check --source rs3 missing.rs3"), 1);
  // A file that cannot be opened still counts in the summary, and its diagnostic has no line
  // number.
  EXPECT_EQ(out,
            "missing.rs3: error: cannot open the file (No such file or directory); the file "
            "cannot be converted\n1 file, 1 error, 0 warnings\n");
  // --signals goes with --check, and the conversion that the check foretells stops as well.
  fs::copy_file(fs::path("fixture") / "signals.rs4", dir_ / "signals.rs4");
  EXPECT_EQ(tessmark("--check --source rs3 --signals dm signals.rs4"), 1);
  EXPECT_NE(out.find("1 file, 3 errors, 5 warnings\n"), std::string::npos) << out;
  EXPECT_EQ(tessmark("--source rs3 --relation-records --signals dm signals.rs4"), 1);
  // Copied for these two calls only; it has to go before the final listing, which names just the
  // three files from SetUp.
  fs::remove(dir_ / "signals.rs4");
  EXPECT_EQ(tessmark("--check --signals dm clean.rs3"), 2) << "signals come with RS3 files";
  // --check cannot be combined with an output format, and --werror in the next call is refused
  // without --check.
  EXPECT_EQ(tessmark("--check --xml --source rs3 clean.rs3"), 2);
  EXPECT_EQ(tessmark("--werror --xml --source rs3 clean.rs3"), 2);
  // Nothing is written beside the inputs or into the current folder.
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(dir_)) left.push_back(entry.path().filename());
  // Needed because the directory is listed in no fixed order.
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left,
            (std::vector<std::string>{"clean.rs3", "invalid_integer.rs3", "isolated_segment.rs3"}));
}

}  // namespace
