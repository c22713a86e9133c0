#include "database/import.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <set>

#include "database/table/temp_db.h"

namespace lorvan {
namespace {

using testing::record_line;
using testing::recording_ui;
using testing::scratch_dir;
using fs_files = std::vector<std::filesystem::path>;

class ImportTest : public ::testing::Test {
 protected:
  ImportTest() { state.table = std::make_unique<relation_table>(dir.db()); }
  ~ImportTest() override {
    if (small_disk_.empty()) return;
    state.table.reset();
    ::umount2(small_disk_.c_str(), MNT_DETACH);
  }

  // Opens the table on a file system of `size` ("256k") mounted for the test, unmounted when
  // it ends; false where none can be mounted.
  bool table_on_small_disk(const std::string& size) {
    const auto mount_point = dir.path() / "small";
    std::filesystem::create_directories(mount_point);
    if (::mount("lorvan-test", mount_point.c_str(), "tmpfs", 0, ("size=" + size).c_str()) != 0)
      return false;
    small_disk_ = mount_point;
    state.table = std::make_unique<relation_table>(mount_point / "Lorvan.db");
    return true;
  }
  void grow_small_disk(const std::string& size) {
    ASSERT_EQ(
        ::mount("lorvan-test", small_disk_.c_str(), "tmpfs", MS_REMOUNT, ("size=" + size).c_str()),
        0);
  }

  import_summary import(const std::vector<std::filesystem::path>& files) {
    return run_import(
        state, ui, files, [&](const std::string& c) { ui.captions.push_back(c); },
        [&](const import_progress& p) { progress.push_back(p); });
  }
  // Relation and From of every record, with its Id, in Id order.
  std::vector<std::string> rows() {
    std::vector<std::string> out;
    state.table->scan([&](const record_values& r) {
      out.push_back(std::to_string(std::get<std::int32_t>(r[0])) + " " +
                    std::get<std::string>(r[1]) + " " + std::get<std::string>(r[12]));
      return true;
    });
    return out;
  }

  scratch_dir dir;
  lorvan_state state;
  recording_ui ui;
  std::vector<import_progress> progress;
  std::filesystem::path small_disk_;
};

TEST_F(ImportTest, NumbersOnAcrossFilesAndImportsAndFillsTheLists) {
  auto a = dir.write("a.rs3.lorvan", record_line("A", "/w/a.rs3.lorvan") +
                                         record_line("B", "/w/a.rs3.lorvan") +
                                         record_line("A", "/w/a.rs3.lorvan"));
  auto b = dir.write("b.lorvan", record_line("B", "/w/b.lorvan") + record_line("C", "/w/b.lorvan"));
  auto empty = dir.write("empty.lorvan", "");

  auto s = import({a, empty, b});
  EXPECT_EQ(s.records, 5u);
  EXPECT_EQ(s.imported, 3u);
  EXPECT_TRUE(s.all_imported());
  EXPECT_EQ(ui.captions, (std::vector<std::string>{"Importing structure from " + a.string(),
                                                   "Importing structure from " + empty.string(),
                                                   "Importing structure from " + b.string()}));
  EXPECT_EQ(ui.messages, std::vector<std::string>{"Done!"});
  EXPECT_EQ(state.relation_list, (std::vector<std::string>{"A", "B", "C"}));
  EXPECT_EQ(state.text_list, (std::vector<std::string>{"/w/a.rs3.lorvan", "/w/b.lorvan"}));
  EXPECT_EQ(state.table->current_id(), 1);
  // Each file ends with a report of all its records.
  ASSERT_FALSE(progress.empty());
  const import_progress& end = progress.back();
  EXPECT_EQ(end.file, 2u);
  EXPECT_EQ(end.files, 3u);
  EXPECT_EQ(end.records_done, 2u);
  EXPECT_EQ(end.records, 2u);

  state.table->empty();

  state.table->empty();
  import({b});
  EXPECT_EQ(rows(), (std::vector<std::string>{"1 B /w/b.lorvan", "2 C /w/b.lorvan"}));
}

TEST_F(ImportTest, FieldsAreStoredAsTheyStandWhateverTheLineBreaks) {
  const std::string line =
      "Begr\xfc"
      "ndung#True#False#---#SN#<3> a_b  c#3#4#<5> d#5#-7#/w/x.lorvan#-1#m1#Middle#m2#"
      "End#note#";
  std::string other = line;
  other.replace(other.find("/w/x.lorvan"), 11, "/w/y.lorvan");
  auto crlf = dir.write("crlf.lorvan", line + "\r\n" + line + "\r\n");
  auto mixed = dir.write("mixed.lorvan", "\n" + other + "\n\r\n\r" + other);
  import({crlf, mixed});
  ASSERT_EQ(state.table->last_id(), 4);
  for (std::int32_t id = 1; id <= 4; ++id) {
    state.table->go_to(id);
    std::string joined;
    for (std::size_t i = 1; i < table_field_count; ++i) {
      joined += state.table->text(table_fields[i]) + "#";
    }
    EXPECT_EQ(joined, id <= 2 ? line : other) << id;
  }
  EXPECT_EQ(state.table->value("H2"), field_value(std::int32_t{-7}));
}

// A Ctrl-Z ends the file only where nothing but line breaks and further Ctrl-Zs follows it:
// the records after it would be dropped here, and then cut from the file by write-back.
// A byte-order mark is no part of the first Relation.
TEST_F(ImportTest, CtrlZEndsTheFileOnlyAtItsEndAndAByteOrderMarkIsSkipped) {
  struct ending_case {
    const char* name;
    std::string content;
    std::string relations;  // of the records imported, or empty
    std::string error;      // part of the message, or empty
  };
  const ending_case cases[] = {
      {"end.lorvan", record_line("A", "f1") + "\x1a", "A", ""},
      {"breaks.lorvan", record_line("A", "f2") + record_line("B", "f2") + "\x1a\r\n\x1a\x1a\n",
       "AB", ""},
      {"bom.lorvan", "\xEF\xBB\xBF" + record_line("A", "f3") + record_line("B", "f3"), "AB", ""},
      {"follows.lorvan", record_line("A", "f4") + "\x1a" + record_line("C", "f4"), "",
       "line 2: a Ctrl-Z (byte 26) ends the file there, but text follows it"},
      {"inside.lorvan",
       record_line("A", "f5") + record_line("B", "f5") + "R#\x1a\r\n" + record_line("C", "f5"), "",
       "line 3: a Ctrl-Z (byte 26) ends the file there, but text follows it"},
      {"cut.lorvan", record_line("A", "f6") + "R#False#\x1a", "",
       "line 2 holds 2 \"#\", where a record holds exactly 18"},
  };
  for (const auto& c : cases) {
    ui.messages.clear();
    state.table->empty();
    const auto file = dir.write(c.name, c.content);
    const auto s = import({file});
    EXPECT_EQ(s.all_imported(), c.error.empty()) << c.name;
    std::string relations;
    state.table->scan([&](const record_values& r) {
      relations += std::get<std::string>(r[1]);
      return true;
    });
    EXPECT_EQ(relations, c.relations) << c.name;
    ASSERT_FALSE(ui.messages.empty());
    if (!c.error.empty())
      EXPECT_NE(ui.messages[0].find(c.error), std::string::npos) << ui.messages[0];
    else
      EXPECT_EQ(ui.messages, std::vector<std::string>{"Done!"});
  }
}

TEST_F(ImportTest, BadFileAddsNothingAndTheOthersAreImported) {
  struct bad_case {
    const char* name;
    std::string content;
    std::string expected;  // part of the message
  };
  const bad_case cases[] = {
      {"letters.lorvan",
       record_line("A", "f") + record_line("B", "f") + "\r\n" + record_line("C", "f", "x1"),
       "line 4: L1 'x1' is not a valid integer value"},
      {"blank.lorvan", record_line("A", "f", ""), "line 1: L1 '' is not a valid integer value"},
      {"short.lorvan", record_line("A", "f") + "Elab#False#False#---#NS#<1> a#1#1#",
       "line 2 holds 8 \"#\", where a record holds exactly 18"},
      {"huge.lorvan", record_line("A", "f", "99999999999"), "line 1: L1 '99999999999'"},
      // Write-back writes 18 fields: what lies past them would be cut from the file.
      {"hash.lorvan",
       record_line("A", "f") + "A#False#False#---#NS#<1> a#1#1#<2> b#2#2#f#0#####see #4 above#\r\n",
       "line 2 holds 19 \"#\", where a record holds exactly 18"},
      {"after.lorvan",
       record_line("A", "f") + "B#False#False#---#NS#<1> a#1#1#<2> b#2#2#f#0######tail\r\n",
       "line 2 has text after its 18th \"#\""},
      {"folder.lorvan", record_line("A", "f") + record_line("B", "/w/x.lorvan/"),
       "line 2: From '/w/x.lorvan/' names a folder, not a file"},
  };
  int round = 0;
  for (const auto& c : cases) {
    ui.messages.clear();
    auto good = dir.write("good.lorvan", record_line("A", "g" + std::to_string(++round)));
    auto bad = dir.write(c.name, c.content);
    auto s = import({bad, good});
    EXPECT_EQ(s.failed, 1u) << c.name;
    EXPECT_EQ(s.records, 1u) << c.name;
    ASSERT_EQ(ui.messages.size(), 2u) << c.name;
    EXPECT_NE(ui.messages[0].find(bad.string()), std::string::npos) << ui.messages[0];
    EXPECT_NE(ui.messages[0].find(c.expected), std::string::npos) << ui.messages[0];
    EXPECT_EQ(ui.messages[1], "Done!");
  }
  // Only the good file's records, numbered without gaps.
  EXPECT_EQ(rows(), (std::vector<std::string>{"1 A g1", "2 A g2", "3 A g3", "4 A g4", "5 A g5",
                                              "6 A g6", "7 A g7"}));
}

TEST_F(ImportTest, ShortLineIsRefused) {
  auto f = dir.write("t.lorvan", "Elab#False#\r\n");
  auto s = import({f});
  EXPECT_EQ(s.failed, 1u);
  EXPECT_NE(ui.messages[0].find("line 1 holds 2 \"#\""), std::string::npos) << ui.messages[0];
  EXPECT_TRUE(state.table->is_empty());
}

TEST_F(ImportTest, NameTestLooksAtTheFileNameOnly) {
  std::filesystem::create_directories(dir.path() / "x.lorvan");
  auto in_folder = dir.write("x.lorvan/notes.txt", record_line("A", "f"));
  auto upper = dir.write("t.LORVAN", record_line("A", "f"));
  auto appended = dir.write("t.lorvan.bak", record_line("B", "f"));
  auto missing = dir.path() / "missing.lorvan";
  auto s = import({in_folder, upper, appended, missing});
  EXPECT_EQ(s.refused, 2u);
  EXPECT_EQ(s.failed, 1u);
  EXPECT_EQ(s.records, 1u);
  EXPECT_FALSE(s.all_imported());
  ASSERT_EQ(ui.messages.size(), 4u);
  EXPECT_EQ(ui.messages[0], "Error: the file " + in_folder.string() +
                                "is not a valid Lorvan file! Use Tessmark to generate the Lorvan "
                                "file.");
  EXPECT_EQ(ui.messages[1], "Error: the file " + upper.string() +
                                "is not a valid Lorvan file! Use Tessmark to generate the Lorvan "
                                "file.");
  EXPECT_NE(ui.messages[2].find(missing.string()), std::string::npos);
  EXPECT_EQ(ui.messages[3], "Done!");
  EXPECT_EQ(rows(), std::vector<std::string>{"1 B f"});
}

TEST_F(ImportTest, LargeFileIsReadInPiecesWithRightLineNumbers) {
  // Over a few read pieces, with breaks of every kind; the bad line is near the end.
  const std::string breaks[] = {"\r\n", "\n", "\r", "\n\n"};
  std::string content;
  std::size_t line_number = 1, records = 0;
  const std::string span(300, 's');
  while (content.size() < 3'500'000) {
    const std::string& br = breaks[records % 4];
    content += "R#False#False#---#NS#" + span + "#1#1#b#2#2#/w/big.lorvan#0######" + br;
    ++records;
    line_number += br == "\r\n" ? 1 : br.size();
  }
  auto good = dir.write("big.lorvan", content);
  auto bad = dir.write("bad.lorvan", content + record_line("X", "f", "oops"));
  auto s = import({good, bad});
  EXPECT_EQ(s.records, records);
  EXPECT_EQ(state.table->last_id(), static_cast<std::int32_t>(records));
  ASSERT_EQ(ui.messages.size(), 2u);
  EXPECT_NE(ui.messages[0].find("line " + std::to_string(line_number) + ": L1 'oops'"),
            std::string::npos)
      << ui.messages[0];
}

// Each of these files is refused whole with a message naming it; the file after it still
// comes in.
TEST_F(ImportTest, UnsafeFilesAreRefusedWhole) {
  auto first = dir.write("first.lorvan", record_line("A", "/w/first.lorvan"));
  import({first});
  ui.messages.clear();
  const std::string victim = (dir.path() / "victim.txt").string();
  ASSERT_EQ(::mkfifo((dir.path() / "pipe.lorvan").c_str(), 0600), 0);
  struct refused_case {
    std::string name;
    std::string content;
    std::string expected;  // part of the message
  };
  const refused_case cases[] = {
      // A From that passes the name test only past a NUL byte.
      {"nul-from.lorvan",
       record_line("A", "/w/n.lorvan") +
           record_line("B", victim + std::string(1, '\0') + ".lorvan"),
       "line 2: From holds a NUL byte"},
      {"nul-comment.lorvan",
       "A#False#False#---#NS#<1> a#1#1#<2> b#2#2#/w/c.lorvan#0#####x" + std::string(1, '\0') +
           "y#\r\n",
       "line 1: Comments holds a NUL byte"},
      // A text already in the table, first or later in the file.
      {"again.lorvan", record_line("A", "/w/first.lorvan"),
       "the text /w/first.lorvan is already in the table; to import it again, write the texts "
       "back and empty the table first"},
      {"later.lorvan", record_line("A", "/w/new.lorvan") + record_line("A", "/w/first.lorvan"),
       "the text /w/first.lorvan is already in the table"},
      // Would hang the import with the table locked.
      {"pipe.lorvan", "", "it is not a regular file"},
  };
  int round = 0;
  for (const auto& c : cases) {
    ui.messages.clear();
    auto bad = dir.path() / c.name;
    if (c.name != "pipe.lorvan") dir.write(c.name, c.content);
    const std::string from = "/w/good" + std::to_string(++round) + ".lorvan";
    auto good = dir.write("good.lorvan", record_line("G", from));
    auto s = import({bad, good});
    EXPECT_EQ(s.failed, 1u) << c.name;
    EXPECT_EQ(s.records, 1u) << c.name;
    ASSERT_EQ(ui.messages.size(), 2u) << c.name;
    EXPECT_NE(ui.messages[0].find("Error: the file " + bad.string()), std::string::npos)
        << ui.messages[0];
    EXPECT_NE(ui.messages[0].find(c.expected), std::string::npos) << ui.messages[0];
  }
  EXPECT_EQ(rows(), (std::vector<std::string>{"1 A /w/first.lorvan", "2 G /w/good1.lorvan",
                                              "3 G /w/good2.lorvan", "4 G /w/good3.lorvan",
                                              "5 G /w/good4.lorvan", "6 G /w/good5.lorvan"}));
}

// The same file twice in one run: the second copy would be written back over the first.
TEST_F(ImportTest, TheSameTextComesInOnce) {
  auto a = dir.write("a.lorvan", record_line("A", "/w/a.lorvan") + record_line("B", "/w/a.lorvan"));
  auto b = dir.write("b.lorvan", record_line("C", "/w/b.lorvan"));
  auto s = import({a, b, a});
  EXPECT_EQ(s.imported, 2u);
  EXPECT_EQ(s.failed, 1u);
  EXPECT_FALSE(s.all_imported());
  EXPECT_EQ(rows(),
            (std::vector<std::string>{"1 A /w/a.lorvan", "2 B /w/a.lorvan", "3 C /w/b.lorvan"}));
}

// A text converted again from another folder names its file in another spelling; whatever
// the spelling (".", "..", a linked folder), one file comes in as one text, in later runs and
// in the same run alike.
TEST_F(ImportTest, OneFileUnderTwoSpellingsComesInOnce) {
  const auto n = dir.path() / "n";
  std::filesystem::create_directories(n);
  std::filesystem::create_directory_symlink(n, dir.path() / "link");
  const std::string x = (n / "x.rs4.lorvan").string();
  const std::string dotted = (dir.path() / "n/../n/x.rs4.lorvan").string();
  const std::string linked = (dir.path() / "link/x.rs4.lorvan").string();
  auto first = dir.write("first.lorvan", record_line("A", x) + record_line("B", x));
  ASSERT_TRUE(import({first}).all_imported());

  struct refused_case {
    std::string name, content, expected;
  };
  const refused_case cases[] = {
      {"dotted.lorvan", record_line("A", dotted),
       "the text " + dotted + " is already in the table as " + x +
           ", which names the same file; to import it again, write the texts back and empty "
           "the table first"},
      {"linked.lorvan", record_line("A", linked),
       "the text " + linked + " is already in the table as " + x},
      {"twice.lorvan",
       record_line("A", (n / "y.lorvan").string()) + record_line("B", (n / "./y.lorvan").string()),
       "the texts " + (n / "y.lorvan").string() + " and " + (n / "./y.lorvan").string() +
           " of this file name the same file"},
  };
  for (const auto& c : cases) {
    ui.messages.clear();
    const auto s = import({dir.write(c.name, c.content)});
    EXPECT_EQ(s.failed, 1u) << c.name;
    ASSERT_EQ(ui.messages.size(), 2u) << c.name;
    EXPECT_NE(ui.messages[0].find(c.expected), std::string::npos) << ui.messages[0];
  }
  // Two spellings in one run: the second file is refused, the first stays.
  const std::string z = (n / "z.lorvan").string();
  auto plain = dir.write("plain.lorvan", record_line("C", z));
  auto other =
      dir.write("other.lorvan", record_line("C", (dir.path() / "link/../n/z.lorvan").string()));
  const auto s = import({plain, other});
  EXPECT_EQ(s.imported, 1u);
  EXPECT_EQ(s.failed, 1u);
  // A single file goes through the same test.
  EXPECT_THROW(ImportRecordFile(state, ui, dir.path() / "dotted.lorvan"), import_error);
  EXPECT_EQ(rows(), (std::vector<std::string>{"1 A " + x, "2 B " + x, "3 C " + z}));
}

// One folder under two mount points: the real paths differ, the file is one.
TEST_F(ImportTest, OneFileUnderTwoMountPointsComesInOnce) {
  const auto n = dir.path() / "n";
  const auto bound = dir.path() / "bound";
  std::filesystem::create_directories(n);
  std::filesystem::create_directories(bound);
  if (::mount(n.c_str(), bound.c_str(), nullptr, MS_BIND, nullptr) != 0)
    GTEST_SKIP() << "no bind mount here: " << std::strerror(errno);
  struct unmount {
    std::filesystem::path at;
    ~unmount() { ::umount2(at.c_str(), MNT_DETACH); }
  } unmount_later{bound};
  const std::string x = (n / "x.lorvan").string();
  const std::string y = (bound / "x.lorvan").string();
  auto first = dir.write("n/x.lorvan", record_line("A", x));
  ASSERT_TRUE(import({first}).all_imported());
  // Converted again through the other mount point.
  dir.write("bound/x.lorvan", record_line("A", y));
  ui.messages.clear();
  const auto s = import({bound / "x.lorvan"});
  EXPECT_EQ(s.failed, 1u);
  ASSERT_EQ(ui.messages.size(), 2u);
  EXPECT_NE(ui.messages[0].find("the text " + y + " is already in the table as " + x +
                                ", which names the same file"),
            std::string::npos)
      << ui.messages[0];
}

TEST_F(ImportTest, AnImportThatWouldPassTheLargestIdIsRefused) {
  // A table edited by hand up to near the end of the Ids.
  state.table->insert(testing::make_record(2147483646, "A", "/w/hand.lorvan"));
  auto two = dir.write("two.lorvan",
                       record_line("B", "/w/two.lorvan") + record_line("B", "/w/two.lorvan"));
  auto one = dir.write("one.lorvan", record_line("C", "/w/one.lorvan"));
  auto s = import({two, one});
  EXPECT_EQ(s.failed, 1u);
  ASSERT_EQ(ui.messages.size(), 2u);
  EXPECT_NE(ui.messages[0].find("its 2 records would pass the largest Id, 2147483647"),
            std::string::npos)
      << ui.messages[0];
  EXPECT_EQ(rows(), (std::vector<std::string>{"2147483646 A /w/hand.lorvan",
                                              "2147483647 C /w/one.lorvan"}));
  ui.messages.clear();
  auto more = dir.write("more.lorvan", record_line("D", "/w/more.lorvan"));
  EXPECT_EQ(import({more}).failed, 1u);
  EXPECT_EQ(state.table->last_id(), 2147483647);
}

// A file system too small for the import: the run says which files got in, and the same
// import run again adds exactly the missing ones.
TEST_F(ImportTest, AFullDiskSaysWhichFilesAreInTheTable) {
  if (!table_on_small_disk("256k")) {
    GTEST_SKIP() << "cannot mount a small file system here (" << std::strerror(errno)
                 << "); the full-disk import is not tested";
  }

  auto small = [&](const std::string& name) {
    return dir.write(name, record_line("A", "/w/" + name) + record_line("B", "/w/" + name));
  };
  auto a = small("a.lorvan");
  auto b = small("b.lorvan");
  auto c = small("c.lorvan");
  std::string content;
  const std::string span(500, 's');
  for (int i = 0; i < 2000; ++i)
    content += "R#False#False#---#NS#" + span + "#1#1#b#2#2#/w/big.lorvan#0######\r\n";
  auto big = dir.write("big.lorvan", content);

  ASSERT_TRUE(import({a}).all_imported());
  ui.messages.clear();
  auto s = import({b, big, c});
  EXPECT_FALSE(s.all_imported());
  ASSERT_EQ(ui.messages.size(), 1u);
  const std::string& m = ui.messages[0];
  const auto in = m.find("These files are in the table:");
  const auto out = m.find("These files are not in the table:");
  ASSERT_NE(in, std::string::npos) << m;
  ASSERT_NE(out, std::string::npos) << m;
  EXPECT_EQ(m.substr(out), "These files are not in the table:\n" + b.string() + "\n" +
                               big.string() + "\n" + c.string())
      << m;
  EXPECT_EQ(rows(), (std::vector<std::string>{"1 A /w/a.lorvan", "2 B /w/a.lorvan"}));

  grow_small_disk("64m");
  ui.messages.clear();
  s = import({a, b, big, c});
  EXPECT_EQ(s.imported, 3u);
  EXPECT_EQ(s.failed, 1u);  // a, already in
  EXPECT_EQ(state.table->last_id(), 2 + 2 + 2000 + 2);
  EXPECT_EQ(state.text_list.size(), 4u);
}

// The connection the table opens, seen from the test: SQLite hands every connection the
// process opens to `watch`, so that a test can count the table's commits and give it a disk
// as small as it likes (max_page_count holds for one connection only).
struct connection_watch {
  static inline sqlite3* last = nullptr;
  static inline int commits = 0;

  static int count_commit(void*) {
    ++commits;
    return 0;
  }
  static int watch(sqlite3* db, const char**, const sqlite3_api_routines*) {
    last = db;
    sqlite3_commit_hook(db, count_commit, nullptr);
    return SQLITE_OK;
  }
  connection_watch() { sqlite3_auto_extension(reinterpret_cast<void (*)()>(watch)); }
  ~connection_watch() {
    sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(watch));
    last = nullptr;
  }
  // The disk is full once the database has grown by `pages` more pages.
  static void fill_disk_after(int pages) {
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(last, "PRAGMA page_count", -1, &s, nullptr);
    sqlite3_step(s);
    const int now = sqlite3_column_int(s, 0);
    sqlite3_finalize(s);
    const std::string limit = "PRAGMA max_page_count = " + std::to_string(now + pages);
    ASSERT_EQ(sqlite3_exec(last, limit.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
  }
  static void free_disk() {
    sqlite3_exec(last, "PRAGMA max_page_count = 1073741823", nullptr, nullptr, nullptr);
  }
};

// Files of a run past the first batch of 100,000 records: four of 25,000 records, which end
// the first batch, then smaller ones.
class LargeImportTest : public ImportTest {
 protected:
  fs_files make_files(const std::vector<std::size_t>& sizes, std::size_t span_bytes = 0,
                      const std::string& prefix = "f") {
    fs_files files;
    const std::string span(span_bytes, 's');
    for (std::size_t f = 0; f < sizes.size(); ++f) {
      const std::string name = prefix + std::to_string(f) + ".lorvan";
      std::string content;
      const std::string line =
          span.empty() ? record_line("R", "/w/" + name)
                       : "R#False#False#---#NS#" + span + "#1#1#b#2#2#/w/" + name + "#0######\r\n";
      content.reserve(line.size() * sizes[f]);
      for (std::size_t i = 0; i < sizes[f]; ++i) content += line;
      files.push_back(dir.write(name, content));
      records_of[files.back().string()] = sizes[f];
    }
    return files;
  }

  // Records in the table for each file, by the From that names it.
  std::map<std::string, std::size_t> records_in_table() {
    std::map<std::string, std::size_t> counts;
    state.table->scan([&](const record_values& r) {
      ++counts[(dir.path() / std::get<std::string>(r[12]).substr(3)).string()];
      return true;
    });
    return counts;
  }

  // After a run that the full disk stopped: every file is in the table whole or not at all,
  // and the message lists exactly the files that are in and the files that are not.
  std::set<std::string> check_stopped_run(const fs_files& files) {
    const auto counts = records_in_table();
    std::string in_list, out_list;
    std::set<std::string> in;
    for (const auto& file : files) {
      const auto found = counts.find(file.string());
      if (found == counts.end()) {
        out_list += "\n" + file.string();
        continue;
      }
      EXPECT_EQ(found->second, records_of[file.string()]) << file << " is in the table in part";
      in_list += "\n" + file.string();
      in.insert(file.string());
    }
    EXPECT_EQ(counts.size(), in.size());
    const std::string& m = ui.messages.back();
    const auto at = m.find("\nThe import stopped. These files are in the table:");
    EXPECT_NE(at, std::string::npos) << m;
    if (at != std::string::npos) {
      EXPECT_EQ(m.substr(at), "\nThe import stopped. These files are in the table:" +
                                  (in_list.empty() ? "\n(none)" : in_list) +
                                  "\nThese files are not in the table:" +
                                  (out_list.empty() ? "\n(none)" : out_list));
    }
    return in;
  }

  // Run again with room on the disk: exactly the files that were missing come in.
  void run_again(const fs_files& files, const std::set<std::string>& in) {
    ui.messages.clear();
    const auto s = import(files);
    EXPECT_EQ(s.imported, files.size() - in.size());
    EXPECT_EQ(s.failed, in.size());
    std::size_t all = 0;
    for (const auto& file : files) all += records_of[file.string()];
    EXPECT_EQ(state.table->last_id(), static_cast<std::int64_t>(all));
    const auto counts = records_in_table();
    for (const auto& file : files) EXPECT_EQ(counts.at(file.string()), records_of[file.string()]);
  }

  std::map<std::string, std::size_t> records_of;
};

// One transaction per batch: the first ends with the file that reaches 100,000 records and
// the next one holds every file after it. Committing record by record past the first batch
// made large imports many times slower.
TEST_F(LargeImportTest, ABatchEndsWithTheFileThatFillsItAndTheNextFilesShareOne) {
  connection_watch watch;
  state.table = std::make_unique<relation_table>(dir.path() / "watched.db");
  const auto files = make_files({25'000, 25'000, 25'000, 25'000, 10, 10, 10});
  connection_watch::commits = 0;
  const auto s = import(files);
  EXPECT_TRUE(s.all_imported());
  EXPECT_EQ(s.imported, 7u);
  EXPECT_EQ(s.records, 100'030u);
  EXPECT_EQ(connection_watch::commits, 2);
  EXPECT_EQ(ui.messages, std::vector<std::string>{"Done!"});
  const auto counts = records_in_table();
  for (const auto& file : files) EXPECT_EQ(counts.at(file.string()), records_of[file.string()]);
}

// The disk fills up in the second batch, in the middle of a file: the first batch stays, the
// second goes back whole, and the message says so file by file.
TEST_F(LargeImportTest, AFullDiskPastTheFirstBatchLeavesWholeFilesAndSaysWhich) {
  connection_watch watch;
  state.table = std::make_unique<relation_table>(dir.path() / "watched.db");
  const auto files = make_files({25'000, 25'000, 25'000, 25'000, 100, 5'000, 10});
  const auto s = run_import(state, ui, files, [&](const std::string& caption) {
    if (caption == "Importing structure from " + files[5].string())
      connection_watch::fill_disk_after(4);
  });
  EXPECT_FALSE(s.all_imported());
  EXPECT_EQ(s.imported, 4u);
  EXPECT_EQ(s.records, 100'000u);
  const auto in = check_stopped_run(files);
  EXPECT_EQ(in, (std::set<std::string>{files[0].string(), files[1].string(), files[2].string(),
                                       files[3].string()}));
  connection_watch::free_disk();
  run_again(files, in);
}

// The same on a real file system of 16 MB, where the journal needs room too.
TEST_F(LargeImportTest, AFullSixteenMegabyteDiskPastTheFirstBatch) {
  if (!table_on_small_disk("16m")) {
    GTEST_SKIP() << "cannot mount a small file system here (" << std::strerror(errno)
                 << "); the import onto a full 16 MB disk is not tested";
  }
  // The first batch fits; the large records after it do not.
  auto files = make_files({25'000, 25'000, 25'000, 25'000});
  const auto large = make_files({100, 2'000, 2'000, 2'000, 10}, 1'000, "large");
  files.insert(files.end(), large.begin(), large.end());
  const auto s = import(files);
  EXPECT_FALSE(s.all_imported());
  const auto in = check_stopped_run(files);
  EXPECT_GE(s.records, 100'000u);
  EXPECT_TRUE(in.count(files[3].string())) << "the disk was full before the first batch ended";

  grow_small_disk("64m");
  run_again(files, in);
}

}  // namespace
}  // namespace lorvan
