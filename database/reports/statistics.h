// The statistics report: how often relations, orders and markers occur in the relation table.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "database/reports/report_file.h"
#include "database/table.h"

namespace lorvan {

// part * 100 / whole with 15 significant digits, shortest form, exponent below 0.0001.
std::string FormatPercent(std::int64_t part, std::int64_t whole,
                          std::string_view decimal_point = ".");

// The decimal separator of the user's number format (LC_NUMERIC).
std::string locale_decimal_point();

// A number printed with "." written with the given separator instead.
std::string with_decimal_point(std::string text, std::string_view decimal_point);

// Counts records one at a time, then writes the five sections of the report. Rows, groups
// and their lines keep the order in which their first record came.
class statistics_tally {
 public:
  // The fields the report counts, of one record.
  struct counted_fields {
    std::string_view relation, order, marker1, position1, marker2, position2;
  };
  void add(const counted_fields& record);
  void add(const record_values& record);
  // Rewrites every value counted so far, e.g. into another encoding. `rewrite` must give
  // different values for different ones, so that no two rows become one.
  void rewrite_values(std::string (*rewrite)(std::string_view));
  void write(std::ostream& out, std::string_view decimal_point) const;

 private:
  // Sections 1 and 3: one row per relation.
  struct relation_row {
    std::string relation;
    std::int32_t occurrences = 0, marked = 0, first_only = 0, second_only = 0, both_marked = 0,
                 nuclei_only = 0, satellites_only = 0, nuclei_and_satellites = 0;
  };
  // Sections 4 and 5: a relation-order text and a marker-pair text, each stored once.
  struct marker_entry {
    std::uint32_t relation_order;  // index into order_rows_
    std::uint32_t marker_pair;     // index into marker_pairs_
    std::int32_t occurrences;
  };
  struct order_row {
    std::string key;  // Relation "-" Order
    std::int32_t occurrences = 0;
  };

  std::int64_t total_ = 0;
  std::vector<relation_row> relation_rows_;
  std::unordered_map<std::string, std::uint32_t> relation_index_;
  std::vector<order_row> order_rows_;
  std::unordered_map<std::string, std::uint32_t> order_index_;
  std::vector<std::string> marker_pairs_;
  std::unordered_map<std::string, std::uint32_t> marker_pair_index_;
  std::vector<marker_entry> entries_;
  std::unordered_map<std::uint64_t, std::uint32_t> entry_index_;
  // Reused between records so that a known key costs no allocation.
  std::string relation_key_, order_key_, pair_key_, scratch_;
};

// Writes the report of the whole table, read in one scan (two when a text's records do not
// follow one another). A table that mixes encodings (a text that is not valid UTF-8 beside a
// UTF-8 text beyond ASCII) has each value read in its own text's encoding and the report
// written in UTF-8, so that one value counts once; a table of one encoding is reported in
// its own bytes.
void write_statistics(relation_table& table, std::ostream& out, std::string_view decimal_point);

// "Compute statistics for the database" and `lorvan stats`: the report of the whole table into
// OUT by the rules of write_table_report. False when the user cancels the choice of OUT.
bool statistics_report(relation_table& table, const file_choice& out,
                       std::string_view decimal_point);

}  // namespace lorvan
