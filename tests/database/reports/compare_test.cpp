// Agreement between two annotators: figures checked against tables of counts worked out by
// hand, on two tables built from the same records.
#include "database/reports/compare.h"

#include <gtest/gtest.h>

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
  EXPECT_EQ(lorvan::comparable_marker("  In \t FACT\r\n"), "in fact");
  EXPECT_EQ(lorvan::comparable_marker("\xC9NTONCES"), "\xE9ntonces");  // ISO-8859-1 capital
  EXPECT_EQ(lorvan::comparable_marker("a\xD7"
                                      "b"),
            "a\xD7"
            "b");  // the sign stays
  EXPECT_EQ(lorvan::comparable_marker("   "), "");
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
    for (const auto& r : theirs) comparison.add_other(r);
    for (const auto& r : mine) comparison.add_this(r);
    comparison.finish();
  }
  annotator_comparison comparison;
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
  auto only_this = comparison.texts_only_in(true), only_other = comparison.texts_only_in(false);
  ASSERT_EQ(only_this.size(), 1u);
  EXPECT_EQ(only_this[0], std::make_pair(std::string("t2.rs3.lorvan"), std::int64_t{1}));
  ASSERT_EQ(only_other.size(), 1u);
  EXPECT_EQ(only_other[0], std::make_pair(std::string("t3.rs3.lorvan"), std::int64_t{2}));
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
    annotator_comparison c;
    c.add_other(make_record(1, "/b", "x.rs3.lorvan", "Joint", 1, {"and", "Middle"}));
    c.add_this(make_record(1, "/a", "y.rs3.lorvan", "Joint", 1, {"and", "Middle"}));
    c.finish();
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
    annotator_comparison c;
    const annotation a[] = {{"but", "Beginning"}, {" ", "", "so", "End"}, {}};
    for (int i = 0; i < 3; ++i) c.add_other(make_record(i + 1, "/b", "x", "Joint", i, a[i]));
    for (int i = 0; i < 3; ++i) {
      annotation same = a[i];
      same.marker1 = i == 1 ? "" : same.marker1;
      c.add_this(make_record(i + 1, "/a", "x", "Joint", i, same));
    }
    c.finish();
    EXPECT_EQ(c.totals().records, 3);
    EXPECT_DOUBLE_EQ(*c.totals().span[0].kappa(), 1.0);
    EXPECT_DOUBLE_EQ(*c.totals().overall().kappa(), 1.0);
    EXPECT_TRUE(c.disagreements().empty());
  }
}

TEST(Comparison, RepeatedRecordsPairInOrder) {
  // The same relation over the same spans twice in one text on both sides, once more on
  // this side: the first two pair in Id order, the third has no partner.
  annotator_comparison c;
  c.add_other(make_record(10, "/b", "x", "Joint", 1, {"and", "Middle"}));
  c.add_other(make_record(11, "/b", "x", "Joint", 1, {"or", "Middle"}));
  c.add_this(make_record(1, "/a", "x", "Joint", 1, {"and", "Middle"}));
  c.add_this(make_record(2, "/a", "x", "Joint", 1, {"or", "Middle"}));
  c.add_this(make_record(3, "/a", "x", "Joint", 1, {"or", "Middle"}));
  c.finish();
  EXPECT_EQ(c.totals().records, 2);
  EXPECT_EQ(c.totals().span[0].same_text, 2);
  ASSERT_EQ(c.unpaired_records(true).size(), 1u);
  EXPECT_EQ(c.unpaired_records(true)[0]->id, 3);
}

}  // namespace
