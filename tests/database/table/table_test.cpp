/*
 * Runs relation_table against real SQLite files in scratch directories, covering opening and
 * locking, cursor movement, field values, pending edits, transactions and searches. An edit waits
 * on the current record until a post, a movement, a refresh or closing stores it, so many checks
 * move or reopen the table before they read back. Some tests also read the file itself, through
 * SQLite or as bytes, once the table is closed. The last tests cover how the database path is
 * chosen and what kind each field has.
 */
#include "database/table.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include "database/table/temp_db.h"

namespace lorvan {
namespace {

using testing::make_record;
using testing::scratch_dir;

// A table with records 1..n from the given (relation, from) pairs.
void fill(relation_table& t, const std::vector<std::pair<std::string, std::string>>& rows) {
  // Ids go on from the last stored one, so fill can be called again on the same table: after
  // records 1 and 2 the next call starts at 3.
  auto id = static_cast<std::int32_t>(t.last_id());
  for (const auto& [rel, from] : rows) t.insert(make_record(++id, rel, from));
}

TEST(TableOpen, CreatesTheTableWithItsFieldsAndReopensIt) {
  scratch_dir dir;
  {
    relation_table t(dir.db());
    EXPECT_TRUE(t.is_empty());
    EXPECT_TRUE(t.bof());
    EXPECT_TRUE(t.eof());
    EXPECT_EQ(t.last_id(), 0);
    fill(t, {{"A", "f.lorvan"}});
  }
  // The inner block has closed the table by now, so SQLite can open the file directly. Column 1 of
  // each table_info row is the field's name.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(dir.db().c_str(), &db), SQLITE_OK);
  sqlite3_stmt* s = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA table_info(Lorvan)", -1, &s, nullptr), SQLITE_OK);
  std::vector<std::string> names;
  while (sqlite3_step(s) == SQLITE_ROW) {
    names.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(s, 1)));
  }
  sqlite3_finalize(s);
  sqlite3_close(db);
  EXPECT_EQ(names, std::vector<std::string>(table_fields.begin(), table_fields.end()));

  relation_table again(dir.db());
  // A newly opened table already stands on its first record, with no call to first().
  EXPECT_EQ(again.current_id(), 1);
  EXPECT_EQ(again.text("Relation"), "A");
}

TEST(TableOpen, RefusesWhatIsNotARelationTable) {
  scratch_dir dir;
  {
    sqlite3* db = nullptr;
    sqlite3_open(dir.db().c_str(), &db);
    // The table's name is right but its fields are not, so the name alone must not be enough to
    // accept the file.
    sqlite3_exec(db, "CREATE TABLE Lorvan (Id INTEGER PRIMARY KEY, Relation TEXT)", nullptr,
                 nullptr, nullptr);
    sqlite3_close(db);
  }
  // 4096 bytes of "x" lack the header of an SQLite file, so this file is refused for not being a
  // database at all.
  auto garbage = dir.write("garbage.db", std::string(4096, 'x'));
  EXPECT_THROW(relation_table t(dir.db()), table_error);
  EXPECT_THROW(relation_table t(garbage), table_error);
  // Nothing restructured: the wrong table still has its two fields.
  sqlite3* db = nullptr;
  sqlite3_open(dir.db().c_str(), &db);
  sqlite3_stmt* s = nullptr;
  sqlite3_prepare_v2(db, "SELECT count(*) FROM pragma_table_info('Lorvan')", -1, &s, nullptr);
  sqlite3_step(s);
  EXPECT_EQ(sqlite3_column_int(s, 0), 2);
  sqlite3_finalize(s);
  sqlite3_close(db);
}

TEST(TableOpen, SecondProgramIsRefusedWhileTheTableIsOpen) {
  scratch_dir dir;
  auto t = std::make_unique<relation_table>(dir.db());
  // Tries to open the table from a second process and gives back its exit status: 0 if it opened,
  // 3 if it was refused with the expected message, 4 if refused with another. The child leaves by
  // _exit so that it does not run the exit handlers or flush the output buffers it shares by copy
  // with the test program.
  auto open_in_child = [&] {
    pid_t pid = fork();
    if (pid == 0) {
      try {
        relation_table other(dir.db());
        _exit(0);
      } catch (const table_error& e) {
        _exit(std::string(e.what()).find("in use by another program") != std::string::npos ? 3 : 4);
      }
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WEXITSTATUS(status);
  };
  EXPECT_EQ(open_in_child(), 3);
  // Closing the table must give up the lock at once, while this process is still running.
  t.reset();
  EXPECT_EQ(open_in_child(), 0);
}

TEST(TableOpen, ReadOnlyOpenSharesTheTableAndChangesNothing) {
  scratch_dir dir;
  {
    relation_table t(dir.db());
    t.insert(make_record(1, "Joint", "/a/t.rs3.lorvan"));
    t.insert(make_record(2, "Cause", "/a/t.rs3.lorvan"));
  }
  std::ifstream in(dir.db(), std::ios::binary);
  const std::string before((std::istreambuf_iterator<char>(in)), {});
  {
    // Two readers at once, as two comparisons of the same annotator's table would be.
    relation_table first(dir.db(), relation_table::read_only);
    relation_table second(dir.db(), relation_table::read_only);
    std::vector<std::int32_t> ids;
    second.scan([&](const record_values& r) {
      ids.push_back(std::get<std::int32_t>(r[0]));
      return true;
    });
    EXPECT_EQ(ids, (std::vector<std::int32_t>{1, 2}));
    EXPECT_EQ(first.text("Relation"), "Joint");
    // A read-only table takes the edit in memory and refuses only when it is posted. The edit is
    // still pending when the block ends, so the byte comparison below also shows that closing
    // stores nothing.
    first.edit("Marker1", "but");
    EXPECT_THROW(first.post(), table_error);
    EXPECT_THROW(second.insert(make_record(3, "Joint", "/a/t.rs3.lorvan")), table_error);
  }
  std::ifstream again(dir.db(), std::ios::binary);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(again)), {}), before);

  // A missing table is not created, and a database without the table is refused.
  EXPECT_THROW(relation_table t(dir.path() / "none.db", relation_table::read_only), table_error);
  // SQLite creates a missing file on an ordinary open, so a mistyped path could otherwise leave an
  // empty database behind.
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "none.db"));
  {
    sqlite3* db = nullptr;
    sqlite3_open((dir.path() / "other.db").c_str(), &db);
    sqlite3_exec(db, "CREATE TABLE Notes (Id INTEGER)", nullptr, nullptr, nullptr);
    sqlite3_close(db);
  }
  EXPECT_THROW(relation_table t(dir.path() / "other.db", relation_table::read_only), table_error);
}

// Cursor movements on three records; each step gives the Id and flags after it.
TEST(TableCursor, MovesAndFlagsAsTheWalksExpect) {
  scratch_dir dir;
  relation_table t(dir.db());
  fill(t, {{"A", "f"}, {"B", "f"}, {"C", "f"}});
  struct step {
    const char* op;
    int id;
    bool bof, eof;
  };
  // Reaching an end record by next or prior does not set the flag; only a further step that cannot
  // move does. From 2, next gives 3 with eof false, and the next after it stays on 3 with eof
  // true. first and last set their flag at once, and refresh keeps the flags as they were.
  const step steps[] = {
      {"first", 1, true, false},  {"prior", 1, true, false}, {"next", 2, false, false},
      {"next", 3, false, false},  {"next", 3, false, true},  {"next", 3, false, true},
      {"prior", 2, false, false}, {"last", 3, false, true},  {"prior", 2, false, false},
      {"prior", 1, false, false}, {"prior", 1, true, false}, {"refresh", 1, true, false},
  };
  for (const auto& s : steps) {
    std::string op = s.op;
    if (op == "first") t.first();
    if (op == "last") t.last();
    if (op == "next") t.next();
    if (op == "prior") t.prior();
    if (op == "refresh") t.refresh();
    EXPECT_EQ(t.current_id(), s.id) << op;
    EXPECT_EQ(t.bof(), s.bof) << op << " to " << s.id;
    EXPECT_EQ(t.eof(), s.eof) << op << " to " << s.id;
  }
  EXPECT_TRUE(t.go_to(2));
  EXPECT_FALSE(t.bof() || t.eof());
  // A failed go_to leaves the cursor on the record it had.
  EXPECT_FALSE(t.go_to(7));
  EXPECT_EQ(t.current_id(), 2);
}

TEST(TableCursor, EmptyTableHasBothFlagsAndBlankFields) {
  scratch_dir dir;
  relation_table t(dir.db());
  for (auto move : {&relation_table::first, &relation_table::last, &relation_table::next,
                    &relation_table::prior, &relation_table::refresh}) {
    (t.*move)();
    EXPECT_TRUE(t.bof() && t.eof());
    EXPECT_EQ(t.current_id(), std::nullopt);
  }
  EXPECT_EQ(t.text("Relation"), "");
  EXPECT_EQ(t.integer("L1"), 0);
  EXPECT_THROW(t.edit("Comments", "x"), table_error);
}

TEST(TableFields, TextIsBytesAndBlanksReadAsTheirKind) {
  scratch_dir dir;
  relation_table t(dir.db());
  const std::string latin1 =
      "Begr\xfc"
      "ndung \xb0 \xe9";  // ISO-8859-1 bytes
  const std::string utf8 =
      "Begr\xc3\xbc"
      "ndung";
  // The explicit length keeps the NUL inside the string; built from the literal alone it would end
  // after "a".
  std::string with_nul("a\0b", 3);
  record_values r = make_record(1, latin1, "/corpus/t\xe9.lorvan", utf8);
  r[18] = with_nul;
  // Stored as empty text but read back as null: value("Position1") below equals an empty
  // field_value, while text() of a null field gives "".
  r[15] = std::string();     // blank short text
  r[13] = std::monostate{};  // blank integer
  t.insert(r);
  t.first();
  EXPECT_EQ(t.text("Relation"), latin1);
  EXPECT_EQ(t.text("From"), "/corpus/t\xe9.lorvan");
  EXPECT_EQ(t.text("Marker1"), utf8);
  EXPECT_EQ(t.text("Comments"), with_nul);
  EXPECT_EQ(t.text("L2"), "2");
  EXPECT_EQ(t.integer("H2"), 2);
  EXPECT_EQ(t.value("L1"), field_value(std::int32_t{1}));
  EXPECT_EQ(t.value("Position1"), field_value());
  EXPECT_EQ(t.value("Segments_distance"), field_value());
  EXPECT_EQ(t.text("Segments_distance"), "");
  EXPECT_EQ(t.value("Marker2"), field_value());
  EXPECT_EQ(t.value("Span1"), field_value(std::string("<1> span one")));
  EXPECT_THROW(t.text("Nope"), table_error);

  // A long short-text value keeps its whole length.
  const std::string long_value(5000, 'm');
  t.edit("Marker2", long_value);
  // The refresh posts the edit and reads the record again, so the next line sees the stored value
  // and not the pending one.
  t.refresh();
  EXPECT_EQ(t.text("Marker2"), long_value);
}

TEST(TableEdit, PendingEditIsPostedByMovementRefreshAndClose) {
  scratch_dir dir;
  {
    relation_table t(dir.db());
    fill(t, {{"A", "f"}, {"B", "f"}});
    t.first();
    t.edit("Comments", "line one\r\nline two");
    t.edit("Order", "ns");
    EXPECT_TRUE(t.editing());
    EXPECT_EQ(t.text("Order"), "ns");  // the edit shows before it is posted
    t.next();
    EXPECT_FALSE(t.editing());
    t.edit("Marker1", "because");
    t.prior();  // posts record 2, moves to 1
    EXPECT_EQ(t.text("Comments"), "line one\r\nline two");
    EXPECT_EQ(t.text("Order"), "ns");
    // Edits arrive as text even for an integer field; "12" is stored as the number 12. Text that
    // is no number is refused by edit itself, before anything is posted, and so is a change to Id.
    t.edit("L1", "12");
    t.refresh();
    EXPECT_EQ(t.integer("L1"), 12);
    EXPECT_THROW(t.edit("L1", "x"), table_error);
    EXPECT_THROW(t.edit("Id", "5"), table_error);
    t.go_to(2);
    t.edit("Position1", "Beginning");  // posted when the table closes
  }
  relation_table t(dir.db());
  t.go_to(2);
  EXPECT_EQ(t.text("Marker1"), "because");
  EXPECT_EQ(t.text("Position1"), "Beginning");
}

// A disk that fills up while a record is posted: no field of the edit is stored, and the
// edits wait, still shown, for the next try.
TEST(TableEdit, FailedPostStoresNothingAndKeepsTheEdits) {
  scratch_dir dir;
  // Far larger than the small file, so storing it must make a file grow and runs into the limit
  // set below.
  const std::string long_comment(512 * 1024, 'c');
  // Runs `work` while files may not grow: writes fail as on a full disk.
  auto with_full_disk = [&](const std::function<void()>& work) {
    struct rlimit old_limit;
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old_limit), 0);
    // Going over the size limit raises SIGXFSZ, which ends the process by default; with the signal
    // ignored the write returns an error instead, as it would on a full disk.
    auto old_handler = ::signal(SIGXFSZ, SIG_IGN);
    // Only the soft limit is lowered, to the present size of the database, so it can be raised
    // again without privileges. It holds for every file the process writes, and is put back only
    // once work returns, so work must let no exception out.
    struct rlimit small = old_limit;
    small.rlim_cur = std::filesystem::file_size(dir.db());
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    work();
    ::setrlimit(RLIMIT_FSIZE, &old_limit);
    ::signal(SIGXFSZ, old_handler);
  };
  auto t = std::make_unique<relation_table>(dir.db());
  fill(*t, {{"A", "f.lorvan"}, {"B", "f.lorvan"}});
  ASSERT_TRUE(t->go_to(2));
  t->edit("Relation", "Cause");
  t->edit("Comments", long_comment);
  with_full_disk([&] {
    EXPECT_THROW(t->post(), table_error);
    EXPECT_TRUE(t->editing());
    EXPECT_EQ(t->text("Relation"), "Cause");
    // next has to post before it moves, so the failed post surfaces here.
    EXPECT_THROW(t->next(), table_error);  // the cursor stays on the record
    EXPECT_EQ(t->current_id(), 2);
    // Closing tries to post too; the failure must not leave the destructor, and the edits are lost
    // with the table.
    t.reset();  // closed with the disk still full
  });
  t = std::make_unique<relation_table>(dir.db());
  ASSERT_TRUE(t->go_to(2));
  EXPECT_EQ(t->text("Relation"), "B");  // not half of the edit
  EXPECT_EQ(t->text("Comments"), "");
  t->edit("Relation", "Cause");
  t->edit("Comments", long_comment);
  with_full_disk([&] { EXPECT_THROW(t->post(), table_error); });
  // The same edits are posted without being typed again, since the failed try kept them.
  t->post();  // room again
  EXPECT_FALSE(t->editing());
  t.reset();
  t = std::make_unique<relation_table>(dir.db());
  ASSERT_TRUE(t->go_to(2));
  EXPECT_EQ(t->text("Relation"), "Cause");
  EXPECT_TRUE(t->text("Comments") == long_comment);
}

TEST(TableWrite, TransactionsRollBackAndEmptyClears) {
  scratch_dir dir;
  relation_table t(dir.db());
  t.begin_transaction();
  fill(t, {{"A", "f"}, {"B", "f"}});
  t.commit_transaction();
  t.begin_transaction();
  // This record gets Id 3 inside the transaction; after the rollback the last Id is 2 again, and
  // the loop below can use 3.
  fill(t, {{"C", "g"}});
  t.rollback_transaction();
  EXPECT_EQ(t.last_id(), 2);
  t.last();
  EXPECT_EQ(t.text("Relation"), "B");
  // 997 records with 2000 bytes of Span1 each make a file of about 2 MB, enough for the shrinking
  // to show clearly.
  for (std::int32_t id = 3; id < 1000; ++id) {
    auto r = make_record(id, "R", "f");
    r[6] = std::string(2000, 's');
    t.insert(r);
  }
  const auto full_size = std::filesystem::file_size(dir.db());
  t.empty();
  EXPECT_LT(std::filesystem::file_size(dir.db()), full_size / 10);  // pages handed back
  EXPECT_TRUE(t.is_empty());
  EXPECT_TRUE(t.bof() && t.eof());
  EXPECT_EQ(t.last_id(), 0);
  fill(t, {{"D", "h"}});
  t.refresh();  // a cursor left on the empty table reaches the new record
  EXPECT_EQ(t.current_id(), 1);
}

TEST(TableQueries, DistinctValuesInOrderOfFirstAppearance) {
  scratch_dir dir;
  relation_table t(dir.db());
  fill(t, {{"B", "two"},
           {"contrast", "two"},
           {"", "one"},
           {"Contrast", "one"},
           {"B", "two"},
           {"A", "three"}});
  // Values are compared with case, so "contrast" and "Contrast" both stay; the blank relation is
  // left out and the second "B" adds nothing.
  EXPECT_EQ(t.distinct_values("Relation"),
            (std::vector<std::string>{"B", "contrast", "Contrast", "A"}));
  EXPECT_EQ(t.distinct_values("From"), (std::vector<std::string>{"two", "one", "three"}));
}

TEST(TableQueries, FindLooksOnlyPastTheStartingRecord) {
  scratch_dir dir;
  relation_table t(dir.db());
  t.insert(make_record(1, "A", "f", "", "so \xb0 then"));
  t.insert(make_record(2, "B", "f", "but"));
  t.insert(make_record(3, "A", "g"));
  // The space after "A" and the capital in "But" make near misses: a search for the relation "A"
  // or the marker "but" must not stop here.
  t.insert(make_record(4, "A ", "g", "But"));
  using m = relation_table::match;
  struct row {
    m kind;
    std::string value;
    int from;
    bool forward;
    std::optional<std::int32_t> found;
  };
  // The starting Id is itself left out and the nearest match in the given direction wins: "A" from
  // 1 forward gives 3, and file "f" from 3 backward gives 2, not 1. Starting from 0 searches the
  // whole table forward. The lone byte \xb0 is not valid UTF-8, so markers have to be matched as
  // bytes.
  const row rows[] = {
      {m::relation_equals, "A", 1, true, 3},    {m::relation_equals, "A", 3, true, {}},
      {m::relation_equals, "A", 3, false, 1},   {m::relation_equals, "a", 0, true, {}},
      {m::from_equals, "g", 0, true, 3},        {m::from_equals, "f", 3, false, 2},
      {m::marker_contains, "ut", 0, true, 2},   {m::marker_contains, "ut", 2, true, 4},
      {m::marker_contains, "\xb0", 0, true, 1}, {m::marker_contains, "ut", 2, false, {}},
      {m::from_differs, "f", 1, true, 3},       {m::from_differs, "g", 4, false, 2},
      {m::from_differs, "g", 4, true, {}},
  };
  for (const auto& r : rows) {
    EXPECT_EQ(t.find(r.kind, r.value, r.from, r.forward), r.found)
        << static_cast<int>(r.kind) << " " << r.value << " from " << r.from;
  }
  // A marker typed in later is found; one cleared is not.
  t.go_to(3);
  t.edit("Marker2", "hence");
  t.go_to(2);
  // This edit is still pending when find runs, yet the search must no longer see the old "but";
  // the edit of record 3 was posted by go_to.
  t.edit("Marker1", "");
  EXPECT_EQ(t.find(m::marker_contains, "enc", 0, true), 3);
  EXPECT_EQ(t.find(m::marker_contains, "but", 0, true), std::nullopt);
}

TEST(TableQueries, ScanVisitsInIdOrderAndStops) {
  scratch_dir dir;
  relation_table t(dir.db());
  fill(t, {{"A", "f"}, {"B", "f"}, {"C", "f"}});
  t.first();
  // Left unposted on purpose: the scan must deliver "Z" for record 1, not the stored "A".
  t.edit("Relation", "Z");
  std::string seen;
  t.scan([&](const record_values& r) {
    seen += std::get<std::string>(r[1]);
    // Returning false ends the scan. Each relation is one letter, so it stops after the second
    // record and "C" is never visited.
    return seen.size() < 2;
  });
  EXPECT_EQ(seen, "ZB");
}

TEST(DatabasePath, OptionThenEnvironmentThenDataHome) {
  scratch_dir dir;
  setenv("LORVAN_DB", (dir.path() / "env.db").c_str(), 1);
  // The path given as an option wins although LORVAN_DB is set, and is returned as it stands.
  EXPECT_EQ(resolve_database_path(std::string("x.db")), "x.db");
  EXPECT_EQ(resolve_database_path(std::nullopt), dir.path() / "env.db");
  // LORVAN_DB has to go before the data home is tried, since it would win; XDG_DATA_HOME is
  // removed below for the same reason, before HOME is used.
  unsetenv("LORVAN_DB");
  setenv("XDG_DATA_HOME", (dir.path() / "data").c_str(), 1);
  EXPECT_EQ(resolve_database_path(std::nullopt), dir.path() / "data" / "lorvan" / "Lorvan.db");
  // Working out the default path also creates its directory, so that the database can be created
  // there.
  EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "data" / "lorvan"));
  unsetenv("XDG_DATA_HOME");
  setenv("HOME", dir.path().c_str(), 1);
  EXPECT_EQ(resolve_database_path(std::nullopt),
            dir.path() / ".local" / "share" / "lorvan" / "Lorvan.db");
}

TEST(FieldKinds, FollowTheTable) {
  EXPECT_EQ(kind_of(static_cast<std::size_t>(field_index("Id"))), field_kind::integer);
  EXPECT_EQ(kind_of(static_cast<std::size_t>(field_index("Segments_distance"))),
            field_kind::integer);
  EXPECT_EQ(kind_of(static_cast<std::size_t>(field_index("From"))), field_kind::memo);
  EXPECT_EQ(kind_of(static_cast<std::size_t>(field_index("Position2"))), field_kind::short_text);
  // Field names are matched with case, and an unknown name gives -1; the casts to size_t above are
  // therefore right only for names that exist.
  EXPECT_EQ(field_index("from"), -1);
  EXPECT_TRUE(is_editable("Comments"));
  EXPECT_FALSE(is_editable("From"));
}

}  // namespace
}  // namespace lorvan
