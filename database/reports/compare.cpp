/*
 * Compares two annotators' relation tables and turns the outcome into a text report or a CSV of
 * disagreements. The other table's records go in first through add_other, which files them under a
 * key of text, relation and span bounds; add_this then looks up each record of this table under
 * the same key, pairs it with a free copy and tallies how the markers agree. Texts are matched by
 * path, then by file name, when the first record of this table arrives, so the other table must be
 * complete by then. finish() settles display names and the list of disagreements, which both
 * report writers read.
 */
#include "database/reports/compare.h"

#include <algorithm>

#include "common/number_format.h"
#include "database/reports/field_text.h"
#include "database/reports/statistics.h"

namespace lorvan {

namespace {

// Compares against four ASCII characters without a locale, so no byte of a multi-byte UTF-8
// character counts as blank. is_marked and comparable_marker share this test, so a marked span has
// a comparable form that is not empty.
bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Marked as the statistics report counts it: more than blanks.
bool is_marked(std::string_view marker) {
  return std::any_of(marker.begin(), marker.end(), [](char c) { return !is_blank(c); });
}

// The file name of a From; the paths may come from either system.
std::string_view file_name(std::string_view from) {
  // Both "C:\n\x.lorvan" and "/n/x.lorvan" give "x.lorvan". A From without a separator is its own
  // name, and one ending in a separator gives an empty name.
  std::size_t slash = from.find_last_of("/\\");
  return slash == std::string_view::npos ? from : from.substr(slash + 1);
}

// How many texts of a table bear this file name.
std::uint32_t named(const std::unordered_map<std::string, std::uint32_t>& names,
                    const std::string& name) {
  // Uses find rather than operator[], so asking for a name that no text bears gives 0 without
  // adding an entry.
  auto it = names.find(name);
  return it == names.end() ? 0 : it->second;
}

// A field holding anything but a 32-bit integer gives no value, which key_of keeps apart from a
// real 0.
std::optional<std::int32_t> integer_of(const field_value& value) {
  if (const auto* n = std::get_if<std::int32_t>(&value)) return *n;
  return std::nullopt;
}

// A missing bound shows as "?", so a span from 12 with no end prints as "12-?".
std::string span_text(const std::optional<std::int32_t>& low,
                      const std::optional<std::int32_t>& high) {
  auto number = [](const std::optional<std::int32_t>& n) {
    return n ? std::to_string(*n) : std::string("?");
  };
  return number(low) + "-" + number(high);
}

// `"but" (Beginning)` or `none`.
std::string marker_text(const annotator_comparison::record_ref& r, int side) {
  if (!is_marked(r.marker[side])) return "none";
  return "\"" + r.marker[side] + "\" (" + r.position[side] + ")";
}

// Appends to the report with CR LF on every system; called without a text it gives an empty line.
void line(std::string& out, std::string_view text = {}) {
  out += text;
  out += "\r\n";
}

// Writes the presence figures, then the marker text and position figures. With 6 spans marked by
// both, 1 by each alone and 2 by neither, observed agreement is (6 + 2) of 10. With no spans the
// presence part shrinks to one line, which also keeps 0 from being a divisor.
void write_counts(std::string& out, const agreement_counts& c, std::string_view point,
                  std::string_view indent) {
  const std::int64_t n = c.spans();
  if (n == 0) {
    line(out, std::string(indent) + "marker presence: nothing to compare");
  } else {
    auto kappa = c.kappa();
    line(out, std::string(indent) + "marker presence: observed agreement " +
                  FormatPercent(c.both_marked + c.neither, n, point) + "% (" +
                  std::to_string(c.both_marked + c.neither) + " of " + std::to_string(n) +
                  "), kappa " +
                  (kappa ? with_decimal_point(record_format::format_general15(*kappa), point)
                         : std::string("undefined")));
    line(out, std::string(indent) + "marked by both: " + std::to_string(c.both_marked) +
                  ", by this table only: " + std::to_string(c.only_this) + ", by the other only: " +
                  std::to_string(c.only_other) + ", by neither: " + std::to_string(c.neither));
  }
  // Text and position are tallied only for spans both annotators marked, so both_marked is the
  // base here, not n. When it is 0 there is no percentage to give, and a sentence takes its place.
  auto share = [&](const char* what, std::int64_t same) {
    if (c.both_marked == 0) {
      line(out, std::string(indent) + what + " where both marked: no span marked by both");
    } else {
      line(out, std::string(indent) + what +
                    " where both marked: " + FormatPercent(same, c.both_marked, point) + "% (" +
                    std::to_string(same) + " of " + std::to_string(c.both_marked) + ")");
    }
  };
  share("marker text", c.same_text);
  share("position", c.same_position);
}

// Writes three blocks of counts: one per span, then both spans together. Each counts block sits
// one tab deeper than its heading.
void write_figures(std::string& out, const agreement_figures& f, std::string_view point,
                   std::string_view indent) {
  const std::string inner = std::string(indent) + "\t";
  line(out, std::string(indent) + "records compared: " + std::to_string(f.records));
  for (int side = 0; side < 2; ++side) {
    line(out, std::string(indent) + (side == 0 ? "span 1:" : "span 2:"));
    write_counts(out, f.span[side], point, inner);
  }
  line(out,
       std::string(indent) + "both spans (" + std::to_string(f.overall().spans()) + " spans):");
  write_counts(out, f.overall(), point, inner);
}

// A field is quoted only when it holds a comma, a quote, CR or LF, and quotes inside it are
// doubled: but, "then" becomes "but, ""then""" with its outer quotes.
std::string csv_field(std::string_view text) {
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
  std::string out = "\"";
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
  return out;
}

// Whether two paired records agree on a span's marker (or its position), as characters.
bool same_marker(const annotator_comparison::record_ref& a,
                 const annotator_comparison::record_ref& b, int side, bool position) {
  auto comparable = [&](const annotator_comparison::record_ref& r) {
    return comparable_marker(position ? r.position[side] : r.marker[side],
                             r.latin1 ? text_encoding::latin1 : text_encoding::utf8);
  };
  return comparable(a) == comparable(b);
}

// Presence comes first because finish() sets the text and position flags only where both sides are
// marked. The last line relies on at least one flag being set, which holds for the entries
// finish() keeps.
std::string what_differs(const annotator_comparison::disagreement& d) {
  if (d.presence) return "marker presence";
  if (d.text && d.position) return "marker text and position";
  return d.text ? "marker text" : "position";
}

}  // namespace

// Takes the four cells of the two-by-two table, this annotator's answer first. The products are
// exact as long as n squared fits in 64 bits, that is up to about 3 billion spans.
std::optional<double> cohen_kappa(std::int64_t yes_yes, std::int64_t yes_no, std::int64_t no_yes,
                                  std::int64_t no_no) {
  const std::int64_t n = yes_yes + yes_no + no_yes + no_no;
  // kappa = (po - pe) / (1 - pe) with po and pe over n squared, so that one division gives
  // the figure and exact ratios such as 0.6 come out exact.
  const std::int64_t chance =
      (yes_yes + yes_no) * (yes_yes + no_yes) + (no_yes + no_no) * (yes_no + no_no);
  // For cells 4, 1, 1, 4: n is 10, chance is 5*5 + 5*5 = 50, the denominator 100 - 50 = 50 and the
  // numerator 10*8 - 50 = 30, so kappa is 0.6.
  const std::int64_t denominator = n * n - chance;
  // The denominator is also 0 when both annotators gave one and the same answer throughout: cells
  // 5, 0, 0, 0 give 25 - 25. Chance agreement is then complete and kappa has no value.
  if (n == 0 || denominator == 0) return std::nullopt;
  const std::int64_t numerator = n * (yes_yes + no_no) - chance;
  return static_cast<double>(numerator) / static_cast<double>(denominator);
}

// Gives the form in which markers and positions are compared: UTF-8, small letters, outer blanks
// dropped and inner runs of blanks made one space. "  But\tThen " becomes "but then". Case is
// folded for ASCII and for U+00C0 to U+00DE; capitals beyond these stay distinct from their small
// letters.
std::string comparable_marker(std::string_view marker, text_encoding encoding) {
  const std::string decoded =
      encoding == text_encoding::latin1 ? latin1_to_utf8(marker) : std::string(marker);
  std::string out;
  out.reserve(decoded.size());
  bool pending_space = false;
  // In UTF-8 the capitals U+00C0 to U+00DE are 0xC3 followed by 0x80 to 0x9E, and their
  // small letters 0xC3 followed by the same byte plus 0x20.
  bool after_c3 = false;
  for (char c : decoded) {
    if (is_blank(c)) {
      // A blank is only remembered here and written before the next other character. Leading
      // blanks are dropped because out is still empty, trailing ones because no character follows.
      pending_space = !out.empty();
      after_c3 = false;
      continue;
    }
    if (pending_space) out += ' ';
    pending_space = false;
    auto byte = static_cast<unsigned char>(c);
    // 0x97 is left out because 0xC3 0x97 is the multiplication sign, which has no small letter.
    // "É" is 0xC3 0x89 and becomes 0xC3 0xA9, "é". Without the after_c3 test, bytes of other
    // characters in the same range would be changed.
    if ((byte >= 'A' && byte <= 'Z') || (after_c3 && byte >= 0x80 && byte <= 0x9E && byte != 0x97))
      byte = static_cast<unsigned char>(byte + 0x20);
    after_c3 = byte == 0xC3;
    out += static_cast<char>(byte);
  }
  return out;
}

// add_this builds its totals through this operator alone, so a counter missing here would stay at
// 0 in the totals and in the figures per relation.
agreement_counts& agreement_counts::operator+=(const agreement_counts& more) {
  both_marked += more.both_marked;
  only_this += more.only_this;
  only_other += more.only_other;
  neither += more.neither;
  same_text += more.same_text;
  same_position += more.same_position;
  return *this;
}

annotator_comparison::annotator_comparison(const std::vector<std::string>& this_texts,
                                           table_encodings this_encodings,
                                           table_encodings other_encodings)
    : this_texts_given_(this_texts),
      encodings_{std::move(this_encodings), std::move(other_encodings)} {
  auto either = [this](text_encoding e) {
    return encodings_[0].holds(e) || encodings_[1].holds(e);
  };
  // The two encodings may sit in one table or be spread over both: a UTF-8 table against a Latin-1
  // one is mixed, two Latin-1 tables are not. read() then converts Latin-1 fields; otherwise
  // records keep their bytes and a Latin-1 mark for comparable_marker.
  mixed_ = either(text_encoding::latin1) && either(text_encoding::utf8);
}

// Gives equal names the same number, counted from 0, which is also the name's place in `names`.
// Keys can then hold a number instead of a string; names must not be removed or reordered, or
// stored numbers would point at the wrong one.
std::uint32_t annotator_comparison::intern(std::vector<std::string>& names,
                                           std::unordered_map<std::string, std::uint32_t>& index,
                                           std::string_view name) {
  auto [it, added] = index.try_emplace(std::string(name), static_cast<std::uint32_t>(names.size()));
  if (added) names.emplace_back(name);
  return it->second;
}

// Adds a text known from one table so far. entries_ and the two record counters grow together, so
// the number returned indexes all three; the counters start at 0 and are raised by add_this and
// add_other.
std::uint32_t annotator_comparison::new_text(std::string from, bool this_table) {
  text_entry entry;
  if (this_table) {
    entry.this_from = std::move(from);
    entry.in_this = true;
  } else {
    entry.other_from = std::move(from);
    entry.in_other = true;
  }
  entries_.push_back(std::move(entry));
  this_text_records_.push_back(0);
  other_text_records_.push_back(0);
  return static_cast<std::uint32_t>(entries_.size() - 1);
}

// Decides which texts of the two tables are the same. It runs once, from the first read() of a
// record of this table or else from finish(), and sees only the other table's texts added by then.
void annotator_comparison::pair_texts() {
  texts_paired_ = true;
  std::unordered_map<std::string, std::uint32_t> other_by_name;
  for (const auto& [from, text] : other_text_index_) {
    const std::string name(file_name(from));
    ++other_names_[name];
    // When several texts share a name the last one seen stays here. That does no harm, since the
    // entry is used only where the name's count is 1.
    other_by_name[name] = text;
  }
  for (const std::string& from : this_texts_given_) ++this_names_[std::string(file_name(from))];
  auto join = [&](std::uint32_t text, const std::string& from) {
    entries_[text].this_from = from;
    entries_[text].in_this = true;
    this_text_index_.emplace(from, text);
  };
  // The same path first, so that a name shared by several folders pairs folder by folder.
  std::vector<const std::string*> left;
  for (const std::string& from : this_texts_given_) {
    if (this_text_index_.count(from)) continue;
    if (auto it = other_text_index_.find(from); it != other_text_index_.end())
      join(it->second, from);
    else
      left.push_back(&from);
  }
  for (const std::string* from : left) {
    if (this_text_index_.count(*from)) continue;
    const std::string name(file_name(*from));
    // A file name pairs two texts only if it is unique on both sides. If this table has "a/x" and
    // "b/x" and the other has "a/x", the "a/x" texts pair by path and "b/x" stays alone, since
    // this table has two texts named "x".
    if (named(this_names_, name) == 1 && named(other_names_, name) == 1) {
      const std::uint32_t text = other_by_name[name];
      if (!entries_[text].in_this) {
        join(text, *from);
        continue;
      }
    }
    this_text_index_.emplace(*from, new_text(*from, true));
  }
}

// Explains a lone text whose name does occur on the other side, for instance "2 texts in this
// table and 1 in the other are named x". The result is empty when either table lacks the name, as
// there is nothing to explain then.
std::string annotator_comparison::reason_unpaired(std::string_view name) const {
  const std::string key(name);
  const std::uint32_t mine = named(this_names_, key), theirs = named(other_names_, key);
  if (mine == 0 || theirs == 0) return {};
  return "not paired by name: " + std::to_string(mine) + (mine == 1 ? " text" : " texts") +
         " in this table and " + std::to_string(theirs) + " in the other are named " + key;
}

// Turns a table row into a record_ref: resolves its text, numbers its relation and copies its
// bounds, markers and positions. For this table the first call pairs the texts. A missing Id reads
// as 0.
annotator_comparison::record_ref annotator_comparison::read(const record_values& record,
                                                            bool this_table) {
  std::string scratch;
  record_ref r;
  r.id = integer_of(record[column("Id")]).value_or(0);
  // Copied into a string of its own because scratch is used again for the fields below, while
  // `from` is still needed for the lookups and the encoding.
  const std::string from(field_view(record[column("From")], scratch));
  if (this_table) {
    if (!texts_paired_) pair_texts();
    auto it = this_text_index_.find(from);
    if (it == this_text_index_.end()) {
      // Not among the texts given (a blank From): the very same From or nothing.
      std::uint32_t text;
      auto other = other_text_index_.find(from);
      if (other != other_text_index_.end() && !entries_[other->second].in_this) {
        // A text of the other table that already has a partner is not taken again, so two texts of
        // this table never share one entry.
        text = other->second;
        entries_[text].this_from = from;
        entries_[text].in_this = true;
      } else {
        text = new_text(from, true);
      }
      it = this_text_index_.emplace(from, text).first;
    }
    r.text = it->second;
  } else {
    auto it = other_text_index_.find(from);
    if (it == other_text_index_.end())
      it = other_text_index_.emplace(from, new_text(from, false)).first;
    r.text = it->second;
  }
  r.latin1 = encodings_[this_table ? 0 : 1].latin1(from);
  // Where the tables mix encodings, everything is taken in UTF-8: relations then pair as
  // characters too, and the report is in one encoding.
  auto text_of = [&](std::size_t field) {
    std::string_view bytes = field_view(record[field], scratch);
    return mixed_ && r.latin1 ? latin1_to_utf8(bytes) : std::string(bytes);
  };
  r.relation = intern(relations_, relation_index_, text_of(column("Relation")));
  r.l1 = integer_of(record[column("L1")]);
  r.h1 = integer_of(record[column("H1")]);
  r.l2 = integer_of(record[column("L2")]);
  r.h2 = integer_of(record[column("H2")]);
  r.marker[0] = text_of(column("Marker1"));
  r.position[0] = text_of(column("Position1"));
  r.marker[1] = text_of(column("Marker2"));
  r.position[1] = text_of(column("Position2"));
  // The fields are UTF-8 by now. Were the mark left set, same_marker would convert them from
  // Latin-1 a second time and garble the accented letters. text_of reads the mark, so it is
  // cleared only after the last field.
  if (mixed_) r.latin1 = false;
  return r;
}

// Two records can pair only when this key is equal: same text, same relation and the same four
// bounds. Markers and positions stay out of it, since they are what gets compared.
annotator_comparison::pair_key annotator_comparison::key_of(const record_ref& r) const {
  pair_key k{r.text,           r.relation, r.l1.value_or(0), r.h1.value_or(0), r.l2.value_or(0),
             r.h2.value_or(0), 0};
  // Missing bounds were put in the key as 0, so one bit each tells them from a real 0: 1 for L1, 2
  // for H1, 4 for L2, 8 for H2. A record without L1 and H2 gets 1 + 8 = 9.
  k.nulls = static_cast<std::uint8_t>((!r.l1) | (!r.h1) << 1 | (!r.l2) << 2 | (!r.h2) << 3);
  return k;
}

// Mixes in each field of the key in a fixed order, so equal keys give equal hashes. The bounds go
// through an unsigned 32-bit type, so a negative one is not widened with its sign.
std::size_t annotator_comparison::key_hash::operator()(const pair_key& k) const {
  std::uint64_t h = 0x9E3779B97F4A7C15ull;
  for (std::uint64_t v :
       {std::uint64_t{k.text}, std::uint64_t{k.relation}, std::uint64_t(std::uint32_t(k.l1)),
        std::uint64_t(std::uint32_t(k.h1)), std::uint64_t(std::uint32_t(k.l2)),
        std::uint64_t(std::uint32_t(k.h2)), std::uint64_t{k.nulls}}) {
    h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
  }
  return static_cast<std::size_t>(h);
}

// Stores a record of the other table and makes it findable by key. other_, next_ and other_paired_
// share one index and must grow together.
void annotator_comparison::add_other(const record_values& record) {
  record_ref r = read(record, false);
  ++other_text_records_[r.text];
  const auto index = static_cast<std::uint32_t>(other_.size());
  auto [it, added] = first_with_key_.try_emplace(key_of(r), index);
  if (!added) {
    // The same relation over the same spans twice in one text: the copies pair in order.
    std::uint32_t last = it->second;
    while (next_[last] != last) last = next_[last];
    // Copies at 3, 7 and 9 are linked 3 to 7 to 9, with 9 pointing at itself, while
    // first_with_key_ keeps 3. Appending at the end is what makes add_this meet them in table
    // order.
    next_[last] = index;
  }
  other_.push_back(std::move(r));
  next_.push_back(index);  // points at itself: the end of its chain
  other_paired_.push_back(false);
}

// Pairs one record of this table with the first free copy in the other and adds the outcome to the
// totals and to its relation. Without a free copy the record goes to this_unpaired_ and leaves the
// agreement figures alone, so a third copy here against two there stays unpaired.
void annotator_comparison::add_this(const record_values& record) {
  record_ref r = read(record, true);
  ++this_text_records_[r.text];
  ++this_records_;
  auto it = first_with_key_.find(key_of(r));
  std::optional<std::uint32_t> partner;
  if (it != first_with_key_.end()) {
    for (std::uint32_t i = it->second;; i = next_[i]) {
      if (!other_paired_[i]) {
        partner = i;
        break;
      }
      // The end of the chain is the entry that points at itself; without this test the loop would
      // stay on it for ever once all copies are taken.
      if (next_[i] == i) break;
    }
  }
  if (!partner) {
    this_unpaired_.push_back(std::move(r));
    return;
  }
  other_paired_[*partner] = true;
  const record_ref& o = other_[*partner];

  auto [slot, added] = relation_tally_index_.try_emplace(
      r.relation, static_cast<std::uint32_t>(relation_tallies_.size()));
  if (added) relation_tallies_.push_back({r.relation, {}});
  // Taken after the push_back above, which may move the tallies and would leave an earlier
  // reference dangling.
  agreement_figures& by_relation = relation_tallies_[slot->second].figures;
  ++totals_.records;
  ++by_relation.records;
  bool disagrees = false;
  for (int side = 0; side < 2; ++side) {
    agreement_counts c;
    const bool mine = is_marked(r.marker[side]), theirs = is_marked(o.marker[side]);
    if (mine && theirs) {
      c.both_marked = 1;
      c.same_text = same_marker(r, o, side, false);
      c.same_position = same_marker(r, o, side, true);
      disagrees = disagrees || !c.same_text || !c.same_position;
    } else if (mine || theirs) {
      (mine ? c.only_this : c.only_other) = 1;
      disagrees = true;
    } else {
      // Two unmarked spans count as agreement, and their positions are not looked at even if they
      // differ. Each span of a pair thus raises exactly one of the four presence counts.
      c.neither = 1;
    }
    totals_.span[side] += c;
    by_relation.span[side] += c;
  }
  // r is moved from here, so this has to stay behind its last use. The partner is kept as an index
  // into other_.
  if (disagrees) this_disagreeing_.emplace_back(std::move(r), *partner);
}

// Run after the last record and before any report. It rebuilds its two lists from scratch, and
// pairs the texts itself if this table gave no record.
void annotator_comparison::finish() {
  if (!texts_paired_) pair_texts();
  texts_.clear();
  for (const text_entry& entry : entries_) {
    const std::string& from = entry.in_this ? entry.this_from : entry.other_from;
    const std::string name(file_name(from));
    // The short name is shown when at most one text on each side bears it; otherwise the whole
    // From is, so that "a/x" and "b/x" can be told apart. texts_ keeps the order of entries_,
    // since records refer to both by the same number.
    texts_.push_back(named(this_names_, name) <= 1 && named(other_names_, name) <= 1 ? name : from);
  }
  disagreements_.clear();
  for (const auto& [mine, partner] : this_disagreeing_) {
    const record_ref& theirs = other_[partner];
    for (int side = 0; side < 2; ++side) {
      const bool a = is_marked(mine.marker[side]), b = is_marked(theirs.marker[side]);
      // The entry points into this_disagreeing_ and other_, so adding records afterwards can leave
      // it dangling. One pair gives up to two entries, one for each span that differs.
      disagreement d{&mine, &theirs, side, a != b, false, false};
      if (a && b) {
        d.text = !same_marker(mine, theirs, side, false);
        d.position = !same_marker(mine, theirs, side, true);
      }
      if (d.presence || d.text || d.position) disagreements_.push_back(d);
    }
  }
}

// Keeps the relations with at least `at_least` paired records, in the order in which each first
// had a pair.
std::vector<annotator_comparison::relation_figures> annotator_comparison::relations(
    std::int64_t at_least) const {
  std::vector<relation_figures> out;
  for (const auto& t : relation_tallies_)
    if (t.figures.records >= at_least) out.push_back({relations_[t.relation], t.figures});
  return out;
}

std::vector<annotator_comparison::lone_text> annotator_comparison::texts_only_in(
    bool this_table) const {
  const auto& mine = this_table ? this_text_records_ : other_text_records_;
  const auto& theirs = this_table ? other_text_records_ : this_text_records_;
  std::vector<lone_text> out;
  for (std::size_t t = 0; t < entries_.size(); ++t) {
    // Judged by records rather than by the in_this and in_other marks: the text must have some on
    // the chosen side and none on the other.
    if (mine[t] == 0 || theirs[t] > 0) continue;
    const std::string& from = this_table ? entries_[t].this_from : entries_[t].other_from;
    out.push_back({texts_[t], mine[t], reason_unpaired(file_name(from))});
  }
  return out;
}

// Leaves out records of texts that the other side lacks altogether, as texts_only_in counts those.
// The pointers lead into the comparison itself and hold only while it lives and takes no more
// records.
std::vector<const annotator_comparison::record_ref*> annotator_comparison::unpaired_records(
    bool this_table) const {
  const auto& theirs = this_table ? other_text_records_ : this_text_records_;
  auto in_paired_text = [&](const record_ref& r) {
    return r.text < theirs.size() && theirs[r.text] > 0;
  };
  std::vector<const record_ref*> out;
  if (this_table) {
    for (const auto& r : this_unpaired_)
      if (in_paired_text(r)) out.push_back(&r);
  } else {
    for (std::size_t i = 0; i < other_.size(); ++i)
      if (!other_paired_[i] && in_paired_text(other_[i])) out.push_back(&other_[i]);
  }
  return out;
}

// This table's records need a counter because pairs in full agreement are not kept; the other
// table's records all stay in other_.
std::int64_t annotator_comparison::records_in(bool this_table) const {
  return this_table ? this_records_ : static_cast<std::int64_t>(other_.size());
}

// The order of the two scans matters: add_this finds partners only among records already added,
// and its first call pairs the texts from the other table's full list.
annotator_comparison compare_tables(relation_table& this_table, relation_table& other_table) {
  annotator_comparison comparison(this_table.distinct_values("From"), encodings_of(this_table),
                                  encodings_of(other_table));
  other_table.scan([&](const record_values& r) {
    comparison.add_other(r);
    return true;
  });
  this_table.scan([&](const record_values& r) {
    comparison.add_this(r);
    return true;
  });
  comparison.finish();
  return comparison;
}

// Needs a finished comparison, since the names and disagreements it prints are made by finish().
// `point` is the decimal point for percentages and kappa.
std::string agreement_report(const annotator_comparison& c, std::string_view this_name,
                             std::string_view other_name, std::string_view point) {
  std::string out;
  line(out, "*** Agreement between two annotators ***");
  line(out);
  line(out, "This table: " + std::string(this_name));
  line(out, "Other table: " + std::string(other_name));
  line(out);
  const auto only_this = c.texts_only_in(true), only_other = c.texts_only_in(false);
  const auto unpaired_this = c.unpaired_records(true), unpaired_other = c.unpaired_records(false);
  // What is in neither list has records on both sides: 10 texts with 2 only here and 1 only there
  // leave 7 paired.
  const std::size_t texts_paired = c.texts().size() - only_this.size() - only_other.size();
  std::int64_t in_lone_texts[2] = {0, 0};
  for (const auto& text : only_this) in_lone_texts[0] += text.records;
  for (const auto& text : only_other) in_lone_texts[1] += text.records;
  line(out, "texts paired: " + std::to_string(texts_paired));
  line(out, "texts only in this table: " + std::to_string(only_this.size()) + " (" +
                std::to_string(in_lone_texts[0]) + " records)");
  line(out, "texts only in the other table: " + std::to_string(only_other.size()) + " (" +
                std::to_string(in_lone_texts[1]) + " records)");
  line(out, "records paired: " + std::to_string(c.totals().records));
  line(out, "records of paired texts without a partner in this table: " +
                std::to_string(unpaired_this.size()));
  line(out, "records of paired texts without a partner in the other table: " +
                std::to_string(unpaired_other.size()));

  line(out);
  line(out);
  line(out, "*** Agreement over all paired records ***");
  line(out);
  write_figures(out, c.totals(), point, "");

  line(out);
  line(out);
  line(out, "*** Agreement per relation (relations with at least 10 paired records) ***");
  line(out);
  for (const auto& r : c.relations(10)) {
    line(out, r.relation + ":");
    write_figures(out, r.figures, point, "\t");
    line(out, "----------");
  }

  line(out);
  line(out);
  line(out, "*** Texts without a partner ***");
  line(out);
  for (bool mine : {true, false}) {
    for (const auto& text : mine ? only_this : only_other) {
      line(out, std::string(mine ? "this table only: " : "other table only: ") + text.name + " (" +
                    std::to_string(text.records) + " records)" +
                    (text.reason.empty() ? std::string() : ", " + text.reason));
    }
  }

  line(out);
  line(out);
  line(out, "*** Records without a partner ***");
  line(out);
  for (bool mine : {true, false}) {
    for (const auto* r : mine ? unpaired_this : unpaired_other) {
      line(out, std::string(mine ? "this table only: " : "other table only: ") +
                    c.texts()[r->text] + ": record " + std::to_string(r->id) + ", " +
                    c.relation_name(r->relation) + " " + span_text(r->l1, r->h1) + " / " +
                    span_text(r->l2, r->h2));
    }
  }

  line(out);
  line(out);
  line(out, "*** Disagreements (this table / other table) ***");
  line(out);
  for (const auto& d : c.disagreements()) {
    const auto& r = *d.this_record;
    line(out, c.texts()[r.text] + ": records " + std::to_string(r.id) + " / " +
                  std::to_string(d.other_record->id) + ", " + c.relation_name(r.relation) + " " +
                  span_text(r.l1, r.h1) + " / " + span_text(r.l2, r.h2) + ", span " +
                  std::to_string(d.side + 1) + ": " + marker_text(r, d.side) + " / " +
                  marker_text(*d.other_record, d.side) + " (" + what_differs(d) + ")");
  }
  return out;
}

// Gives one row per differing span, so a pair that differs in both spans takes two rows with Span
// 1 and 2. The fields below must keep the order of this header.
std::string disagreements_csv(const annotator_comparison& c) {
  std::string out =
      "Text,Id,Other Id,Relation,L1,H1,L2,H2,Span,Marker,Position,Other marker,Other "
      "position,Difference\r\n";
  auto number = [](const std::optional<std::int32_t>& n) {
    // A missing bound is an empty field here, not the "?" of the text report.
    return n ? std::to_string(*n) : std::string();
  };
  for (const auto& d : c.disagreements()) {
    const auto& r = *d.this_record;
    const auto& o = *d.other_record;
    const std::string fields[] = {c.texts()[r.text],
                                  std::to_string(r.id),
                                  std::to_string(o.id),
                                  c.relation_name(r.relation),
                                  number(r.l1),
                                  number(r.h1),
                                  number(r.l2),
                                  number(r.h2),
                                  std::to_string(d.side + 1),
                                  r.marker[d.side],
                                  r.position[d.side],
                                  o.marker[d.side],
                                  o.position[d.side],
                                  what_differs(d)};
    bool first = true;
    for (const auto& f : fields) {
      if (!first) out += ',';
      first = false;
      out += csv_field(f);
    }
    out += "\r\n";
  }
  return out;
}

// Asks for the other table, checks it, asks for the output file and writes the chosen form. The
// result is false when either choice is given up, and nothing is written then; unsuitable choices
// throw report_error.
bool comparison_report(relation_table& table, const file_choice& other, const file_choice& out,
                       comparison_form form, std::string_view decimal_point) {
  namespace fs = std::filesystem;
  require_records(table, out);
  const std::optional<fs::path> other_path = other.choose();
  if (!other_path) return false;
  std::error_code ec;
  // With an error code, a path that does not exist gives false instead of throwing, so it reaches
  // the plainer message below.
  if (fs::equivalent(table.path(), *other_path, ec)) {
    throw report_error(other_path->string() +
                       " is the table itself; compare needs the other annotator's table");
  }
  // Checked first, since opening a missing table would create it.
  if (!fs::exists(*other_path, ec)) throw report_error("there is no table " + other_path->string());
  // A FIFO or a device would hold the read up for ever.
  if (!fs::is_regular_file(*other_path, ec))
    throw report_error("not a relation table (not a regular file): " + other_path->string());
  relation_table other_table(*other_path, relation_table::read_only);
  const std::optional<fs::path> out_path = out.choose();
  if (!out_path) return false;
  // The other annotator's table is only read: OUT replaces neither table.
  write_report_file(*out_path, {table.path(), *other_path}, [&](std::ostream& stream) {
    const annotator_comparison comparison = compare_tables(table, other_table);
    const std::string text =
        form == comparison_form::csv
            ? disagreements_csv(comparison)
            : agreement_report(comparison, fs::absolute(table.path()).string(),
                               fs::absolute(*other_path).string(), decimal_point);
    stream.write(text.data(), static_cast<std::streamsize>(text.size()));
  });
  return true;
}

}  // namespace lorvan
