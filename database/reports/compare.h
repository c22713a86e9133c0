// Agreement between two annotators' relation tables: records are paired across the tables
// by text and spans, and their markers compared span by span.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "database/encoding.h"
#include "database/reports/report_file.h"
#include "database/table.h"

namespace lorvan {

// Cohen's kappa of a yes/no judgement made by two annotators on the same items, from the
// four cells of their table (first annotator's answer first). None when it is undefined:
// no items, or both annotators gave one and the same answer throughout.
std::optional<double> cohen_kappa(std::int64_t yes_yes, std::int64_t yes_no, std::int64_t no_yes,
                                  std::int64_t no_no);

// A marker as the comparison sees it, as UTF-8 whatever the encoding of its text: letters A to
// Z and the capitals U+00C0 to U+00DE (U+00D7 aside) in lower case, runs of blanks (space,
// tab, CR, LF) as one space, none at either end.
std::string comparable_marker(std::string_view marker, text_encoding encoding);

// Counts over paired spans.
struct agreement_counts {
  std::int64_t both_marked = 0, only_this = 0, only_other = 0, neither = 0;
  std::int64_t same_text = 0;      // of both_marked
  std::int64_t same_position = 0;  // of both_marked

  std::int64_t spans() const { return both_marked + only_this + only_other + neither; }
  std::optional<double> kappa() const {
    return cohen_kappa(both_marked, only_this, only_other, neither);
  }
  agreement_counts& operator+=(const agreement_counts& more);
};

// Span 1, span 2 and both together, over a set of paired records.
struct agreement_figures {
  std::int64_t records = 0;
  agreement_counts span[2];
  agreement_counts overall() const {
    agreement_counts all = span[0];
    return all += span[1];
  }
};

// The comparison of two tables. Every record of the other table is added first, then every
// record of this table; finish() then pairs what is left.
//
// Texts are paired by their whole From first. Each annotator's copies usually live in their
// own folder, so a text left over is paired by its file name, but only when that name is
// the name of one text in each table: texts of one name in several folders would otherwise
// be merged into one and their records paired across texts.
class annotator_comparison {
 public:
  // `this_texts`: the From of every text of this table, needed to pair texts before this
  // table's records come. A record whose From is not among them pairs only with a text of
  // the other table of the very same From.
  // `this_encodings` and `other_encodings` tell which texts are in ISO-8859-1; markers are
  // compared as characters, each decoded in its own text's encoding.
  explicit annotator_comparison(const std::vector<std::string>& this_texts,
                                table_encodings this_encodings = {},
                                table_encodings other_encodings = {});

  void add_other(const record_values& record);
  void add_this(const record_values& record);
  // Builds the disagreement list; call once after the last record.
  void finish();

  // One record of a pair, or a record without a partner.
  struct record_ref {
    std::int32_t id = 0;
    std::uint32_t text = 0;  // index into texts()
    std::uint32_t relation = 0;
    std::optional<std::int32_t> l1, h1, l2, h2;
    std::string marker[2], position[2];
    bool latin1 = false;  // its relation, markers and positions are ISO-8859-1 bytes
  };
  struct disagreement {
    const record_ref* this_record;
    const record_ref* other_record;
    int side;  // 0 for span 1, 1 for span 2
    bool presence, text, position;
  };
  struct relation_figures {
    std::string relation;
    agreement_figures figures;
  };

  // A text of one table without a partner in the other.
  struct lone_text {
    std::string name;
    std::int64_t records = 0;
    // Empty when the other table has no text of this file name; else why none was paired.
    std::string reason;
    bool operator==(const lone_text&) const = default;
  };

  const agreement_figures& totals() const { return totals_; }
  // Relations in the order of their first paired record in this table.
  std::vector<relation_figures> relations(std::int64_t at_least) const;
  const std::vector<disagreement>& disagreements() const { return disagreements_; }
  // Texts in the order in which they first came, from either table (a pair is one text),
  // each by its file name, or by its whole From where several folders hold texts of that
  // name. Complete after finish().
  const std::vector<std::string>& texts() const { return texts_; }
  const std::string& relation_name(std::uint32_t relation) const { return relations_[relation]; }
  // Texts of one table that the other lacks.
  std::vector<lone_text> texts_only_in(bool this_table) const;
  // Records of texts that both tables hold, without a partner in the other table, Id order.
  std::vector<const record_ref*> unpaired_records(bool this_table) const;
  std::int64_t records_in(bool this_table) const;
  // Whether the tables mix ISO-8859-1 and UTF-8 texts; relations, markers and positions are
  // then all given in UTF-8, so that the report is in one encoding.
  bool mixes_encodings() const { return mixed_; }

 private:
  struct pair_key {
    std::uint32_t text, relation;
    std::int32_t l1, h1, l2, h2;
    std::uint8_t nulls;
    bool operator==(const pair_key&) const = default;
  };
  struct key_hash {
    std::size_t operator()(const pair_key& k) const;
  };
  struct relation_tally {
    std::uint32_t relation;
    agreement_figures figures;
  };

  // A text of either table or a pair of them; record_ref::text indexes these.
  struct text_entry {
    std::string this_from, other_from;
    bool in_this = false, in_other = false;
  };

  record_ref read(const record_values& record, bool this_table);
  pair_key key_of(const record_ref& r) const;
  std::uint32_t intern(std::vector<std::string>& names,
                       std::unordered_map<std::string, std::uint32_t>& index,
                       std::string_view name);
  // Pairs this table's texts with the other's, once every record of the other has come.
  void pair_texts();
  std::uint32_t new_text(std::string from, bool this_table);
  // Why a text of this name in one table has no partner in the other; empty when the other
  // has no text of this name.
  std::string reason_unpaired(std::string_view name) const;

  std::vector<std::string> this_texts_given_;
  table_encodings encodings_[2];  // this table's, the other's
  bool mixed_ = false;
  bool texts_paired_ = false;
  std::vector<text_entry> entries_;
  std::unordered_map<std::string, std::uint32_t> this_text_index_, other_text_index_;
  // How many texts of each file name each table holds.
  std::unordered_map<std::string, std::uint32_t> this_names_, other_names_;
  std::vector<std::string> texts_, relations_;
  std::unordered_map<std::string, std::uint32_t> relation_index_;
  // Records of each text in each table, by text index.
  std::vector<std::int64_t> this_text_records_, other_text_records_;

  // The other table's records; equal keys chain through `next_`, first come first paired.
  std::vector<record_ref> other_;
  std::vector<std::uint32_t> next_;
  std::vector<bool> other_paired_;
  std::unordered_map<pair_key, std::uint32_t, key_hash> first_with_key_;

  // Of this table only the records that disagree with their partner (with the partner's
  // index) and those without a partner are kept.
  std::vector<record_ref> this_unpaired_;
  std::vector<std::pair<record_ref, std::uint32_t>> this_disagreeing_;
  std::vector<disagreement> disagreements_;
  std::int64_t this_records_ = 0;

  agreement_figures totals_;
  std::vector<relation_tally> relation_tallies_;
  std::unordered_map<std::uint32_t, std::uint32_t> relation_tally_index_;
};

// Reads the other table, then this one, each in one scan.
annotator_comparison compare_tables(relation_table& this_table, relation_table& other_table);

// The plain-text report, lines ending CR LF. The names head the report.
std::string agreement_report(const annotator_comparison& comparison, std::string_view this_name,
                             std::string_view other_name, std::string_view decimal_point);

// The disagreements as CSV (RFC 4180), one line per span that disagrees, with a heading.
std::string disagreements_csv(const annotator_comparison& comparison);

enum class comparison_form { report, csv };

// "Compare with another table..." and `lorvan compare`: the agreement report (or the CSV of
// the disagreements) of this table against the other annotator's table, which is opened
// read-only. Nothing is written for an empty table (require_records); the other table is
// refused when it is this one or does not exist; OUT is asked for last and replaces neither
// table. False when the user cancels a choice.
bool comparison_report(relation_table& table, const file_choice& other, const file_choice& out,
                       comparison_form form, std::string_view decimal_point);

}  // namespace lorvan
