/*
 * Checks how the browse functions move the cursor of a relation_table: searches by relation, text
 * or marker, and steps to the next or previous text; it also checks the encoding found for a text.
 * A typical case places the cursor, runs one function and compares the current Id together with
 * the BOF and EOF flags. The expected landings come from tables of rows and from slow
 * record-by-record walks that the functions have to match. A recording_ui collects the messages of
 * the searches, so that a miss can be told from a search that did nothing.
 */
#include "database/browse.h"

#include <gtest/gtest.h>

#include "database/encoding.h"
#include "database/table/temp_db.h"

namespace lorvan {
namespace {

using testing::make_record;
using testing::recording_ui;
using testing::scratch_dir;

// Where the cursor stands: an Id, or first()/last() with their flags.
constexpr int at_first = -1;
// Both values are negative, so they cannot clash with the Ids used here, which start at 1.
constexpr int at_last = -2;

// The flags are compared along with the Id because one record can be current in two states:
// reached by go_to it carries no flag, while a failed step past the end leaves the last record
// current with eof set.
struct position {
  std::optional<std::int32_t> id;
  bool bof, eof;
  bool operator==(const position&) const = default;
};
// Lets a failed EXPECT_EQ print a position in readable form, such as "8 EOF".
std::ostream& operator<<(std::ostream& o, const position& p) {
  return o << (p.id ? std::to_string(*p.id) : "none") << (p.bof ? " BOF" : "")
           << (p.eof ? " EOF" : "");
}

class BrowseTest : public ::testing::Test {
 protected:
  // Ids 1-3 text a, 4-5 text b, 6-8 text c.
  void SetUp() override {
    table = std::make_unique<relation_table>(dir.db());
    add(1, "A", "a");
    add(2, "B", "a", "so that");
    add(3, "A", "a");
    add(4, "C", "b");
    add(5, "A", "b", "", "Then");
    add(6, "B", "c");
    add(7, "D", "c", "", "that");
    add(8, "A", "c");
  }
  void add(int id, const std::string& rel, const std::string& from, const std::string& m1 = "",
           const std::string& m2 = "") {
    table->insert(make_record(id, rel, from, m1, m2));
  }
  // A wanted Id must be in the table. ASSERT_TRUE returns from this helper alone, so after a
  // reported failure the calling test still goes on.
  void start(int where) {
    if (where == at_first)
      table->first();
    else if (where == at_last)
      table->last();
    else
      ASSERT_TRUE(table->go_to(where));
  }
  position here() const { return {table->current_id(), table->bof(), table->eof()}; }

  // Declared before the table, so that the table is destroyed first, while its folder is still
  // held.
  scratch_dir dir;
  std::unique_ptr<relation_table> table;
  recording_ui ui;
};

TEST_F(BrowseTest, SearchesLandOrReportAsTheWalkDoes) {
  struct row {
    search_kind kind;
    std::string text;
    bool forward;
    int from;
    position end;
    std::string message;  // empty when found or nothing done
  };
  using k = search_kind;
  // A search steps before it tests: from first() it leaves record 1, itself an A, passes 2 and
  // stops on 3. Relation and text must match exactly, so "a" finds no A, whereas a marker matches
  // as a substring in either marker field: "hen" finds "Then" in record 5. A miss leaves the
  // cursor at the end it ran to, with that end's flag set. An empty search text neither moves nor
  // reports.
  const row rows[] = {
      {k::relation, "A", true, at_first, {3, false, false}, ""},
      {k::relation, "A", false, 5, {3, false, false}, ""},
      // Only the current record matches.
      {k::relation, "D", true, 7, {8, false, true}, "Relation not found!"},
      {k::relation, "D", false, 7, {1, true, false}, "Relation not found!"},
      // EOF (BOF) already set: nothing is tested, not even the record after a step.
      {k::relation, "A", true, at_last, {8, false, true}, "Relation not found!"},
      {k::relation, "B", false, at_first, {1, true, false}, "Relation not found!"},
      {k::relation, "a", true, 1, {8, false, true}, "Relation not found!"},
      {k::relation, "", true, 4, {4, false, false}, ""},
      {k::text, "b", true, 1, {4, false, false}, ""},
      {k::text, "b", false, 8, {5, false, false}, ""},
      {k::text, "a", true, 3, {8, false, true}, "Text not found!"},
      {k::text, "", false, 4, {4, false, false}, ""},
      {k::marker, "that", true, 1, {2, false, false}, ""},
      {k::marker, "that", true, 2, {7, false, false}, ""},
      {k::marker, "hen", true, 1, {5, false, false}, ""},
      {k::marker, "That", true, 1, {8, false, true}, "Marker not found!"},
      {k::marker, "that", false, 7, {2, false, false}, ""},
  };
  for (const auto& r : rows) {
    // The ui is shared by the rows, so the message of an earlier row would otherwise count for
    // this one.
    ui.messages.clear();
    start(r.from);
    bool found = search_records(*table, ui, r.kind, r.text, r.forward);
    std::string label =
        r.text + (r.forward ? " forward from " : " backward from ") + std::to_string(r.from);
    EXPECT_EQ(here(), r.end) << label;
    // False has two causes: a miss, which comes with a message, and an empty text, which comes
    // without one.
    EXPECT_EQ(found, r.message.empty() && !r.text.empty()) << label;
    EXPECT_EQ(ui.messages,
              r.message.empty() ? std::vector<std::string>{} : std::vector<std::string>{r.message})
        << label;
  }
}

TEST_F(BrowseTest, BackwardAfterAFailedForwardSearchStartsBeforeTheLastRecord) {
  start(at_first);
  EXPECT_FALSE(search_records(*table, ui, search_kind::relation, "Z", true));
  // The miss leaves EOF set on record 8. The backward search steps first, to 7, so record 8 is
  // passed over although it is an A, and 5 is the match.
  EXPECT_EQ(here(), (position{8, false, true}));
  EXPECT_TRUE(search_records(*table, ui, search_kind::relation, "A", false));
  EXPECT_EQ(here(), (position{5, false, false}));
  // Again with the same text finds the next match in the same direction.
  EXPECT_TRUE(search_records(*table, ui, search_kind::relation, "A", false));
  EXPECT_EQ(here(), (position{3, false, false}));
}

TEST_F(BrowseTest, TextSteps) {
  struct row {
    bool next;
    int from;
    position end;
  };
  // next_text lands on the next record with another From, or on the last record with EOF.
  // previous_text lands on the first record of the text before: from 7, in text c, that is 4,
  // where b starts, and not 5. Inside the first text there is none before, so it ends on record 1
  // with BOF.
  const row rows[] = {
      {true, 1, {4, false, false}},        {true, 5, {6, false, false}},
      {true, 7, {8, false, true}},         {true, at_last, {8, false, true}},
      {true, at_first, {4, false, false}}, {false, 7, {4, false, false}},
      {false, 6, {4, false, false}},       {false, 4, {1, true, false}},
      {false, 2, {1, true, false}},        {false, at_first, {1, true, false}},
      {false, at_last, {4, false, false}},
  };
  for (const auto& r : rows) {
    start(r.from);
    r.next ? next_text(*table) : previous_text(*table);
    EXPECT_EQ(here(), r.end) << (r.next ? "next from " : "previous from ") << r.from;
  }
}

TEST_F(BrowseTest, StepsPostThePendingEdit) {
  start(2);
  table->edit("Comments", "seen");
  // Leaving record 2 has to store the edit first; go_to then comes back to read what was stored.
  next_text(*table);
  table->go_to(2);
  EXPECT_EQ(table->text("Comments"), "seen");
  table->edit("Comments", "again");
  // No record matches, yet the move through the table must post the edit just the same.
  search_records(*table, ui, search_kind::relation, "nothing", true);
  table->go_to(2);
  EXPECT_EQ(table->text("Comments"), "again");
}

TEST(BrowseEdges, OneTextAndAnEmptyTable) {
  scratch_dir dir;
  relation_table table(dir.db());
  recording_ui ui;
  // On an empty table both steps do nothing and stay silent, while the searches below still report
  // a miss.
  next_text(table);
  previous_text(table);
  EXPECT_TRUE(table.bof() && table.eof());
  EXPECT_TRUE(ui.messages.empty());
  EXPECT_FALSE(search_records(table, ui, search_kind::text, "x", true));
  EXPECT_FALSE(search_records(table, ui, search_kind::marker, "x", false));
  EXPECT_EQ(ui.messages, (std::vector<std::string>{"Text not found!", "Marker not found!"}));

  // With one text there is nothing to step to, so the cursor runs from the middle record to the
  // last with EOF, then to the first with BOF.
  for (int id = 1; id <= 3; ++id) table.insert(make_record(id, "A", "only"));
  table.go_to(2);
  next_text(table);
  EXPECT_EQ(table.current_id(), 3);
  EXPECT_TRUE(table.eof());
  previous_text(table);
  EXPECT_EQ(table.current_id(), 1);
  EXPECT_TRUE(table.bof());
}

// The record-by-record walks as the window's buttons would run them over the cursor, kept
// here to check that the one-query steps land on the same record with the same flags.
void walk_search(relation_table& t, search_kind kind, const std::string& text, bool forward) {
  auto matches = [&] {
    switch (kind) {
      case search_kind::relation: {
        auto v = t.value("Relation");
        // The type is checked first because std::get throws when the variant holds something other
        // than a string.
        return std::holds_alternative<std::string>(v) && std::get<std::string>(v) == text;
      }
      case search_kind::text:
        return t.text("From") == text;
      case search_kind::marker:
        return t.text("Marker1").find(text) != std::string::npos ||
               t.text("Marker2").find(text) != std::string::npos;
    }
    return false;
  };
  // The step comes before the first test, so the starting record is not matched. With EOF already
  // set, a forward step goes nowhere and the loop does not run at all.
  forward ? t.next() : t.prior();
  while (!(forward ? t.eof() : t.bof())) {
    if (matches()) return;
    forward ? t.next() : t.prior();
  }
}
void walk_next_text(relation_table& t) {
  // The name is kept before stepping, since t.text reads whichever record is current. Only
  // neighbours are compared, so a From that comes back later in the table counts as a new text.
  std::string from = t.text("From");
  t.next();
  while (!t.eof() && t.text("From") == from) t.next();
}
void walk_previous_text(relation_table& t) {
  std::string from = t.text("From");
  t.prior();
  while (!t.bof() && t.text("From") == from) t.prior();
  // BOF here means that no text came before. Otherwise the cursor is on the last record of the
  // previous text, whose name is now the one to walk through.
  if (t.bof()) return;
  from = t.text("From");
  t.prior();
  while (!t.bof() && t.text("From") == from) t.prior();
  // The loop stopped one record before the wanted text, so one step forward lands on its first
  // record. With BOF set the text begins at the first record, where the cursor already is.
  if (!t.bof()) t.next();
}

TEST(BrowseWalk, EveryStepMatchesTheWalkFromEveryPosition) {
  // Texts that repeat, a blank From, a blank Relation, single-record texts.
  scratch_dir dir;
  relation_table t(dir.db());
  const std::vector<std::pair<std::string, std::string>> rows = {
      {"A", "x"}, {"B", "y"}, {"A", "y"}, {"", ""},   {"A", ""},
      {"C", "x"}, {"B", "x"}, {"A", "z"}, {"C", "y"}, {"C", "y"}};
  std::int32_t id = 0;
  for (const auto& [rel, from] : rows) {
    ++id;
    // The markers vary with the Id, so that the searched words occur in both fields, in one or in
    // none: Id 1 has "so" and "then so", Id 2 only "so", Id 6 neither.
    t.insert(make_record(id, rel, from, id % 3 ? "so" : "", id % 2 ? "then so" : ""));
  }
  // Ten records and the two ends give 12 starts; with 6 searches in 2 directions that makes 144
  // searches compared, besides the text steps.
  std::vector<int> starts = {at_first, at_last};
  for (int i = 1; i <= id; ++i) starts.push_back(i);
  auto place = [&](int where) {
    if (where == at_first)
      t.first();
    else if (where == at_last)
      t.last();
    else
      t.go_to(where);
  };
  auto here = [&] { return position{t.current_id(), t.bof(), t.eof()}; };
  recording_ui ui;
  struct search_case {
    search_kind kind;
    std::string text;
  };
  const search_case searches[] = {{search_kind::relation, "A"}, {search_kind::relation, "C"},
                                  {search_kind::text, "y"},     {search_kind::text, "x"},
                                  {search_kind::marker, "so"},  {search_kind::marker, "then"}};
  for (int s : starts) {
    for (const auto& c : searches) {
      for (bool forward : {true, false}) {
        place(s);
        walk_search(t, c.kind, c.text, forward);
        position expected = here();
        // The walk has moved the cursor, so it is put back, flags included, before the function
        // under test runs from the same start.
        place(s);
        search_records(t, ui, c.kind, c.text, forward);
        EXPECT_EQ(here(), expected)
            << "search " << c.text << " from " << s << " " << (forward ? "forward" : "backward");
      }
    }
    place(s);
    walk_next_text(t);
    position expected = here();
    place(s);
    next_text(t);
    EXPECT_EQ(here(), expected) << "next text from " << s;
    place(s);
    walk_previous_text(t);
    expected = here();
    place(s);
    previous_text(t);
    EXPECT_EQ(here(), expected) << "previous text from " << s;
  }

  // Records added while EOF is set: the first step goes nowhere, so they are not reached.
  t.go_to(id);
  t.next();
  // The insert leaves the cursor and its EOF flag alone. The new record 11 is an A, yet the walk
  // and the search must both stay on record 10.
  t.insert(make_record(id + 1, "A", "w"));
  walk_search(t, search_kind::relation, "A", true);
  EXPECT_EQ(here(), (position{id, false, true}));
  search_records(t, ui, search_kind::relation, "A", true);
  EXPECT_EQ(here(), (position{id, false, true}));
}

// One value in two spellings (UTF-8 and ISO-8859-1): the search lands on the nearest record
// that holds either, in its direction, and reports once when neither is anywhere.
TEST_F(BrowseTest, SearchForSeveralSpellingsLandsOnTheNearest) {
  add(9, "E", "d", "f\xFCr");
  add(10, "E", "e", "f\xC3\xBCr");
  add(11, "E", "d", "f\xFCr");
  // The UTF-8 spelling comes first in the list but is only in record 10. Trying one spelling after
  // the other would land there from record 1, past the nearer ISO-8859-1 match in 9.
  const std::vector<std::string> fuer{"f\xC3\xBCr", "f\xFCr"};
  // From last() the cursor is on 11, which matches but is not tested, so the backward search lands
  // on 10. From 9 backward and from 11 forward no match is left.
  struct {
    int start;
    bool forward;
    std::optional<std::int32_t> lands;
  } cases[] = {{1, true, 9},
               {9, true, 10},
               {10, true, 11},
               {at_last, false, 10},
               {10, false, 9},
               {9, false, std::nullopt},
               {11, true, std::nullopt}};
  for (const auto& c : cases) {
    start(c.start);
    ui.messages.clear();
    const bool found = search_records(*table, ui, search_kind::marker, fuer, c.forward);
    EXPECT_EQ(found, c.lands.has_value()) << c.start;
    if (c.lands) {
      EXPECT_EQ(table->current_id(), c.lands) << c.start;
      EXPECT_TRUE(ui.messages.empty());
    } else {
      EXPECT_EQ(ui.messages, std::vector<std::string>{"Marker not found!"}) << c.start;
    }
  }
  // Relation and text searches take spellings the same way.
  start(1);
  // No From is "x", so the match has to come from the second spelling, which record 10 alone
  // holds.
  EXPECT_TRUE(
      search_records(*table, ui, search_kind::text, std::vector<std::string>{"x", "e"}, true));
  EXPECT_EQ(table->current_id(), 10);
}

// A text is every record with its From, wherever it stands; one field other than From that is
// not UTF-8 makes the whole text ISO-8859-1.
TEST_F(BrowseTest, EncodingOfTextLooksAtEveryFieldOfEveryRecordOfTheText) {
  EXPECT_EQ(encoding_of_text(*table, "a"), text_encoding::utf8);
  add(9, "E", "b", "", "\xC3\xBC");  // UTF-8 joins b
  EXPECT_EQ(encoding_of_text(*table, "b"), text_encoding::utf8);
  add(10, "E", "c");
  // A lone FC byte is not valid UTF-8, so this one field turns text a to ISO-8859-1, although its
  // first three records are plain ASCII.
  add(11, "E", "a", "", "s\xFC");  // after other texts, still text a
  EXPECT_EQ(encoding_of_text(*table, "a"), text_encoding::latin1);
  EXPECT_EQ(encoding_of_text(*table, "c"), text_encoding::utf8);
  // No record has this From, and a text without records counts as UTF-8.
  EXPECT_EQ(encoding_of_text(*table, "A"), text_encoding::utf8);  // From compares exactly
  // A blank From is a text like others, and here the deciding byte stands in Relation.
  add(12, "Begr\xFCndung", "");
  EXPECT_EQ(encoding_of_text(*table, ""), text_encoding::latin1);
  // From names a file, whose folders may be named in ISO-8859-1 whatever the text holds.
  const std::string latin1_folder = "/w/Gr\xFCn/t.lorvan";
  add(13, "E", latin1_folder, "\xE2\x80\x94");
  add(14, "E", latin1_folder);
  EXPECT_EQ(encoding_of_text(*table, latin1_folder), text_encoding::utf8);
  // The only byte that is not UTF-8 is in From, which does not count, and the rest is ASCII.
  add(15, "E", "/w/Gr\xFCn/ascii.lorvan");
  EXPECT_EQ(encoding_of_text(*table, "/w/Gr\xFCn/ascii.lorvan"), text_encoding::utf8);
  // What is pending is not yet the text's.
  start(10);
  table->edit("Comments", "\xFC");
  EXPECT_EQ(encoding_of_text(*table, "c"), text_encoding::utf8);
  // Asking for the encoding must neither post the pending edit nor move the cursor.
  EXPECT_TRUE(table->editing());
  EXPECT_EQ(table->current_id(), 10);
}

}  // namespace
}  // namespace lorvan
