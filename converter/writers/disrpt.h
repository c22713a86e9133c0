// The DISRPT shared task's files (PREFIX.rels, PREFIX.conllu, PREFIX.tok) over a run: each
// document's share is made from its annotation as read and its CoNLL-U, and the shares are
// merged in byte order of the documents' names.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "converter/conversion_log.h"
#include "converter/exchange/exchange_tree.h"
#include "converter/finding.h"
#include "converter/model.h"
#include "converter/options.h"
#include "converter/readers/rs3_signals.h"

namespace tessmark {

// What changes the rows beside the annotation.
struct disrpt_settings {
  // Mask the texts, as the shared task does for texts under licence.
  bool underscore = false;
  // Maps the `label` column (orig_label keeps the name); null or unlisted names stay.
  const std::unordered_map<std::string, std::string>* classes = nullptr;
};

// The conllu that a document's words are taken from.
struct disrpt_conllu_input {
  std::string path;                   // for messages
  const std::string* text = nullptr;  // null when the file is missing
};

// One document's part of the three files. A document with an error has no part.
struct disrpt_share {
  std::string name;
  std::string rels;  // its rows, without the header
  std::string conllu;
  std::string tok;
  // Warnings (a word that differs from the conllu's) and at most one error (no conllu, or
  // word counts that part), each naming the annotation file.
  std::vector<finding> findings;

  bool left_out() const;
};

// The share of document `name`, annotated in `path`: its segments (the tree as read, with the
// segments no tree holds) give the units, `notes` the signals and secondary edges (null when
// the source has none), and the conllu the words, sentences and multiword tokens.
disrpt_share make_disrpt_share(const std::string& name, const std::string& path,
                               const exchange_tree& as_read, const std::vector<int>& left_out,
                               const tessmark_state& state, const rs3_relation_notes* notes,
                               const disrpt_conllu_input& conllu, const disrpt_settings& settings);

// A document's name: the file name of `path` up to its first '.'.
std::string disrpt_document_name(const std::string& path);

// Writes PREFIX.rels (under its header line), PREFIX.conllu and PREFIX.tok from the shares
// that are not left out, in byte order of the documents' names, each file whole or not at all.
// The shares go into the files piece by piece, so that the run holds them only once.
void write_disrpt(const std::string& prefix,
                  const std::vector<std::shared_ptr<const disrpt_share>>& shares);

// The per-file step of --disrpt: the current file's share, kept in state.disrpt_shares, from
// options.conllu_directory/<document>.conllu. A warning is logged; an error (no tree, no
// conllu, word counts that part) is a file error and leaves the document out.
void add_disrpt_share(tessmark_state& state, conversion_log& log, const conversion_options& options,
                      const std::string& path, const rs3_relation_notes* notes);

// Before a run: throws run_failure when one of the three files would replace an input of the
// run, a FILE or the conllu of a document, naming both.
void refuse_disrpt_over_inputs(const conversion_options& options);

// The run-wide step: the three files under options.run_directory / options.disrpt_prefix.
void write_disrpt_files(const tessmark_state& state, const conversion_options& options);

}  // namespace tessmark
