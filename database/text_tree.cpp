/*
 * Turns the flat relation records of one text into a binary tree for drawing. current_text_tree
 * collects the records from the table and hands them to rebuild_text_tree, which works in two
 * passes. The first splits both spans of a record into numbered pieces, checks them and indexes
 * the record by its sorted segment numbers; the second links a side of several segments to the
 * record with exactly that set. The index is complete before linking starts, so the records may
 * come in any order. Either pass can stop with a message in `problem`, and `tree` is then empty.
 */
#include "database/text_tree.h"

#include <algorithm>
#include <variant>

#include "common/relation_record.h"

namespace lorvan {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Length of a "<digits>" mark at `at` followed by a space or the end, or 0.
std::size_t mark_length(std::string_view span, std::size_t at) {
  if (at >= span.size() || span[at] != '<') return 0;
  // Takes at most nine digits, so the number fits an int and std::stoi in span_pieces cannot
  // overflow. A tenth digit stops the loop, is not '>' and gives 0. For "<12> a" at 0, k stops at
  // 3 and the result is 4.
  std::size_t k = at + 1;
  while (k < span.size() && is_digit(span[k]) && k - at <= 9) ++k;
  if (k == at + 1 || k >= span.size() || span[k] != '>') return 0;
  // Text such as "<3>rd" is therefore not taken for a mark.
  if (k + 1 < span.size() && span[k + 1] != ' ') return 0;
  return k + 1 - at;
}

std::string range_text(const std::vector<int>& ids) {
  if (ids.empty()) return "none";
  // Shows the extremes alone: segments 1, 2 and 5 read "1-5".
  const auto [low, high] = std::minmax_element(ids.begin(), ids.end());
  if (*low == *high) return std::to_string(*low);
  return std::to_string(*low) + "-" + std::to_string(*high);
}

std::string text_of(const field_value& value) {
  if (const auto* text = std::get_if<std::string>(&value)) return *text;
  if (const auto* number = std::get_if<std::int32_t>(&value)) return std::to_string(*number);
  return {};
}

}  // namespace

std::optional<std::vector<span_piece>> span_pieces(std::string_view span) {
  std::vector<span_piece> pieces;
  std::size_t at = 0;
  // Also refuses an empty span. Later turns of the loop start where the inner search found a mark,
  // so `length` is not 0 there.
  if (mark_length(span, 0) == 0) return std::nullopt;
  while (at < span.size()) {
    const std::size_t length = mark_length(span, at);
    span_piece piece;
    piece.segment_id = std::stoi(std::string(span.substr(at + 1, length - 2)));
    std::size_t text_start = std::min(span.size(), at + length + 1);
    // The next piece starts after a separating space; an empty text leaves two spaces.
    std::size_t next = span.size();
    // In "<1> Hello <2> there" the text starts at 4 and the next mark is at 10, so text_end is 9
    // and the piece is "Hello". Starting one past text_start keeps the first mark's own space from
    // counting as the separator: "<1> <2> b" is one piece with the text "<2> b".
    for (std::size_t k = text_start + 1; k < span.size(); ++k) {
      if (span[k] == '<' && span[k - 1] == ' ' && mark_length(span, k) != 0) {
        next = k;
        break;
      }
    }
    const std::size_t text_end = next == span.size() ? span.size() : next - 1;
    piece.text = std::string(span.substr(text_start, text_end - std::min(text_end, text_start)));
    pieces.push_back(std::move(piece));
    at = next;
  }
  return pieces;
}

text_tree rebuild_text_tree(const std::vector<tree_record>& records,
                            std::optional<std::int32_t> highlighted) {
  text_tree result;
  // Returns a copy of `result` as it stands, so once the tree has been emplaced it must be reset
  // before this is called.
  auto refuse = [&result](std::string why) {
    result.problem = "The records of this text do not form one tree: " + std::move(why);
    return result;
  };
  if (records.empty()) {
    result.problem = "This text has no records.";
    return result;
  }

  struct sides {
    std::vector<int> ids[2];
    std::vector<int> all;  // sorted
  };
  std::vector<sides> parts(records.size());
  std::map<int, std::pair<std::string, std::int32_t>> segment_text;  // text, first record
  // Keyed by the sorted segments of both spans together; the value is an index into `records`, not
  // an Id.
  std::map<std::vector<int>, std::size_t> record_of_span;
  for (std::size_t r = 0; r < records.size(); ++r) {
    const tree_record& record = records[r];
    const std::string* spans[2] = {&record.span1, &record.span2};
    for (int side = 0; side < 2; ++side) {
      std::optional<std::vector<span_piece>> pieces = span_pieces(*spans[side]);
      if (!pieces) {
        return refuse("Span" + std::to_string(side + 1) + " of record " +
                      std::to_string(record.id) + " does not begin with a segment number.");
      }
      for (span_piece& piece : *pieces) {
        parts[r].ids[side].push_back(piece.segment_id);
        // try_emplace leaves its arguments alone when the key exists, so piece.text is still whole
        // for the comparison below.
        auto [it, added] =
            segment_text.try_emplace(piece.segment_id, std::move(piece.text), record.id);
        if (!added && it->second.first != piece.text) {
          return refuse("segment " + std::to_string(piece.segment_id) +
                        " reads differently in records " + std::to_string(it->second.second) +
                        " and " + std::to_string(record.id) + ".");
        }
      }
    }
    std::vector<int>& all = parts[r].all;
    all = parts[r].ids[0];
    all.insert(all.end(), parts[r].ids[1].begin(), parts[r].ids[1].end());
    std::sort(all.begin(), all.end());
    // Equal numbers are neighbours after the sort. With this check the two sides are disjoint, and
    // since neither is empty, a record's set is strictly larger than either side; nesting
    // therefore cannot form a cycle.
    if (std::adjacent_find(all.begin(), all.end()) != all.end()) {
      return refuse("record " + std::to_string(record.id) + " names a segment twice in its spans.");
    }
    auto [it, added] = record_of_span.try_emplace(all, r);
    if (!added) {
      return refuse("records " + std::to_string(records[it->second].id) + " and " +
                    std::to_string(record.id) + " both relate segments " + range_text(all) +
                    " (was the text imported twice?).");
    }
  }

  tree_picture::picture_tree& tree = result.tree.emplace();
  // Record r gets node r and the leaves are appended behind, so a record can be linked before its
  // own turn. With records {1}|{2} and {1,2}|{3}, the records are nodes 0 and 1 and the leaves 2,
  // 3 and 4; node 1 has node 0 on its left and is the root.
  tree.nodes.resize(records.size());
  std::vector<std::optional<std::size_t>> parent(records.size());
  for (std::size_t r = 0; r < records.size(); ++r) {
    tree_picture::picture_node& node = tree.nodes[r];
    node.is_segment = false;
    node.name = records[r].relation;
    node.order = record_format::upper_ascii(records[r].order);
    // An order edited into something else is drawn as two equal members.
    if (node.order != "NS" && node.order != "SN") node.order = "NN";
    result.node_of_record[records[r].id] = static_cast<int>(r);
    for (int side = 0; side < 2; ++side) {
      std::vector<int> ids = parts[r].ids[side];
      int child;
      if (ids.size() == 1) {
        child = static_cast<int>(tree.nodes.size());
        tree_picture::picture_node leaf;
        leaf.segment_id = ids[0];
        leaf.text = segment_text[ids[0]].first;
        tree.nodes.push_back(std::move(leaf));
      } else {
        // The pieces stand in written order, while the keys of record_of_span are sorted.
        std::sort(ids.begin(), ids.end());
        auto found = record_of_span.find(ids);
        if (found == record_of_span.end()) {
          result.tree.reset();
          return refuse("Span" + std::to_string(side + 1) + " of record " +
                        std::to_string(records[r].id) + " (segments " + range_text(ids) +
                        ") is not the whole span of another record.");
        }
        // Happens when two records use the same group as a side, such as {1,2}|{3} and {1,2}|{4}
        // over the record {1}|{2}.
        if (parent[found->second]) {
          result.tree.reset();
          return refuse("record " + std::to_string(records[found->second].id) +
                        " lies inside both record " +
                        std::to_string(records[*parent[found->second]].id) + " and record " +
                        std::to_string(records[r].id) + ".");
        }
        parent[found->second] = r;
        child = static_cast<int>(found->second);
      }
      // tree.nodes may have grown: index again rather than keep `node`.
      (side == 0 ? tree.nodes[r].left : tree.nodes[r].right) = child;
    }
  }
  std::vector<std::int32_t> roots;
  for (std::size_t r = 0; r < records.size(); ++r)
    if (!parent[r]) roots.push_back(records[r].id);
  if (roots.size() != 1) {
    result.tree.reset();
    // Every record below another has exactly one parent, so at least one record is a root.
    return refuse("records " + std::to_string(roots[0]) + " and " + std::to_string(roots[1]) +
                  " are not inside one another.");
  }
  tree.root = result.node_of_record[roots[0]];
  // An Id that is not among the records is no error: the tree is returned without setting a
  // highlight.
  if (highlighted) {
    auto found = result.node_of_record.find(*highlighted);
    if (found != result.node_of_record.end()) tree.highlighted = found->second;
  }
  return result;
}

text_tree current_text_tree(relation_table& table) {
  if (table.is_empty() || !table.current_id()) {
    text_tree result;
    result.problem = "The relation table is empty.";
    return result;
  }
  std::vector<tree_record> records;
  // The window posts an edit before every movement, so the stored records are current.
  table.scan_text(table.text("From"), [&records](const record_values& values) {
    tree_record record;
    if (const auto* id =
            std::get_if<std::int32_t>(&values[static_cast<std::size_t>(field_index("Id"))]))
      record.id = *id;
    record.relation = text_of(values[static_cast<std::size_t>(field_index("Relation"))]);
    record.order = text_of(values[static_cast<std::size_t>(field_index("Order"))]);
    record.span1 = text_of(values[static_cast<std::size_t>(field_index("Span1"))]);
    record.span2 = text_of(values[static_cast<std::size_t>(field_index("Span2"))]);
    records.push_back(std::move(record));
    return true;
  });
  return rebuild_text_tree(records, table.current_id());
}

}  // namespace lorvan
