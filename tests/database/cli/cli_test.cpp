// The `lorvan` program run as a separate process over a database in a scratch folder.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "database/table/temp_db.h"

// POSIX leaves it to the program to declare environ; run_lorvan reads it to build the environment
// of the child.
extern char** environ;

namespace lorvan {
namespace {

using testing::record_line;
using testing::scratch_dir;

// status is the exit code, or -1 when the program could not be started or did not exit by itself,
// as when a signal ended it.
struct result {
  int status;
  std::string out, err;
};

// Binary mode matters here because some expected outputs hold CRLF and bytes that are not UTF-8.
std::string slurp(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Runs lorvan with the arguments and `env` added to (or replacing in) the environment; a
// name without "=" in `env` is removed from it.
result run_lorvan(const scratch_dir& dir, std::vector<std::string> args,
                  const std::vector<std::string>& env = {}) {
  args.insert(args.begin(), LORVAN_BIN);
  // The pointers lead into the strings of args, so args must not change from here until the
  // program is started. The closing null pointer marks the end of the list.
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  // The caller's own entries go in first and inherited ones of the same name are left out below,
  // so an override does not appear beside the old value. "LORVAN_DB=" sets an empty value, whereas
  // a bare "LORVAN_DB" is not added but still drops the inherited entry.
  std::vector<std::string> env_strings;
  for (const auto& own : env)
    if (own.find('=') != std::string::npos) env_strings.push_back(own);
  for (char** e = environ; *e; ++e) {
    std::string entry = *e;
    bool replaced = false;
    for (const auto& own : env) {
      // For a bare name find returns npos and substr then takes the whole string, so both forms
      // give the name.
      const std::string name = own.substr(0, own.find('='));
      replaced = replaced || entry.substr(0, entry.find('=')) == name;
    }
    if (!replaced) env_strings.push_back(entry);
  }
  // Filled after env_strings is complete, since a later push_back could move the strings the
  // pointers lead to.
  std::vector<char*> envp;
  for (auto& e : env_strings) envp.push_back(e.data());
  envp.push_back(nullptr);

  const auto out = dir.path() / "stdout.txt", err = dir.path() / "stderr.txt";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // O_TRUNC empties the file of the previous run, so a short output is not followed by the rest of
  // an older, longer one.
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = 0;
  int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawn hands back its error code as the return value and not through errno.
  if (rc != 0) return {-1, "", "cannot start " LORVAN_BIN};
  int status = 0;
  // Waiting comes before the files are read: only after the program has ended is its output
  // complete.
  waitpid(pid, &status, 0);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, slurp(out), slurp(err)};
}

class CliTest : public ::testing::Test {
 protected:
  // Puts --db before the command. Tests that choose the database in another way call run_lorvan
  // directly.
  result lorvan(std::vector<std::string> args) {
    args.insert(args.begin(), {"--db", dir.db().string()});
    return run_lorvan(dir, args);
  }
  // Two texts: a (Ids 1-3) and b (Ids 4-5).
  void import_two_texts() {
    auto a =
        dir.write("a.lorvan", record_line("A", "/w/a.lorvan") + record_line("B", "/w/a.lorvan") +
                                  record_line("A", "/w/a.lorvan"));
    auto b =
        dir.write("b.lorvan", record_line("C", "/w/b.lorvan") + record_line("A", "/w/b.lorvan"));
    ASSERT_EQ(lorvan({"import", a.string(), b.string()}).status, 0);
  }
  // Each test has its own folder and so its own database, which is why the Ids start at 1 in each.
  scratch_dir dir;
};

TEST_F(CliTest, ImportReportsAndNumbersAcrossRuns) {
  auto a = dir.write("a.lorvan", record_line("A", "/w/a.lorvan") + record_line("B", "/w/a.lorvan"));
  // The first line is good and the second has a word for L1. The file must be refused as a whole,
  // so its good record may not stay behind.
  auto bad = dir.write(
      "bad.lorvan", record_line("X", "/w/bad.lorvan") + record_line("X", "/w/bad.lorvan", "one"));
  auto refused = dir.write("c.txt", record_line("C", "/w/c.txt"));
  // File a is named twice: the first time it goes in, the second time its text is already in the
  // table. One of the four files is imported, giving 2 records, and any refusal makes the exit
  // status 1.
  auto r = lorvan({"import", a.string(), bad.string(), refused.string(), a.string()});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "Importing structure from " + a.string() + "\nImporting structure from " +
                       bad.string() + "\nImporting structure from " + refused.string() +
                       "\nImporting structure from " + a.string() +
                       "\nDone!\n2 records imported from 1 file\n");
  EXPECT_EQ(r.err, "Warning: the text /w/a.lorvan of the file " + a.string() +
                       " names no file. It was imported, but write-back will leave it out.\n"
                       "Error: the file " + bad.string() +
                       " could not be imported: line 2: L1 'one' is not a valid integer value. "
                       "No record of this file was imported.\nError: the file " +
                       refused.string() +
                       "is not a valid Lorvan file! Use Tessmark to generate the Lorvan file.\n"
                       "Error: the file " +
                       a.string() +
                       " could not be imported: the text /w/a.lorvan is already in the table; "
                       "to import it again, write the texts back and empty the table first. No "
                       "record of this file was imported.\n");
  // The text is refused in a new run too, so the check is made against the stored table and not
  // just within one command.
  r = lorvan({"import", a.string()});
  EXPECT_EQ(r.status, 1);
  auto other =
      dir.write("o.lorvan", record_line("A", "/w/o.lorvan") + record_line("B", "/w/o.lorvan"));
  r = lorvan({"import", other.string()});
  EXPECT_EQ(r.status, 0);
  // The new records follow 1 and 2 as 3 and 4, so 4 is the B of the second file. The 18 bytes
  // compared are 6 for the Id line and 12 for the Relation line.
  EXPECT_EQ(lorvan({"show", "4"}).out.substr(0, 18), "Id: 4\nRelation: B\n");
  // Relations and texts are each listed once, although A and B occur in both files.
  EXPECT_EQ(lorvan({"lists"}).out, "relations:\nA\nB\ntexts:\n/w/a.lorvan\n/w/o.lorvan\n");
}

TEST_F(CliTest, ShowAndSet) {
  import_two_texts();
  EXPECT_EQ(lorvan({"set", "2", "Marker1", "so"}).status, 0);
  // The line break inside the value must be stored and shown again as CRLF, without conversion.
  EXPECT_EQ(lorvan({"set", "2", "Comments", "two\r\nlines"}).status, 0);
  auto r = lorvan({"show", "2"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out,
            "Id: 2\nRelation: B\nExtended: False\nEmbedded: False\nVolitional: ---\nOrder: NS\n"
            "Span1: <1> a\nL1: 1\nH1: 1\nSpan2: <2> b\nL2: 2\nH2: 2\nFrom: /w/a.lorvan\n"
            "Segments_distance: 0\nMarker1: so\nPosition1: \nMarker2: \nPosition2: \nComments: "
            "two\r\nlines\n");
  // From and L1 cannot be set, which counts as wrong usage and exits with 2; an Id that is not
  // there is a failure of the command and exits with 1.
  EXPECT_EQ(lorvan({"set", "2", "From", "x"}).status, 2);
  EXPECT_EQ(lorvan({"set", "2", "L1", "7"}).status, 2);
  r = lorvan({"set", "9", "Comments", "x"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "lorvan: there is no record with Id 9\n");
  EXPECT_EQ(lorvan({"show", "9"}).status, 1);
}

// A value is characters, stored in the encoding of the rest of its text: a UTF-8 argument
// in an ISO-8859-1 text as ISO-8859-1, an ISO-8859-1 argument in a UTF-8 text as UTF-8, and
// a character that ISO-8859-1 cannot hold refused, named as the window names it.
TEST_F(CliTest, SetWritesInTheEncodingOfTheText) {
  import_two_texts();  // plain ASCII: Ids 1-5
  auto latin1 = dir.write("l.lorvan", record_line("Begr\xFCndung", "/w/l.lorvan"));  // Id 6
  // UTF-8, in a folder named in ISO-8859-1.
  auto utf8 = dir.write("u.lorvan", record_line("caf\xC3\xA9", "/w/Gr\xFCn/u.lorvan"));  // Id 7
  ASSERT_EQ(lorvan({"import", latin1.string(), utf8.string()}).status, 0);
  struct row {
    const char* id;
    const char* value;
    int status;
    std::string stored;
  };
  // The rows build on one another: the third is refused, so record 6 must still show the value
  // stored by the row before. Record 3 belongs to a plain ASCII text, which counts as UTF-8, so
  // the byte E9 given in ISO-8859-1 is stored as C3 A9.
  const row rows[] = {
      {"6", "\xC3\xA9t\xC3\xA9", 0, "\xE9t\xE9"},
      {"6", "\xE9t\xE9", 0, "\xE9t\xE9"},
      {"6", "a \xE2\x80\x94 b \xE2\x82\xAC \xE2\x80\x94", 1, "\xE9t\xE9"},
      {"7", "\xC3\xA9t\xC3\xA9", 0, "\xC3\xA9t\xC3\xA9"},
      {"7", "a \xE2\x80\x94 b", 0, "a \xE2\x80\x94 b"},
      {"3", "d\xE9j\xE0 \xB0", 0, "d\xC3\xA9j\xC3\xA0 \xC2\xB0"},
  };
  for (const row& c : rows) {
    const auto r = lorvan({"set", c.id, "Marker1", c.value});
    EXPECT_EQ(r.status, c.status) << c.id << " " << c.value;
    const std::string shown = lorvan({"show", c.id}).out;
    EXPECT_NE(shown.find("\nMarker1: " + c.stored + "\n"), std::string::npos) << shown;
    // Only the refused row goes on to the message check. Its value holds the dash twice, but the
    // message names each character once.
    if (c.status == 0) continue;
    EXPECT_EQ(r.err,
              "lorvan: record 6 was not changed: its text is kept in ISO-8859-1, which has no "
              "place for these characters: \xE2\x80\x94 (U+2014), \xE2\x82\xAC (U+20AC)\n");
  }
}

TEST_F(CliTest, SearchAndTextSteps) {
  import_two_texts();
  struct row {
    std::vector<std::string> args;
    int status;
    std::string out, err;
  };
  // Each row runs a new process, so no cursor is carried over: without --from it starts at the
  // first record. C from 4 is a miss because record 4 is itself the only C and the search steps
  // before it tests. next-text from 4 has no later text to reach, yet it prints the last record,
  // 5, and succeeds.
  const row rows[] = {
      {{"search", "--relation", "A"}, 0, "3\n", ""},  // the first record is not tested
      {{"search", "--relation", "A", "--from", "3"}, 0, "5\n", ""},
      {{"search", "--relation", "A", "--backward", "--from", "5"}, 0, "3\n", ""},
      {{"search", "--relation", "C", "--from", "4"}, 1, "", "Relation not found!\n"},
      {{"search", "--text", "/w/b.lorvan"}, 0, "4\n", ""},
      {{"search", "--text", "/w/a.lorvan", "--from", "3"}, 1, "", "Text not found!\n"},
      {{"search", "--marker", "so"}, 1, "", "Marker not found!\n"},
      {{"next-text"}, 0, "4\n", ""},
      {{"next-text", "--from", "4"}, 0, "5\n", ""},
      {{"prev-text", "--from", "5"}, 0, "1\n", ""},
      {{"prev-text", "--from", "2"}, 0, "1\n", ""},
  };
  for (const auto& r : rows) {
    auto got = lorvan(r.args);
    // The label takes the third argument when there is one, as not all rows have that many.
    std::string label = r.args[0] + " " + (r.args.size() > 2 ? r.args[2] : "");
    EXPECT_EQ(got.status, r.status) << label;
    EXPECT_EQ(got.out, r.out) << label;
    EXPECT_EQ(got.err, r.err) << label;
  }
}

TEST_F(CliTest, UsageErrorsExitTwo) {
  // An empty search value is wrong usage here, whereas search_records quietly does nothing with
  // it.
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"frobnicate"},
      {"import"},
      {"show"},
      {"show", "x"},
      {"search", "--relation"},
      {"search", "A"},
      {"search", "--relation", ""},
      {"search", "--relation", "A", "--from"},
      {"next-text", "extra"},
      {"lists", "extra"},
  };
  for (const auto& args : cases) {
    auto r = lorvan(args);
    // The first case has no arguments at all, so args[0] may not be read for it.
    EXPECT_EQ(r.status, 2) << (args.empty() ? "(none)" : args[0]);
    EXPECT_NE(r.err.find("lorvan --help"), std::string::npos);
  }
  // Help asked for by name goes to standard output with status 0, while the usage errors above
  // write to standard error.
  auto help = run_lorvan(dir, {"--help"});
  EXPECT_EQ(help.status, 0);
  for (const char* word :
       {"import FILE", "show ID", "set ID FIELD VALUE", "search --relation", "next-text",
        "prev-text", "lists", "stats OUT", "export OUT", "writeback", "empty --yes", "LORVAN_DB",
        "~/.local/share/lorvan/", "exact bytes"}) {
    EXPECT_NE(help.out.find(word), std::string::npos) << word;
  }
}

TEST_F(CliTest, DatabaseLocation) {
  auto data = dir.path() / "data";
  // The bare LORVAN_DB removes a value inherited from the shell that runs the tests, which would
  // otherwise decide the location in place of XDG_DATA_HOME.
  auto r = run_lorvan(dir, {"lists"}, {"XDG_DATA_HOME=" + data.string(), "LORVAN_DB"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(std::filesystem::exists(data / "lorvan" / "Lorvan.db"));
  // An empty name, as an unset variable in a script gives, is no way to ask for the default.
  std::filesystem::remove_all(data);
  r = run_lorvan(dir, {"lists"}, {"XDG_DATA_HOME=" + data.string(), "LORVAN_DB="});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("LORVAN_DB is set but empty"), std::string::npos) << r.err;
  r = run_lorvan(dir, {"--db", "", "lists"}, {"XDG_DATA_HOME=" + data.string()});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("--db needs a PATH"), std::string::npos) << r.err;
  // The folder was removed above, so its absence shows that neither refused run fell back to the
  // default location and made a database there.
  EXPECT_FALSE(std::filesystem::exists(data));
  auto env_db = dir.path() / "env.db";
  // LORVAN_DB names the database file itself, unlike XDG_DATA_HOME, below which lorvan/Lorvan.db
  // is made.
  r = run_lorvan(dir, {"lists"}, {"LORVAN_DB=" + env_db.string()});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(std::filesystem::exists(env_db));
}

// A result that cannot be written is no success.
TEST_F(CliTest, PrintingCommandsFailWhenStandardOutputCannotBeWritten) {
  import_two_texts();
  // On Linux /dev/full can be opened but fails each write as a full disk does. Short output may
  // sit in a buffer until the end, so a command has to check its output after flushing to exit
  // with 1.
  for (const std::string args :
       {"lists", "show 1", "search --relation C", "next-text", "prev-text --from 4", "--help"}) {
    // A shell is needed for the redirections; the quotes keep a path with blanks in one piece.
    const std::string command = "'" + std::string(LORVAN_BIN) + "' --db '" + dir.db().string() +
                                "' " + args + " >/dev/full 2>/dev/null";
    const int status = std::system(command.c_str());
    // std::system returns a wait status and not the exit code, so it is taken apart like the one
    // from waitpid.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << args;
  }
}

TEST_F(CliTest, RefusedWhileAnotherProgramHoldsTheTable) {
  import_two_texts();
  {
    // The test process itself holds the table, for the length of this block. At the closing brace
    // it is let go, and the same command must then succeed.
    relation_table held(dir.db());
    auto r = lorvan({"show", "1"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("the relation table is in use by another program"), std::string::npos)
        << r.err;
    EXPECT_EQ(r.out, "");
  }
  EXPECT_EQ(lorvan({"show", "1"}).status, 0);
}

TEST_F(CliTest, ForeignTableIsRefusedNotRestructured) {
  // The file has the opening words of an SQLite header and nothing more. The program must refuse
  // it and leave its bytes as they were, not set up a new table in its place.
  auto other = dir.write("other.db", "SQLite format 3");
  auto r = run_lorvan(dir, {"--db", other.string(), "lists"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(slurp(other), "SQLite format 3");
}

}  // namespace
}  // namespace lorvan
