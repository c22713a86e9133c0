// Converting a text again beside the annotations of its record file, as a user runs it: the
// record files a conversion refuses to replace, the file errors that let a run go on, the
// paths the records name, and the round trip through Lorvan.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "cli_fixture.h"

namespace {

namespace fs = std::filesystem;
using cli_test::cli_result;
using cli_test::CliTest;

// elaboration(cause(1, 2), attribution-positive(3, 4)), with a dm signal "because" on
// segment 2; the records in file order are elaboration 1-2 / 3-4, cause 1-1 / 2-2 and
// attribution-positive 3-3 / 4-4.
const std::string weather_rs4 =
    "<rst>\n<header>\n<relations>\n<rel name=\"elaboration\" type=\"rst\"/>\n"
    "<rel name=\"cause\" type=\"rst\"/>\n<rel name=\"attribution-positive\" type=\"rst\"/>\n"
    "</relations>\n</header>\n<body>\n"
    "<segment id=\"1\" parent=\"6\" relname=\"span\">We stayed home ,</segment>\n"
    "<segment id=\"2\" parent=\"1\" relname=\"cause\">because it rained .</segment>\n"
    "<segment id=\"3\" parent=\"4\" relname=\"attribution-positive\">She said</segment>\n"
    "<segment id=\"4\" parent=\"7\" relname=\"span\">that it was cold .</segment>\n"
    "<group id=\"5\" type=\"span\"/>\n"
    "<group id=\"6\" type=\"span\" parent=\"5\" relname=\"span\"/>\n"
    "<group id=\"7\" type=\"span\" parent=\"6\" relname=\"elaboration\"/>\n"
    "<signals>\n<signal source=\"2\" type=\"dm\" subtype=\"dm\" tokens=\"5\"/>\n</signals>\n"
    "</body>\n</rst>\n";

// The same text edited into two roots: group 7 has lost its parent.
std::string broken(std::string text) {
  const std::string parent = " parent=\"6\" relname=\"elaboration\"/>";
  text.replace(text.find(parent), parent.size(), "/>");
  return text;
}

const std::string convert_with_signals = "--source rs3 --relation-records --signals dm t.rs4";

class Annotations : public CliTest {
 protected:
  int lorvan(const std::string& args) {
    const std::string command = "cd '" + dir_.string() + "' && '" + LORVAN_BIN +
                                "' --db lorvan.db " + args + " >'" +
                                (dir_ / "lorvan.out").string() + "' 2>&1";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::string records() const { return read(dir_ / "t.rs4.lorvan"); }
  std::string path_of(const std::string& name) const { return (dir_ / name).string(); }
};

// A text edited into a broken tree gives no records: its annotated file stays as it is, the
// run goes on with the other files, ends with "Done!" and exits 1; once the text is mended,
// the annotations come back.
TEST_F(Annotations, ABrokenTreeLeavesTheAnnotatedFileAndTheRunGoesOn) {
  write("t.rs4", weather_rs4);
  write("other.rs4", weather_rs4);
  ASSERT_EQ(run(convert_with_signals).code, 0);
  std::string annotated = records();
  annotated.replace(annotated.find("#0######\r\n"), 10, "#0#####kept#\r\n");
  write("t.rs4.lorvan", annotated);
  write("t.rs4", broken(weather_rs4));

  cli_result r = run("--source rs3 --relation-records --xml t.rs4 other.rs4");
  EXPECT_EQ(r.code, 1);
  const std::string error = path_of("t.rs4.lorvan") +
                            ": the conversion gives no records (the text has no tree) and the "
                            "file holds 3; it was left as it is";
  EXPECT_NE(r.err.find(error + "\n"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("Done!\n"), std::string::npos) << r.err;
  EXPECT_NE(read(dir_ / "RST_log.txt").find("\t" + error + "\r\n"), std::string::npos);
  EXPECT_EQ(records(), annotated);
  EXPECT_TRUE(fs::exists(dir_ / "t.rs4.xml"));
  EXPECT_TRUE(fs::exists(dir_ / "other.rs4.lorvan"));

  write("t.rs4", weather_rs4);
  r = run("--source rs3 --relation-records t.rs4");
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(records(), annotated);
}

// What a conversion may not replace is refused, with or without the annotations: a link to
// a file that is no record file, a link that leads nowhere, and what is no regular file.
TEST_F(Annotations, RecordFilesThatMayNotBeReplacedAreRefused) {
  write("t.rs4", weather_rs4);
  write("precious.txt", "my thesis\n");
  struct refusal_case {
    const char* name;
    void (*make)(const fs::path& record_file);
    std::string reason;  // after the record file's name
  };
  const refusal_case cases[] = {
      {"LinkToAnotherFile",
       [](const fs::path& f) { fs::create_symlink(f.parent_path() / "precious.txt", f); },
       "it is a symbolic link to " + path_of("precious.txt") +
           ", a file whose name does not hold \".lorvan\", which Lorvan refuses as well; it was "
           "left as it is"},
      {"DanglingLink", [](const fs::path& f) { fs::create_symlink("gone.lorvan", f); },
       "it is a symbolic link to gone.lorvan, which leads to no file; it was left as it is"},
      {"Fifo", [](const fs::path& f) { ASSERT_EQ(::mkfifo(f.c_str(), 0600), 0); },
       "it is not a regular file (a folder, a FIFO or a device); it was left as it is"},
      {"Folder", [](const fs::path& f) { fs::create_directories(f); },
       "it is not a regular file (a folder, a FIFO or a device); it was left as it is"},
  };
  const fs::path record_file = dir_ / "t.rs4.lorvan";
  for (const refusal_case& c : cases) {
    for (const char* discard : {"", " --discard-annotations"}) {
      SCOPED_TRACE(std::string(c.name) + discard);
      c.make(record_file);
      const fs::file_type type = fs::symlink_status(record_file).type();
      cli_result r = run(std::string("--source rs3 --relation-records") + discard + " t.rs4");
      EXPECT_EQ(r.code, 1);
      EXPECT_NE(r.err.find(record_file.string() + ": " + c.reason + "\n"), std::string::npos)
          << r.err;
      EXPECT_EQ(fs::symlink_status(record_file).type(), type);
      EXPECT_EQ(read(dir_ / "precious.txt"), "my thesis\n");
      fs::remove(record_file);
    }
  }
}

// An input or multinuclear list that is no regular file stops the run at once, without
// hanging on a FIFO or reading a device for ever.
TEST_F(Annotations, InputsThatAreNoRegularFilesAreRefused) {
  ASSERT_EQ(::mkfifo((dir_ / "fifo.rs4").c_str(), 0600), 0);
  fs::create_symlink("/dev/zero", dir_ / "zero.rs4");
  for (const char* input : {"fifo.rs4", "zero.rs4"}) {
    cli_result r = run(std::string("--source rs3 --relation-records ") + input);
    EXPECT_EQ(r.code, 1) << input;
    EXPECT_NE(r.err.find(path_of(input) + ": not a regular file"), std::string::npos) << r.err;
  }
  write("s.sgml", "<span id=5001>\n");
  cli_result r = run("--relation-records --multinuc-list fifo.rs4 s.sgml");
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("fifo.rs4: not a regular file"), std::string::npos) << r.err;
  // A NUL in a segment's text stops the run before anything is written for the file.
  write("nul.rs4", std::string("<segment id=\"1\">a\0b</segment>\n", 30));
  r = run("--source rs3 --relation-records nul.rs4");
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find(path_of("nul.rs4") + ":1: a NUL byte"), std::string::npos) << r.err;
  EXPECT_FALSE(fs::exists(dir_ / "nul.rs4.lorvan"));
}

// One text has one name in its records: no "." or "..", no doubled separators, and links are
// kept as given, but for a ".." after a link, which names the folder the system finds.
TEST_F(Annotations, FromNamesTheTextOneWay) {
  write("n/x.rs4", weather_rs4);
  fs::create_directories(dir_ / "n" / "deep");
  fs::create_symlink(dir_ / "n" / "deep", dir_ / "deep_link");
  fs::create_symlink(dir_ / "n", dir_ / "n_link");
  const std::pair<const char*, std::string> cases[] = {
      {"./n/../n//x.rs4", path_of("n/x.rs4")},
      {"n_link/./x.rs4", path_of("n_link/x.rs4")},
      {"deep_link/../x.rs4", path_of("n/x.rs4")},
  };
  for (const auto& [given, expected] : cases) {
    SCOPED_TRACE(given);
    cli_result r = run(std::string("--source rs3 --relation-records ") + given);
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("[" + expected + "]"), std::string::npos) << r.out;
    const std::string written = read(expected + ".lorvan");
    EXPECT_NE(written.find("#" + expected + ".lorvan#"), std::string::npos) << written;
  }
}

// A signal written twice is one signal: its side is not marked "Multiple".
TEST_F(Annotations, ASignalWrittenTwiceCountsOnce) {
  const std::string line = "<signal source=\"2\" type=\"dm\" subtype=\"dm\" tokens=\"5\"/>\n";
  std::string text = weather_rs4;
  text.insert(text.find(line), line);
  write("t.rs4", text);
  cli_result r = run("--warnings " + convert_with_signals);
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(records().find("#0###because#Beginning##\r\n"), std::string::npos) << records();
  EXPECT_NE(r.out.find("\tWarning: line 19: dm signal of source 2 (tokens 5) repeats the signal "
                       "of line 18; it counts once\n"),
            std::string::npos)
      << r.out;
}

// A crashed writer's temporary file goes at the next conversion into its folder; a running
// writer's stays.
TEST_F(Annotations, LeftoversOfEndedWritersAreRemoved) {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  ::waitpid(child, nullptr, 0);
  const std::string stale = ".tessmark-" + std::to_string(child) + "-abc123.tmp";
  const std::string live = ".lvw-" + std::to_string(::getpid()) + "-abc123.tmp";
  write(stale, "half a file");
  write(live, "being written");
  write("t.rs4", weather_rs4);
  ASSERT_EQ(run("--source rs3 --relation-records t.rs4").code, 0);
  EXPECT_FALSE(fs::exists(dir_ / stale));
  EXPECT_TRUE(fs::exists(dir_ / live));
}

// Convert, import into Lorvan, edit a Relation and a Volitional, turn the signal's marker into
// a comment, copy a line by hand, convert again with the signals, break the text and mend it:
// nothing an annotator wrote is lost, and every change is told.
TEST_F(Annotations, RoundTripThroughLorvanWithEditsDuplicatesSignalsAndABrokenText) {
  write("t.rs4", weather_rs4);
  ASSERT_EQ(run(convert_with_signals).code, 0);
  ASSERT_NE(records().find("#0###because#Beginning##\r\n"), std::string::npos) << records();
  ASSERT_EQ(lorvan("import t.rs4.lorvan"), 0) << read(dir_ / "lorvan.out");
  ASSERT_EQ(lorvan("set 1 Volitional True"), 0) << read(dir_ / "lorvan.out");
  ASSERT_EQ(lorvan("set 3 Relation attribution-negative"), 0);
  ASSERT_EQ(lorvan("set 2 Marker2 ''"), 0);
  ASSERT_EQ(lorvan("set 2 Position2 ''"), 0);
  ASSERT_EQ(lorvan("set 2 Comments checked"), 0);
  ASSERT_EQ(lorvan("writeback"), 0) << read(dir_ / "lorvan.out");
  std::string written_back = records();
  ASSERT_NE(written_back.find("#0#####checked#\r\n"), std::string::npos) << written_back;
  // A copy of the cause record, typed in by hand with a note of its own.
  const std::size_t cause = written_back.find("cause#");
  std::string copy = written_back.substr(cause, written_back.find('\n', cause) + 1 - cause);
  copy.replace(copy.find("checked"), 7, "copied");
  written_back.insert(written_back.find('\n', cause) + 1, copy);
  write("t.rs4.lorvan", written_back);

  cli_result r = run(convert_with_signals);
  ASSERT_EQ(r.code, 0) << r.err;
  const std::string from = path_of("t.rs4.lorvan");
  const std::string backup = path_of("t.rs4.annotations-1.bak");
  EXPECT_EQ(records(),
            "elaboration#True#False#---#NS#<1> We stayed home , <2> because it rained .#1#2#<3> "
            "She said <4> that it was cold .#3#4#" +
                from +
                "#0######\r\n"
                "cause#False#False#False#NS#<1> We stayed home ,#1#1#<2> because it rained .#2#2#" +
                from +
                "#0###because#Beginning#checked#\r\n"
                "attribution-positive#False#False#---#SN#<3> She said#3#3#<4> that it was cold "
                ".#4#4#" +
                from + "#0######\r\n");
  for (const std::string& warning : std::vector<std::string>{
           "record 1 (segments 1-2 / 3-4): Volitional True is now ---",
           "record 4 (segments 3-3 / 4-4): Relation attribution-negative is now "
           "attribution-positive",
           "the annotations of cause (segments 1-1, 2-2) find no new record left: the old file "
           "holds more records of that relation over those segments than the new one; they are "
           "kept "
           "in " +
               backup,
           "record 4, attribution-negative (segments 3-3, 4-4), matches no new record; it is kept "
           "in " +
               backup}) {
    EXPECT_NE(r.out.find("\tWarning: " + warning + "\n"), std::string::npos) << warning << r.out;
  }
  EXPECT_EQ(r.err, from +
                       ": 1 record kept its annotations; 2 records differ from their new records "
                       "in Relation, Extended, Embedded, Volitional or Order; 1 annotated record "
                       "could not be placed; 1 record without annotations could not be placed, "
                       "the old file is kept as " +
                       backup + "\nDone!\n");
  EXPECT_EQ(read(backup), written_back);

  // Broken, the text leaves the file alone; mended, it gives the same file again.
  const std::string before = records();
  write("t.rs4", broken(weather_rs4));
  EXPECT_EQ(run(convert_with_signals).code, 1);
  EXPECT_EQ(records(), before);
  write("t.rs4", weather_rs4);
  r = run(convert_with_signals);
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(records(), before);
  ASSERT_EQ(lorvan("empty --yes"), 0) << read(dir_ / "lorvan.out");
  ASSERT_EQ(lorvan("import t.rs4.lorvan"), 0) << read(dir_ / "lorvan.out");
  ASSERT_EQ(lorvan("show 2"), 0);
  EXPECT_NE(read(dir_ / "lorvan.out").find("Comments: checked"), std::string::npos)
      << read(dir_ / "lorvan.out");
}

}  // namespace
