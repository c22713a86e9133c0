// Agreement between two annotators: figures checked against tables of counts worked out by
// hand, on two tables built from the same records.
#include "database/reports/compare.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

namespace {

using lorvan::agreement_counts;
using lorvan::annotator_comparison;
using lorvan::cohen_kappa;
using lorvan::record_values;

struct annotation {
  std::string marker1{}, position1{}, marker2{}, position2{};
};

// A record of `text` in the folder of one annotator, with the spans l1-l1 and l1+1-l1+1.
record_values make_record(int id, const std::string& folder, const std::string& text,
                          const std::string& relation, int l1, const annotation& a = {}) {
  record_values r;
  r[0] = id;
  r[1] = relation;
  r[5] = std::string("NS");
  r[6] = std::string("<" + std::to_string(l1) + "> one");
  r[7] = l1;
  r[8] = l1;
  r[9] = std::string("<" + std::to_string(l1 + 1) + "> two");
  r[10] = l1 + 1;
  r[11] = l1 + 1;
  r[12] = folder + "/" + text;
  r[13] = 0;
  r[14] = a.marker1;
  r[15] = a.position1;
  r[16] = a.marker2;
  r[17] = a.position2;
  r[18] = std::string();
  return r;
}

// The comparison of two tables given by their records, in Id order.
annotator_comparison compare(const std::vector<record_values>& mine,
                             const std::vector<record_values>& theirs) {
  std::vector<std::string> texts;
  for (const auto& r : mine) {
    const std::string& from = std::get<std::string>(r[12]);
    if (std::find(texts.begin(), texts.end(), from) == texts.end()) texts.push_back(from);
  }
  lorvan::table_encodings mine_encodings, their_encodings;
  for (const auto& r : mine) mine_encodings.add(r);
  for (const auto& r : theirs) their_encodings.add(r);
  annotator_comparison c(texts, mine_encodings, their_encodings);
  for (const auto& r : theirs) c.add_other(r);
  for (const auto& r : mine) c.add_this(r);
  c.finish();
  return c;
}

std::string kappa_text(std::optional<double> k) {
  return k ? std::to_string(*k) : std::string("undefined");
}

TEST(CohenKappa, HandWorkedTables) {
  struct row {
    std::int64_t yy, yn, ny, nn;
    std::optional<double> expected;
  } rows[] = {
      // po = 35/50 = 0.7, pe = (25*30 + 25*20)/2500 = 0.5, kappa = 0.2/0.5.
      {20, 5, 10, 15, 0.4},
      // po = 15/16, pe = (10*11 + 6*5)/256 = 140/256, kappa = 100/116.
      {10, 0, 1, 5, 100.0 / 116.0},
      // Total agreement with both answers given: 1.
      {3, 0, 0, 2, 1.0},
      // Total disagreement on a balanced table: -1.
      {0, 2, 2, 0, -1.0},
      // One answer throughout by both (no marker anywhere, or all marked): chance agreement
      // is already 1, so kappa is 0/0.
      {0, 0, 0, 7, std::nullopt},
      {4, 0, 0, 0, std::nullopt},
      // Nothing compared.
      {0, 0, 0, 0, std::nullopt},
  };
  for (const auto& r : rows) {
    auto k = cohen_kappa(r.yy, r.yn, r.ny, r.nn);
    SCOPED_TRACE(std::to_string(r.yy) + " " + std::to_string(r.yn) + " " + std::to_string(r.ny) +
                 " " + std::to_string(r.nn));
    ASSERT_EQ(k.has_value(), r.expected.has_value()) << kappa_text(k);
    if (k) {
      EXPECT_DOUBLE_EQ(*k, *r.expected);
    }
  }
}

TEST(ComparableMarker, IgnoresLetterCaseAndRunsOfBlanks) {
  using lorvan::text_encoding;
  for (const auto encoding : {text_encoding::latin1, text_encoding::utf8}) {
    EXPECT_EQ(lorvan::comparable_marker("  In \t FACT\r\n", encoding), "in fact");
    EXPECT_EQ(lorvan::comparable_marker("   ", encoding), "");
  }
  // The capitals U+00C0 to U+00DE fold in either encoding, and come out as UTF-8.
  EXPECT_EQ(lorvan::comparable_marker("\xC9NTONCES \xDE", text_encoding::latin1),
            "\xC3\xA9ntonces \xC3\xBE");
  EXPECT_EQ(lorvan::comparable_marker("\xC3\x89NTONCES \xC3\x9E", text_encoding::utf8),
            "\xC3\xA9ntonces \xC3\xBE");
  // The sign U+00D7 stays, and so do characters beyond.
  EXPECT_EQ(lorvan::comparable_marker("a\xD7"
                                      "b",
                                      text_encoding::latin1),
            "a\xC3\x97"
            "b");
  EXPECT_EQ(lorvan::comparable_marker("a\xC3\x97\xC4\x80", text_encoding::utf8),
            "a\xC3\x97\xC4\x80");
}

// Markers compare as characters, each in its own text's encoding; a report over tables that
// mix encodings is in UTF-8, one of a single encoding keeps its bytes.
TEST(Comparison, MarkersCompareAsCharactersInEachTextsEncoding) {
  struct row {
    const char* name;
    std::string mine, theirs;  // span 1's marker in each table
    bool agree;
  };
  const row rows[] = {
      {"UTF-8 on both sides",
       "\xC3\x89"
       "crit",
       "\xC3\xA9"
       "crit",
       true},
      {"ISO-8859-1 on both sides",
       "\xC9"
       "crit",
       "\xE9"
       "crit",
       true},
      {"ISO-8859-1 against UTF-8",
       "\xC9"
       "crit",
       "\xC3\xA9"
       "crit",
       true},
      {"UTF-8 against ISO-8859-1",
       "\xC3\xA9"
       "crit",
       "\xE9"
       "crit",
       true},
      {"another letter",
       "\xC3\xA8"
       "crit",
       "\xE9"
       "crit",
       false},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    const annotator_comparison c =
        compare({make_record(1, "/a", "t.lorvan", "Joint", 1, {r.mine, "Beginning"})},
                {make_record(1, "/b", "t.lorvan", "Joint", 1, {r.theirs, "beginning"})});
    EXPECT_EQ(c.totals().span[0].same_text, r.agree ? 1 : 0);
    EXPECT_EQ(c.disagreements().size(), r.agree ? 0u : 1u);
  }

  // A disagreement between an ISO-8859-1 and a UTF-8 text is written in UTF-8.
  const annotator_comparison mixed =
      compare({make_record(1, "/a", "t.lorvan", "Joint", 1, {"\xE0 cause", "Beginning"})},
              {make_record(1, "/b", "t.lorvan", "Joint", 1, {"parce qu'\xC3\xA0", "Beginning"})});
  ASSERT_TRUE(mixed.mixes_encodings());
  EXPECT_NE(lorvan::disagreements_csv(mixed).find(",\xC3\xA0 cause,Beginning,parce qu'\xC3\xA0,"),
            std::string::npos)
      << lorvan::disagreements_csv(mixed);
  EXPECT_NE(lorvan::agreement_report(mixed, "a", "b", ".")
                .find("\"\xC3\xA0 cause\" (Beginning) / \"parce qu'\xC3\xA0\" (Beginning)"),
            std::string::npos);
  // One encoding: the bytes as the texts hold them.
  const annotator_comparison latin1 =
      compare({make_record(1, "/a", "t.lorvan", "Joint", 1, {"\xE0 cause", "Beginning"})},
              {make_record(1, "/b", "t.lorvan", "Joint", 1, {"parce qu'\xE0", "Beginning"})});
  EXPECT_FALSE(latin1.mixes_encodings());
  EXPECT_NE(lorvan::disagreements_csv(latin1).find(",\xE0 cause,Beginning,parce qu'\xE0,"),
            std::string::npos);
}

// Twenty paired records in t1 (11 Elaboration, 9 Joint). Span 1: marked by both 8 times
// (2 of them with another marker text, 1 with another position), by this table only 2,
// by the other only 2, by neither 8. Span 2: no marker anywhere. Besides the pairs: one
// record of t1 only in the other table, t2 only in this table, t3 only in the other.
class TwoAnnotators : public ::testing::Test {
 protected:
  void SetUp() override {
    std::vector<record_values> mine, theirs;
    int id = 0;
    auto pair = [&](const std::string& relation, const annotation& a, const annotation& b) {
      ++id;
      mine.push_back(make_record(id, "/home/ann/corpus", "t1.rs3.lorvan", relation, id, a));
      // The other table numbers its records differently.
      theirs.push_back(make_record(id + 100, "C:\\bob\\corpus", "t1.rs3.lorvan", relation, id, b));
    };
    const annotation but{"but", "Beginning"}, none{};
    for (int i = 0; i < 4; ++i) pair("Elaboration", but, but);
    pair("Elaboration", {"In  fact", "Middle"}, {"in fact", "middle"});  // same, modulo case
    pair("Elaboration", {"so", "End"}, {"then", "End"});                 // text differs
    pair("Elaboration", {"because", "End"}, {"because", "Beginning"});   // position differs
    pair("Elaboration", but, none);
    pair("Elaboration", but, none);
    pair("Elaboration", none, but);
    pair("Elaboration", none, but);
    pair("Joint", {"and", "Middle"}, {"also", "Middle"});  // text differs
    for (int i = 0; i < 8; ++i) pair("Joint", none, none);
    theirs.push_back(make_record(200, "C:\\bob\\corpus", "t1.rs3.lorvan", "Joint", 90));
    mine.push_back(make_record(21, "/home/ann/corpus", "t2.rs3.lorvan", "Joint", 1));
    theirs.push_back(make_record(201, "C:\\bob\\corpus", "t3.rs3.lorvan", "Joint", 1));
    theirs.push_back(make_record(202, "C:\\bob\\corpus", "t3.rs3.lorvan", "Joint", 2));
    comparison = compare(mine, theirs);
  }
  annotator_comparison comparison{{}};
};

TEST_F(TwoAnnotators, FiguresMatchTheHandWorkedCounts) {
  const auto& t = comparison.totals();
  EXPECT_EQ(t.records, 20);
  const agreement_counts& s1 = t.span[0];
  EXPECT_EQ(s1.both_marked, 8);
  EXPECT_EQ(s1.only_this, 2);
  EXPECT_EQ(s1.only_other, 2);
  EXPECT_EQ(s1.neither, 8);
  EXPECT_EQ(s1.same_text, 6);
  EXPECT_EQ(s1.same_position, 7);
  // po = 16/20, pe = (10*10 + 10*10)/400 = 0.5, kappa = 0.3/0.5.
  EXPECT_DOUBLE_EQ(*s1.kappa(), 0.6);
  // No marker in span 2 anywhere: full observed agreement, kappa undefined.
  EXPECT_EQ(t.span[1].neither, 20);
  EXPECT_FALSE(t.span[1].kappa().has_value());
  // Both spans: 40 judgements, po = 36/40, pe = (10*10 + 30*30)/1600, kappa = 440/600.
  EXPECT_DOUBLE_EQ(*t.overall().kappa(), 440.0 / 600.0);

  // Only Elaboration reaches 10 pairs. Span 1: 7 marked by both, 2 by each side alone,
  // none by neither: po = 7/11, pe = (9*9 + 2*2)/121, kappa = (77 - 85)/(121 - 85).
  auto relations = comparison.relations(10);
  ASSERT_EQ(relations.size(), 1u);
  EXPECT_EQ(relations[0].relation, "Elaboration");
  EXPECT_EQ(relations[0].figures.records, 11);
  EXPECT_DOUBLE_EQ(*relations[0].figures.span[0].kappa(), -8.0 / 36.0);

  // Texts are paired by file name across folders of either system.
  using lone = annotator_comparison::lone_text;
  EXPECT_EQ(comparison.texts_only_in(true), (std::vector<lone>{lone{"t2.rs3.lorvan", 1, ""}}));
  EXPECT_EQ(comparison.texts_only_in(false), (std::vector<lone>{lone{"t3.rs3.lorvan", 2, ""}}));
  EXPECT_TRUE(comparison.unpaired_records(true).empty());
  ASSERT_EQ(comparison.unpaired_records(false).size(), 1u);
  EXPECT_EQ(comparison.unpaired_records(false)[0]->id, 200);
}

TEST_F(TwoAnnotators, ReportAndCsvListEveryDisagreement) {
  const std::string report = lorvan::agreement_report(comparison, "mine.db", "theirs.db", ",");
  for (const char* expected : {
           "records paired: 20\r\n",
           "texts only in this table: 1 (1 records)\r\n",
           "records of paired texts without a partner in the other table: 1\r\n",
           "span 1:\r\n"
           "\tmarker presence: observed agreement 80% (16 of 20), kappa 0,6\r\n"
           "\tmarked by both: 8, by this table only: 2, by the other only: 2, by neither: 8\r\n"
           "\tmarker text where both marked: 75% (6 of 8)\r\n"
           "\tposition where both marked: 87,5% (7 of 8)\r\n"
           "span 2:\r\n"
           "\tmarker presence: observed agreement 100% (20 of 20), kappa undefined\r\n",
           "\tmarker text where both marked: no span marked by both\r\n",
           "both spans (40 spans):\r\n"
           "\tmarker presence: observed agreement 90% (36 of 40), kappa 0,733333333333333\r\n",
           "Elaboration:\r\n\trecords compared: 11\r\n",
           "this table only: t2.rs3.lorvan (1 records)\r\n",
           "other table only: t3.rs3.lorvan (2 records)\r\n",
           "other table only: t1.rs3.lorvan: record 200, Joint 90-90 / 91-91\r\n",
           "t1.rs3.lorvan: records 6 / 106, Elaboration 6-6 / 7-7, span 1: \"so\" (End) / "
           "\"then\" (End) (marker text)\r\n",
           "t1.rs3.lorvan: records 8 / 108, Elaboration 8-8 / 9-9, span 1: \"but\" "
           "(Beginning) / none (marker presence)\r\n",
       }) {
    EXPECT_NE(report.find(expected), std::string::npos) << expected << "\n---\n" << report;
  }
  EXPECT_EQ(report.find("Joint:"), std::string::npos) << "Joint has only 9 pairs";
  EXPECT_EQ(report.find("records 5 / 105"), std::string::npos) << "case and blanks differ only";

  // 2 + 2 on presence, 3 on text or position.
  EXPECT_EQ(comparison.disagreements().size(), 7u);
  const std::string csv = lorvan::disagreements_csv(comparison);
  EXPECT_EQ(csv.substr(0, csv.find("\r\n")),
            "Text,Id,Other Id,Relation,L1,H1,L2,H2,Span,Marker,Position,Other marker,Other "
            "position,Difference");
  EXPECT_NE(csv.find("\r\nt1.rs3.lorvan,7,107,Elaboration,7,7,8,8,1,because,End,because,"
                     "Beginning,position\r\n"),
            std::string::npos)
      << csv;
  EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 8);
}

TEST(Comparison, DegenerateTables) {
  // No paired records: the texts differ.
  {
    const annotator_comparison c =
        compare({make_record(1, "/a", "y.rs3.lorvan", "Joint", 1, {"and", "Middle"})},
                {make_record(1, "/b", "x.rs3.lorvan", "Joint", 1, {"and", "Middle"})});
    EXPECT_EQ(c.totals().records, 0);
    EXPECT_FALSE(c.totals().overall().kappa().has_value());
    const std::string report = lorvan::agreement_report(c, "a", "b", ".");
    EXPECT_NE(report.find("records compared: 0\r\nspan 1:\r\n\tmarker presence: nothing to "
                          "compare\r\n\tmarker text where both marked: no span marked by both"),
              std::string::npos)
        << report;
    EXPECT_TRUE(c.disagreements().empty());
  }
  // Total agreement, markers on some spans and not on others, blanks counting as unmarked:
  // kappa 1, nothing to list.
  {
    const annotation a[] = {{"but", "Beginning"}, {" ", "", "so", "End"}, {}};
    std::vector<record_values> mine, theirs;
    for (int i = 0; i < 3; ++i) theirs.push_back(make_record(i + 1, "/b", "x", "Joint", i, a[i]));
    for (int i = 0; i < 3; ++i) {
      annotation same = a[i];
      same.marker1 = i == 1 ? "" : same.marker1;
      mine.push_back(make_record(i + 1, "/a", "x", "Joint", i, same));
    }
    const annotator_comparison c = compare(mine, theirs);
    EXPECT_EQ(c.totals().records, 3);
    EXPECT_DOUBLE_EQ(*c.totals().span[0].kappa(), 1.0);
    EXPECT_DOUBLE_EQ(*c.totals().overall().kappa(), 1.0);
    EXPECT_TRUE(c.disagreements().empty());
  }
}

TEST(Comparison, RepeatedRecordsPairInOrder) {
  // The same relation over the same spans twice in one text on both sides, once more on
  // this side: the first two pair in Id order, the third has no partner.
  const annotator_comparison c =
      compare({make_record(1, "/a", "x", "Joint", 1, {"and", "Middle"}),
               make_record(2, "/a", "x", "Joint", 1, {"or", "Middle"}),
               make_record(3, "/a", "x", "Joint", 1, {"or", "Middle"})},
              {make_record(10, "/b", "x", "Joint", 1, {"and", "Middle"}),
               make_record(11, "/b", "x", "Joint", 1, {"or", "Middle"})});
  EXPECT_EQ(c.totals().records, 2);
  EXPECT_EQ(c.totals().span[0].same_text, 2);
  ASSERT_EQ(c.unpaired_records(true).size(), 1u);
  EXPECT_EQ(c.unpaired_records(true)[0]->id, 3);
}

// Texts of one name in several folders pair by their whole From; by name only where that
// name is one text's in each table. Merged by name, the two texts below would pair their
// records across texts and show identical annotations as disagreements.
TEST(Comparison, TextsOfOneNameInSeveralFoldersPairByTheirWholePath) {
  const annotation and_{"and", "Middle"}, none{};
  // Both tables hold A/t and B/t, the other table in another order.
  const std::vector<record_values> mine = {
      make_record(1, "/c/A", "t.rs4.lorvan", "Joint", 1, and_),
      make_record(2, "/c/B", "t.rs4.lorvan", "Joint", 1, none)};
  const std::vector<record_values> theirs = {
      make_record(11, "/c/B", "t.rs4.lorvan", "Joint", 1, none),
      make_record(12, "/c/A", "t.rs4.lorvan", "Joint", 1, and_)};
  {
    const annotator_comparison c = compare(mine, theirs);
    EXPECT_EQ(c.totals().records, 2);
    EXPECT_TRUE(c.disagreements().empty());
    EXPECT_DOUBLE_EQ(*c.totals().span[0].kappa(), 1.0);
    EXPECT_TRUE(c.texts_only_in(true).empty());
    EXPECT_EQ(c.texts(), (std::vector<std::string>{"/c/B/t.rs4.lorvan", "/c/A/t.rs4.lorvan"}));
  }
  // Only A/t at the same path: B/t and C/t share a name with other texts and stay apart,
  // with the reason; u.rs4.lorvan is one text's name on each side and pairs across folders.
  {
    std::vector<record_values> other = {make_record(11, "/d/C", "t.rs4.lorvan", "Joint", 1, none),
                                        make_record(12, "/c/A", "t.rs4.lorvan", "Joint", 1, and_),
                                        make_record(13, "/d/C", "u.rs4.lorvan", "Joint", 1, none)};
    std::vector<record_values> with_u = mine;
    with_u.push_back(make_record(3, "/c/B", "u.rs4.lorvan", "Joint", 1, none));
    const annotator_comparison c = compare(with_u, other);
    EXPECT_EQ(c.totals().records, 2);
    EXPECT_TRUE(c.disagreements().empty());
    using lone = annotator_comparison::lone_text;
    const std::string reason =
        "not paired by name: 2 texts in this table and 2 in the other are named t.rs4.lorvan";
    EXPECT_EQ(c.texts_only_in(true), (std::vector<lone>{lone{"/c/B/t.rs4.lorvan", 1, reason}}));
    EXPECT_EQ(c.texts_only_in(false), (std::vector<lone>{lone{"/d/C/t.rs4.lorvan", 1, reason}}));
    const std::string report = lorvan::agreement_report(c, "a", "b", ".");
    EXPECT_NE(report.find("texts paired: 2\r\n"), std::string::npos) << report;
    EXPECT_NE(
        report.find("\r\nthis table only: /c/B/t.rs4.lorvan (1 records), " + reason +
                    "\r\nother table only: /d/C/t.rs4.lorvan (1 records), " + reason + "\r\n"),
        std::string::npos)
        << report;
  }
}

}  // namespace
