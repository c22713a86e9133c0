// A document's CoNLL-U as the DISRPT files need it: its lines, its words numbered over the
// whole document, its sentences and multiword tokens; and its share of the .conllu and .tok
// files once the segments say where each unit begins.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tessmark {

// One word of the document (multiword-token ranges and empty nodes are no words).
struct conllu_word {
  std::string form;
  std::size_t line = 0;      // index into conllu_document::lines
  std::size_t sentence = 0;  // index into conllu_document::sentences
  // Within a multiword token but not its last word: no space follows it in the raw text.
  bool joined_to_next = false;
};

// The words of one sentence, [first, last] over the document.
struct conllu_sentence {
  std::size_t first = 0;
  std::size_t last = 0;
};

struct conllu_document {
  std::vector<std::string> lines;  // as read, without line ends; trailing blank lines dropped
  std::vector<conllu_word> words;
  std::vector<conllu_sentence> sentences;
};

// Reads the text of a CoNLL-U file (LF or CR LF line ends).
conllu_document read_conllu(std::string_view text);

// The .conllu share: every line, "Seg=B-Seg" added to the MISC column of each word that
// `begins` marks (attributes sorted, a lone "_" replaced), and a blank line at the end. With
// `underscore` the word forms are masked, as are the texts of "# text =" lines and the
// lemmas that give the form away.
std::string disrpt_conllu_share(const conllu_document& document, const std::vector<bool>& begins,
                                bool underscore);

// The .tok share: "# newdoc id = NAME", one line per word numbered from 1 with "BeginSeg=Yes"
// or "_" in the last column, and a blank line.
std::string disrpt_tok_share(const std::string& name, const conllu_document& document,
                             const std::vector<bool>& begins, bool underscore);

// `text` with every character (a UTF-8 sequence counts as one) but spaces made "_", and each
// "<*>" kept.
std::string underscored(std::string_view text);

}  // namespace tessmark
