#include "database/reports/statistics.h"

#include <array>
#include <clocale>

#include "common/number_format.h"
#include "database/encoding.h"
#include "database/reports/field_text.h"

namespace lorvan {

namespace {

constexpr std::string_view kSection1 = "*** Relations and their frequency in the database ***";
constexpr std::string_view kSection2 =
    "*** Relations + ordering of nuclei/satellites and their frequency in the database ***";
constexpr std::string_view kSection3 =
    "*** Marked relations and their frequency in the database ***";
constexpr std::string_view kSection4 =
    "*** Relations, their order, and their markers (in the first and second propositions) "
    "with number of occurrences in the database ***";
constexpr std::string_view kSection5 =
    "*** Markers (in the first and second propositions) and the relations they signal, with "
    "number of occurrences in the database ***";
constexpr std::string_view kGroupEnd = "----------\r\n";

// A span counts as marked in section 3 only when its marker holds more than blanks.
bool has_non_blank(std::string_view marker) {
  return marker.find_first_not_of(" \t\r\n") != std::string_view::npos;
}

// Only A to Z: marker texts are single-byte and other bytes must stay as they are.
void lower_ascii(std::string& text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
}

// The index of `key`, or `next` after entering it with that index.
template <typename Map, typename Key>
std::uint32_t find_or_add(Map& index, const Key& key, std::size_t next) {
  auto [it, added] = index.try_emplace(key, static_cast<std::uint32_t>(next));
  (void)added;
  return it->second;
}

// "<part>% (<part> occurrence(s))" as every percentage line ends.
void write_share(std::string& out, std::int64_t part, std::int64_t whole,
                 std::string_view decimal_point) {
  out += FormatPercent(part, whole, decimal_point);
  out += "% (";
  out += std::to_string(part);
  out += " occurrence(s))\r\n";
}

void write_heading(std::string& out, std::string_view heading, bool first) {
  if (!first) out += "\r\n\r\n";
  out += heading;
  out += "\r\n\r\n";
}

// The report is written in pieces so that a large table does not build it whole in memory.
void flush(std::ostream& out, std::string& buffer) {
  out.write(buffer.data(), static_cast<std::streamsize>(buffer.size()));
  buffer.clear();
}

// Groups entry indices by one of their two texts, groups in order of first appearance.
template <typename KeyOf>
std::vector<std::vector<std::uint32_t>> group_entries(std::size_t entry_count,
                                                      std::size_t key_count, KeyOf key_of) {
  std::vector<std::int64_t> group_of(key_count, -1);
  std::vector<std::vector<std::uint32_t>> groups;
  for (std::size_t e = 0; e < entry_count; ++e) {
    std::uint32_t key = key_of(e);
    if (group_of[key] < 0) {
      group_of[key] = static_cast<std::int64_t>(groups.size());
      groups.emplace_back();
    }
    groups[static_cast<std::size_t>(group_of[key])].push_back(static_cast<std::uint32_t>(e));
  }
  return groups;
}

}  // namespace

std::string FormatPercent(std::int64_t part, std::int64_t whole, std::string_view decimal_point) {
  if (whole == 0) return "0";
  return with_decimal_point(
      record_format::format_general15(static_cast<double>(part * 100) / static_cast<double>(whole)),
      decimal_point);
}

std::string with_decimal_point(std::string text, std::string_view decimal_point) {
  if (decimal_point == ".") return text;
  std::string out;
  for (char c : text) {
    if (c == '.')
      out += decimal_point;
    else
      out += c;
  }
  return out;
}

std::string locale_decimal_point() {
  const std::lconv* conventions = std::localeconv();
  if (conventions == nullptr || conventions->decimal_point == nullptr ||
      conventions->decimal_point[0] == '\0')
    return ".";
  return conventions->decimal_point;
}

void statistics_tally::add(const record_values& record) {
  // A blank Relation or Order is taken as empty text, so that every record has a key and
  // the percentages of a section add up to 100. The counted fields are text fields, so no
  // view below uses the scratch.
  add(counted_fields{field_view(record[column("Relation")], scratch_),
                     field_view(record[column("Order")], scratch_),
                     field_view(record[column("Marker1")], scratch_),
                     field_view(record[column("Position1")], scratch_),
                     field_view(record[column("Marker2")], scratch_),
                     field_view(record[column("Position2")], scratch_)});
}

void statistics_tally::rewrite_values(std::string (*rewrite)(std::string_view)) {
  auto rewrite_all = [rewrite](auto& rows, auto key_of,
                               std::unordered_map<std::string, std::uint32_t>& index) {
    index.clear();
    for (std::size_t i = 0; i < rows.size(); ++i) {
      std::string& key = key_of(rows[i]);
      key = rewrite(key);
      index.emplace(key, static_cast<std::uint32_t>(i));
    }
  };
  rewrite_all(
      relation_rows_, [](relation_row& row) -> std::string& { return row.relation; },
      relation_index_);
  rewrite_all(
      order_rows_, [](order_row& row) -> std::string& { return row.key; }, order_index_);
  rewrite_all(
      marker_pairs_, [](std::string& pair) -> std::string& { return pair; }, marker_pair_index_);
}

void statistics_tally::add(const counted_fields& record) {
  const std::string_view relation = record.relation, order = record.order;
  ++total_;

  // Sections 1 and 3.
  relation_key_.assign(relation);
  std::uint32_t row_index = find_or_add(relation_index_, relation_key_, relation_rows_.size());
  if (row_index == relation_rows_.size()) relation_rows_.push_back({relation_key_});
  relation_row& row = relation_rows_[row_index];
  ++row.occurrences;
  const std::string_view marker1 = record.marker1, marker2 = record.marker2;
  bool m1 = has_non_blank(marker1), m2 = has_non_blank(marker2);
  if (m1 || m2) ++row.marked;
  if (m1 && m2) {
    ++row.both_marked;
    if (order != "NN") ++row.nuclei_and_satellites;
  } else if (m1) {
    ++row.first_only;
    if (order == "SN")
      ++row.satellites_only;
    else if (order == "NS")
      ++row.nuclei_only;
  } else if (m2) {
    ++row.second_only;
    if (order == "SN")
      ++row.nuclei_only;
    else if (order == "NS")
      ++row.satellites_only;
  }

  // Section 2; its key is also the relation-order text of sections 4 and 5.
  order_key_.assign(relation);
  order_key_ += '-';
  order_key_ += order;
  std::uint32_t order_index = find_or_add(order_index_, order_key_, order_rows_.size());
  if (order_index == order_rows_.size()) order_rows_.push_back({order_key_});
  ++order_rows_[order_index].occurrences;

  // Sections 4 and 5: here a marker of spaces alone counts as present.
  if (marker1.empty() && marker2.empty()) return;  // the pair "none - none"
  pair_key_.clear();
  if (!marker1.empty()) {
    pair_key_ += marker1;
    pair_key_ += '(';
    pair_key_ += record.position1;
    pair_key_ += ") - ";
  } else {
    pair_key_ += "none - ";
  }
  if (!marker2.empty()) {
    pair_key_ += marker2;
    pair_key_ += '(';
    pair_key_ += record.position2;
    pair_key_ += ')';
  } else {
    pair_key_ += "none";
  }
  lower_ascii(pair_key_);
  std::uint32_t pair_index = find_or_add(marker_pair_index_, pair_key_, marker_pairs_.size());
  if (pair_index == marker_pairs_.size()) marker_pairs_.push_back(pair_key_);
  std::uint64_t entry_key = (std::uint64_t{order_index} << 32) | pair_index;
  std::uint32_t entry = find_or_add(entry_index_, entry_key, entries_.size());
  if (entry == entries_.size()) entries_.push_back({order_index, pair_index, 0});
  ++entries_[entry].occurrences;
}

void statistics_tally::write(std::ostream& out, std::string_view dp) const {
  std::string buf;

  write_heading(buf, kSection1, true);
  for (const auto& row : relation_rows_) {
    buf += row.relation;
    buf += ": ";
    write_share(buf, row.occurrences, total_, dp);
  }
  flush(out, buf);

  write_heading(buf, kSection2, false);
  for (const auto& row : order_rows_) {
    buf += row.key;
    buf += ": ";
    write_share(buf, row.occurrences, total_, dp);
    if (buf.size() > 65536) flush(out, buf);
  }
  flush(out, buf);

  write_heading(buf, kSection3, false);
  for (const auto& row : relation_rows_) {
    auto line = [&](std::string_view label, std::int32_t part) {
      buf += '\t';
      buf += label;
      write_share(buf, part, row.occurrences, dp);
    };
    buf += row.relation;
    buf += ":\r\n\tnumber of occurrences (marked or not): ";
    buf += std::to_string(row.occurrences);
    buf += "\r\n";
    line("marked relations: ", row.marked);
    line("only 1st proposition marked: ", row.first_only);
    line("only 2nd proposition marked: ", row.second_only);
    line("both propositions marked: ", row.both_marked);
    if (row.nuclei_and_satellites > 0 || row.satellites_only > 0 || row.nuclei_only > 0) {
      line("only nuclei marked: ", row.nuclei_only);
      line("only satellites marked: ", row.satellites_only);
      line("both nuclei and satellites marked: ", row.nuclei_and_satellites);
    }
    buf += kGroupEnd;
    if (buf.size() > 65536) flush(out, buf);
  }
  flush(out, buf);

  // Sections 4 and 5 walk the same entries, grouped by one text and listing the other.
  auto write_groups = [&](std::string_view heading, bool by_relation_order) {
    write_heading(buf, heading, false);
    auto head = [&](const marker_entry& e) -> const std::string& {
      return by_relation_order ? order_rows_[e.relation_order].key : marker_pairs_[e.marker_pair];
    };
    auto other = [&](const marker_entry& e) -> const std::string& {
      return by_relation_order ? marker_pairs_[e.marker_pair] : order_rows_[e.relation_order].key;
    };
    auto groups = group_entries(
        entries_.size(), by_relation_order ? order_rows_.size() : marker_pairs_.size(),
        [&](std::size_t e) {
          return by_relation_order ? entries_[e].relation_order : entries_[e].marker_pair;
        });
    for (const auto& group : groups) {
      buf += head(entries_[group.front()]);
      buf += ":\r\n";
      for (std::uint32_t e : group) {
        buf += '\t';
        buf += other(entries_[e]);
        buf += ", with ";
        buf += std::to_string(entries_[e].occurrences);
        buf += " occurrence(s)\r\n";
      }
      buf += kGroupEnd;
      if (buf.size() > 65536) flush(out, buf);
    }
    flush(out, buf);
  };
  write_groups(kSection4, true);
  write_groups(kSection5, false);
}

namespace {

// Hands the records to the tally text by text, since a value's encoding is that of its
// whole text: while the table holds one encoding, values are counted as they are stored;
// once it mixes ISO-8859-1 texts with UTF-8 texts beyond ASCII, in UTF-8, those counted
// before included. A text's records are held until the text ends: only its counted fields.
class text_feed {
 public:
  using text_kinds = std::unordered_map<std::string, record_bytes>;

  // With `known`, each text's encoding is taken from there instead of from its run.
  explicit text_feed(statistics_tally& tally, const text_kinds* known = nullptr)
      : tally_(tally), known_(known) {}

  void add(const record_values& record) {
    const std::string_view from = field_view(record[column("From")], scratch_);
    if (!text_ || from != from_) {
      flush();
      from_.assign(from);
      auto [it, added] = texts_.try_emplace(from_);
      split_ = split_ || !added;
      text_ = &it->second;
      run_ = {};
    }
    const record_bytes bytes = bytes_of(record);
    run_ += bytes;
    *text_ += bytes;
    if (held_ == fields_.size()) fields_.emplace_back();
    auto& fields = fields_[held_++];
    for (std::size_t k = 0; k < counted.size(); ++k)
      fields[k].assign(field_view(record[counted[k]], scratch_));
  }

  // Counts the last text.
  void finish() { flush(); }

  // Whether a text came in more than one run: its encoding was then decided on part of it.
  bool split() const { return split_; }
  const text_kinds& texts() const { return texts_; }

 private:
  static constexpr std::array<std::size_t, 6> counted = {column("Relation"), column("Order"),
                                                         column("Marker1"),  column("Position1"),
                                                         column("Marker2"),  column("Position2")};

  bool mixed() const { return latin1_ && utf8_beyond_ascii_; }

  void flush() {
    if (held_ == 0) return;
    const record_bytes kind = known_ ? known_->at(from_) : run_;
    const bool was_mixed = mixed();
    if (!kind.utf8)
      latin1_ = true;
    else if (kind.beyond_ascii)
      utf8_beyond_ascii_ = true;
    // Everything counted so far came from ISO-8859-1 texts or plain ASCII.
    if (!was_mixed && mixed() && kind.utf8) tally_.rewrite_values(latin1_to_utf8);
    const bool decode = mixed() && !kind.utf8;
    for (std::size_t i = 0; i < held_; ++i) {
      auto& f = fields_[i];
      if (decode)
        for (std::string& value : f) value = latin1_to_utf8(value);
      tally_.add(statistics_tally::counted_fields{f[0], f[1], f[2], f[3], f[4], f[5]});
    }
    held_ = 0;
  }

  statistics_tally& tally_;
  const text_kinds* known_;
  text_kinds texts_;
  std::string from_;
  record_bytes* text_ = nullptr;                    // the current text's entry in texts_
  record_bytes run_;                                // what the current run holds
  std::vector<std::array<std::string, 6>> fields_;  // kept between texts, strings and all
  std::size_t held_ = 0;
  bool split_ = false, latin1_ = false, utf8_beyond_ascii_ = false;
  std::string scratch_;
};

}  // namespace

void write_statistics(relation_table& table, std::ostream& out, std::string_view decimal_point) {
  statistics_tally tally;
  text_feed feed(tally);
  table.scan([&](const record_values& record) {
    feed.add(record);
    return true;
  });
  feed.finish();
  if (feed.split()) {
    // A table edited by hand: now that every text is known whole, count again.
    const text_feed::text_kinds texts = feed.texts();
    statistics_tally again;
    text_feed exact(again, &texts);
    table.scan([&](const record_values& record) {
      exact.add(record);
      return true;
    });
    exact.finish();
    again.write(out, decimal_point);
    return;
  }
  tally.write(out, decimal_point);
}

bool statistics_report(relation_table& table, const file_choice& out,
                       std::string_view decimal_point) {
  return write_table_report(
      table, out, [&](std::ostream& stream) { write_statistics(table, stream, decimal_point); });
}

}  // namespace lorvan
