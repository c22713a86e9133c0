/*
 * Builds one document's part of the DISRPT .rels, .conllu and .tok files and joins the parts of
 * many documents into the three files. make_disrpt_share lays the words of the segments, in text
 * order, over the words of the conllu by position; from that come the word span of each tree
 * segment and the words at which a segment begins, which the row and token writers take. A
 * document that cannot be lined up gets an error finding, and write_disrpt passes over it while
 * the others are still written.
 */
#include "converter/writers/disrpt.h"

#include <algorithm>
#include <filesystem>
#include <string_view>

#include "converter/exchange/exchange_text.h"
#include "converter/writers/disrpt_conllu.h"
#include "converter/writers/disrpt_rels.h"
#include "converter/writers/output_file.h"

namespace tessmark {

namespace {

// Written once per .rels file by write_disrpt, so the rows of a share must come without a header
// and in this column order.
constexpr std::string_view rels_header =
    "doc\tunit1_toks\tunit2_toks\tunit1_txt\tunit2_txt\tu1_raw\tu2_raw\ts1_toks\ts2_toks\t"
    "unit1_sent\tunit2_sent\tdir\trel_type\torig_label\tlabel\n";

// A segment of the file in text order: its number in the tree (0 for one no tree holds) and
// its words as the annotation writes them.
struct segment_words {
  int number = 0;
  std::vector<std::string> words;
};

// Only the space separates words, and a run of spaces yields no empty word: "a  b" gives "a" and
// "b", since at the second space `end` equals `at`. A tab would stay inside its word.
std::vector<std::string> split_words(const std::string& text) {
  std::vector<std::string> words;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find(' ', at);
    if (end == std::string::npos) end = text.size();
    if (end > at) words.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return words;
}

// Every segment of the file, the ones that no tree holds included, in the order the file
// gives them, as the tree numbers its own.
std::vector<segment_words> segments_in_order(const exchange_tree& as_read,
                                             const std::vector<int>& left_out,
                                             const tessmark_state& state) {
  struct entry {
    int table_id;
    int number;
  };
  std::vector<entry> entries;
  for (int k : as_read.segments) {
    const exchange_node& node = as_read.nodes[static_cast<std::size_t>(k)];
    entries.push_back({node.table_id, node.number});
  }
  for (int id : left_out) entries.push_back({id, 0});
  // Segments outside the tree fall into place by their line. The table id settles ties, as
  // std::sort keeps no order among equals.
  std::sort(entries.begin(), entries.end(), [&](const entry& a, const entry& b) {
    const int line_a = state.nodes[a.table_id].line;
    const int line_b = state.nodes[b.table_id].line;
    return line_a != line_b ? line_a < line_b : a.table_id < b.table_id;
  });
  std::vector<segment_words> out;
  for (const entry& e : entries) {
    out.push_back({e.number, split_words(exchange_text(state.nodes[e.table_id].text))});
  }
  return out;
}

std::string quoted(const std::string& word) { return "\"" + word + "\""; }

}  // namespace

// Warnings leave the document in; a single error takes it out.
bool disrpt_share::left_out() const {
  return std::any_of(findings.begin(), findings.end(),
                     [](const finding& f) { return f.kind == finding::level::error; });
}

// Cuts at the first dot, not the last: "dir/a.b.rs3" gives "a". A name without a dot stays whole.
std::string disrpt_document_name(const std::string& path) {
  const std::string file = std::filesystem::path(path).filename().string();
  return file.substr(0, file.find('.'));
}

disrpt_share make_disrpt_share(const std::string& name, const std::string& path,
                               const exchange_tree& as_read, const std::vector<int>& left_out,
                               const tessmark_state& state, const rs3_relation_notes* notes,
                               const disrpt_conllu_input& conllu, const disrpt_settings& settings) {
  disrpt_share share;
  share.name = name;
  // Returns a copy of the share with the findings so far. Its three texts are still empty then,
  // because they are filled only after the last check.
  auto fail = [&](const std::string& text) {
    share.findings.push_back(make_finding(finding::level::error, path, 0,
                                          text + "; the document is left out of the DISRPT files"));
    return share;
  };
  if (conllu.text == nullptr) {
    return fail("no conllu for document " + name + ": " + conllu.path + " is missing");
  }
  const conllu_document document = read_conllu(*conllu.text);
  const std::vector<segment_words> segments = segments_in_order(as_read, left_out, state);

  // Counted before the comparison, because what a differing word means depends on whether the
  // totals agree.
  std::size_t total = 0;
  for (const segment_words& segment : segments) total += segment.words.size();
  const std::string counts = "the segments hold " + std::to_string(total) + " words and " +
                             conllu.path + " " + std::to_string(document.words.size());
  std::vector<bool> begins(document.words.size(), false);
  // Indexed by segment number less one, so the tree's numbers must run from 1 to the count of its
  // segments.
  std::vector<word_span> spans(as_read.segments.size());
  std::size_t next = 0;  // the first word of the segment at hand
  bool differs = false;
  for (std::size_t s = 0; s < segments.size(); ++s) {
    const segment_words& segment = segments[s];
    for (std::size_t k = 0; k < segment.words.size(); ++k) {
      // With a first segment of 3 words, the second word of the next one has next = 3 and k = 1,
      // so w = 4, told as "word 5 (segment 2)".
      const std::size_t w = next + k;
      if (w < document.words.size() && segment.words[k] == document.words[w].form) continue;
      const std::string where =
          "word " + std::to_string(w + 1) + " (segment " + std::to_string(s + 1) +
          "): " + quoted(segment.words[k]) + " where " + conllu.path + " has " +
          (w < document.words.size() ? quoted(document.words[w].form) : "no more words");
      // With unequal totals the first difference is where the texts part, and the document fails.
      // With equal totals the words still pair one to one, so a difference is only a spelling; it
      // is warned of once and the comparison goes on.
      if (total != document.words.size()) return fail(counts + "; they part at " + where);
      if (!differs) {
        share.findings.push_back(make_finding(
            finding::level::warning, path, 0,
            "a word differs from the conllu's at " + where + "; the conllu's words are written"));
        differs = true;
      }
    }
    // An empty segment must not mark a beginning: `next` may already stand past the last word.
    // Segments that no tree holds do mark theirs, though they get no span below.
    if (!segment.words.empty()) begins[next] = true;
    if (segment.number > 0) {
      // The end is exclusive: 4 words after the first 3 give {3, 7}.
      spans[static_cast<std::size_t>(segment.number) - 1] = {next, next + segment.words.size()};
    }
    next += segment.words.size();
  }
  // Too many segment words would have failed in the loop, at the first one past the conllu's end.
  // So the conllu is the longer one here, and words[total] exists.
  if (total != document.words.size()) {
    return fail(counts + "; they part after the last segment, at word " +
                std::to_string(total + 1) +
                " of the conllu: " + quoted(document.words[total].form));
  }
  share.rels = disrpt_rows(name, as_read, notes, spans, document, settings);
  share.conllu = disrpt_conllu_share(document, begins, settings.underscore);
  share.tok = disrpt_tok_share(name, document, begins, settings.underscore);
  return share;
}

void write_disrpt(const std::string& prefix,
                  const std::vector<std::shared_ptr<const disrpt_share>>& shares) {
  // These pointers borrow from `shares`, which keeps the documents alive during the call.
  std::vector<const disrpt_share*> ordered;
  for (const auto& share : shares) {
    if (!share->left_out()) ordered.push_back(share.get());
  }
  // Names compare as bytes; a name given twice keeps the order of its files.
  std::stable_sort(ordered.begin(), ordered.end(),
                   [](const disrpt_share* a, const disrpt_share* b) { return a->name < b->name; });
  output_stream rels(prefix + ".rels");
  output_stream conllu(prefix + ".conllu");
  output_stream tok(prefix + ".tok");
  rels.write(rels_header);
  // One loop feeds all three files, so their documents stand in the same order. Without any share,
  // .rels still gets its header.
  for (const disrpt_share* share : ordered) {
    rels.write(share->rels);
    conllu.write(share->conllu);
    tok.write(share->tok);
  }
  rels.done();
  conllu.done();
  tok.done();
}

}  // namespace tessmark
