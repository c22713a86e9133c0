#include "database/import.h"

#include <gtest/gtest.h>

#include "database/table/temp_db.h"

namespace lorvan {
namespace {

using testing::record_line;
using testing::recording_ui;
using testing::scratch_dir;

class ImportTest : public ::testing::Test {
 protected:
  ImportTest() { state.table = std::make_unique<relation_table>(dir.db()); }

  import_summary import(const std::vector<std::filesystem::path>& files) {
    return run_import(state, ui, files, [&](const std::string& c) { ui.captions.push_back(c); });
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

  import({a});  // no duplicate check: the same file again adds its records again
  EXPECT_EQ(rows(), (std::vector<std::string>{"1 A /w/a.rs3.lorvan", "2 B /w/a.rs3.lorvan",
                                              "3 A /w/a.rs3.lorvan", "4 B /w/b.lorvan",
                                              "5 C /w/b.lorvan", "6 A /w/a.rs3.lorvan",
                                              "7 B /w/a.rs3.lorvan", "8 A /w/a.rs3.lorvan"}));

  state.table->empty();
  import({b});
  EXPECT_EQ(rows(), (std::vector<std::string>{"1 B /w/b.lorvan", "2 C /w/b.lorvan"}));
}

TEST_F(ImportTest, FieldsAreStoredAsTheyStandWhateverTheLineBreaks) {
  const std::string line =
      "Begr\xfc"
      "ndung#True#False#---#SN#<3> a_b  c#3#4#<5> d#5#-7#/w/x.lorvan#-1#m1#Middle#m2#"
      "End#note#";
  auto crlf = dir.write("crlf.lorvan", line + "\r\n" + line + "\r\n");
  auto mixed = dir.write("mixed.lorvan", "\n" + line + "\n\r\n\r" + line);
  import({crlf, mixed});
  ASSERT_EQ(state.table->last_id(), 4);
  for (std::int32_t id = 1; id <= 4; ++id) {
    state.table->go_to(id);
    std::string joined;
    for (std::size_t i = 1; i < table_field_count; ++i) {
      joined += state.table->text(table_fields[i]) + "#";
    }
    EXPECT_EQ(joined, line) << id;
  }
  EXPECT_EQ(state.table->value("H2"), field_value(std::int32_t{-7}));
}

TEST_F(ImportTest, ByteTwentySixEndsTheFile) {
  // What follows a Ctrl-Z, even a line that holds no integers, is not read.
  auto f = dir.write(
      "z.lorvan", record_line("A", "f") + "\x1a" + record_line("C", "f") + "junk#no#integers\r\n");
  auto s = import({f});
  EXPECT_TRUE(s.all_imported());
  EXPECT_EQ(ui.messages, std::vector<std::string>{"Done!"});
  EXPECT_EQ(rows(), std::vector<std::string>{"1 A f"});
}

TEST_F(ImportTest, BadFileAddsNothingAndTheOthersAreImported) {
  auto good = dir.write("good.lorvan", record_line("A", "g"));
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
       "line 2: L2 ''"},
      {"huge.lorvan", record_line("A", "f", "99999999999"), "line 1: L1 '99999999999'"},
  };
  for (const auto& c : cases) {
    ui.messages.clear();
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
  EXPECT_EQ(rows(), (std::vector<std::string>{"1 A g", "2 A g", "3 A g", "4 A g"}));
}

TEST_F(ImportTest, ShortLineMissingIntegersIsRefused) {
  // Fields past the end of a short line are empty, and an empty integer field is no integer.
  auto f = dir.write("t.lorvan", "Elab#False#\r\n");
  auto s = import({f});
  EXPECT_EQ(s.failed, 1u);
  EXPECT_NE(ui.messages[0].find("line 1: L1"), std::string::npos) << ui.messages[0];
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

}  // namespace
}  // namespace lorvan
