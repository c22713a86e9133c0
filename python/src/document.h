// An annotation read for Python: what the file holds as plain values (its segments, its tree as
// read and the binary tree of the conversion, its findings) and the file's bytes, so that every
// output can be made again from the document after the file itself is gone.
#pragma once

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "converter/finding.h"

namespace tessmark::python {

// A reader's finding with its place.
struct finding_row {
  std::string file;
  int line = 0;
  std::string level;  // "warning" or "error"
  std::string text;
};

// One node of a tree, in pre-order: a parent comes before its children.
struct tree_row {
  std::string kind;        // "segment", "span" (a nucleus with satellites) or "multinuc"
  std::string nuclearity;  // "nucleus", "satellite", or "root"
  std::string relation;    // to the parent ("span" for the nucleus of a span); "" for the root
  int first = 0;           // the extent, in segment numbers from 1
  int last = 0;
  int segment = 0;            // a segment's number, 0 for a group
  std::vector<int> children;  // indices into the tree's rows, in text order
};

// Empty when the annotation is not one tree.
using tree_rows = std::vector<tree_row>;

struct segment_row {
  int id = 0;  // as the file numbers it (its node id)
  std::string text;
};

// A file that cannot be read: the message and every finding up to it.
class read_failure : public std::runtime_error {
 public:
  read_failure(const std::string& message, std::vector<finding_row> findings)
      : std::runtime_error(message), findings_(std::move(findings)) {}
  const std::vector<finding_row>& findings() const { return findings_; }

 private:
  std::vector<finding_row> findings_;
};

// An output that a run could not make; the message is the run's.
class write_failure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct document {
  std::string path;  // absolute
  std::string source;
  std::string multinuc_list;  // as given; empty for none
  std::string bytes;          // the file as read
  std::string multinuc_bytes;
  std::vector<finding_row> findings;
  std::vector<segment_row> segments;  // in text order
  tree_rows tree;                     // as read, as the n-ary .dis writer shapes it
  tree_rows binary;                   // the repaired binary tree
};

// The source of the sources table whose file filter matches the path's name (".rs4" counting
// as ".rs3"), else the first (SGML).
std::string source_for_path(const std::string& path);

// Reads `path` with the reader of `source`; throws read_failure when the reader gives up,
// std::invalid_argument for an unknown source.
document read_document(const std::string& path, const std::string& source,
                       const std::string& multinuc_list);

// The finding as Python sees it; a finding without a file is about `path`.
finding_row row_of(const finding& found, const std::string& path);

}  // namespace tessmark::python
