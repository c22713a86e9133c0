#include "python/src/document.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <unordered_map>

#include "converter/conversion_log.h"
#include "converter/exchange/exchange_tree.h"
#include "converter/formats.h"
#include "converter/model.h"
#include "converter/normalise/normalise.h"

namespace tessmark::python {

namespace fs = std::filesystem;

namespace {

bool ends_with(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The whole file, or a read_failure naming it.
std::string file_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw read_failure(path + ": cannot be read", {});
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<finding_row> rows_of(const std::vector<finding>& found, const std::string& path) {
  std::vector<finding_row> rows;
  rows.reserve(found.size());
  for (const finding& f : found) rows.push_back(row_of(f, path));
  return rows;
}

// The n-ary tree as pre-order rows; `numbers` gives each row's place so children point forward.
tree_rows rows_of(const exchange_tree& tree) {
  tree_rows rows;
  if (tree.root < 0) return rows;
  std::vector<std::pair<int, int>> pending{{tree.root, -1}};  // node, parent row
  while (!pending.empty()) {
    auto [index, parent] = pending.back();
    pending.pop_back();
    const exchange_node& n = tree.nodes[static_cast<std::size_t>(index)];
    tree_row row;
    row.kind = n.segment ? "segment" : (n.multinuc ? "multinuc" : "span");
    row.nuclearity = parent < 0 ? "root" : (n.satellite ? "satellite" : "nucleus");
    row.relation = parent < 0 ? "" : n.relation;
    row.first = n.start;
    row.last = n.end;
    row.segment = n.segment ? n.number : 0;
    const int at = static_cast<int>(rows.size());
    if (parent >= 0) rows[static_cast<std::size_t>(parent)].children.push_back(at);
    rows.push_back(std::move(row));
    for (auto child = n.children.rbegin(); child != n.children.rend(); ++child) {
      pending.push_back({*child, at});
    }
  }
  return rows;
}

// The binary tree as pre-order rows. Its leaves are numbered by the segments' places in text
// order, or, for a leaf that the segments lack, by its place among the leaves.
tree_rows rows_of(const node_tree* root, const std::unordered_map<int, int>& number_of) {
  tree_rows rows;
  if (root == nullptr) return rows;
  struct item {
    const node_tree* node;
    int parent;
    std::string nuclearity;
    std::string relation;
  };
  std::vector<item> pending{{root, -1, "root", ""}};
  int leaves = 0;
  while (!pending.empty()) {
    item it = std::move(pending.back());
    pending.pop_back();
    const node_tree* n = it.node;
    const bool leaf = !n->left || !n->right;
    tree_row row;
    row.nuclearity = it.nuclearity;
    row.relation = it.relation;
    if (leaf) {
      ++leaves;
      auto found = number_of.find(n->id);
      row.kind = "segment";
      row.segment = found != number_of.end() ? found->second : leaves;
      row.first = row.last = row.segment;
    } else {
      row.kind = n->nuclearity == "nn" ? "multinuc" : "span";
    }
    const int at = static_cast<int>(rows.size());
    if (it.parent >= 0) rows[static_cast<std::size_t>(it.parent)].children.push_back(at);
    rows.push_back(std::move(row));
    if (leaf) continue;
    auto side = [&](char c) {
      return c == 's' ? std::make_pair(std::string("satellite"), n->relation)
                      : std::make_pair(std::string("nucleus"),
                                       n->nuclearity == "nn" ? n->relation : std::string("span"));
    };
    auto [right_nuc, right_rel] = side(n->nuclearity.size() > 1 ? n->nuclearity[1] : 'n');
    auto [left_nuc, left_rel] = side(n->nuclearity.empty() ? 'n' : n->nuclearity[0]);
    pending.push_back({n->right.get(), at, right_nuc, right_rel});
    pending.push_back({n->left.get(), at, left_nuc, left_rel});
  }
  // Extents, children after their parents: from the end backwards.
  for (std::size_t k = rows.size(); k-- > 0;) {
    tree_row& row = rows[k];
    if (row.children.empty()) continue;
    row.first = rows[static_cast<std::size_t>(row.children.front())].first;
    row.last = rows[static_cast<std::size_t>(row.children.back())].last;
    for (int c : row.children) {
      row.first = std::min(row.first, rows[static_cast<std::size_t>(c)].first);
      row.last = std::max(row.last, rows[static_cast<std::size_t>(c)].last);
    }
  }
  return rows;
}

}  // namespace

finding_row row_of(const finding& found, const std::string& path) {
  return {found.file.empty() ? path : found.file, found.line,
          found.kind == finding::level::warning ? "warning" : "error", found.text};
}

std::string source_for_path(const std::string& path) {
  const std::string name = fs::path(path).filename().string();
  std::string as_rs3 = name;
  if (ends_with(name, ".rs4")) as_rs3.replace(as_rs3.size() - 1, 1, "3");
  for (const source_format& row : sources()) {
    for (const file_filter& filter : row.filters) {
      // A filter is one or more masks separated by spaces, each "*" and the end of a name.
      std::size_t at = 0;
      while (at < filter.pattern.size()) {
        std::size_t stop = filter.pattern.find(' ', at);
        if (stop == std::string::npos) stop = filter.pattern.size();
        const std::string mask = filter.pattern.substr(at, stop - at);
        at = stop + 1;
        if (mask.size() < 2 || mask[0] != '*') continue;
        const std::string end = mask.substr(1);
        if (ends_with(name, end) || ends_with(as_rs3, end)) return row.name;
      }
    }
  }
  if (ends_with(name, ".dmrst")) return "dmrst";
  return sources().front().name;
}

document read_document(const std::string& path, const std::string& source,
                       const std::string& multinuc_list) {
  const source_format* row = find_source(source);
  if (row == nullptr) throw std::invalid_argument("unknown source '" + source + "'");
  document doc;
  doc.path = fs::absolute(path).lexically_normal().string();
  doc.source = source;
  doc.bytes = file_bytes(doc.path);
  if (!multinuc_list.empty() && row->uses_multinuc_list) {
    doc.multinuc_list = fs::absolute(multinuc_list).lexically_normal().string();
    doc.multinuc_bytes = file_bytes(doc.multinuc_list);
  }

  auto state = std::make_unique<tessmark_state>();
  silent_ui quiet;
  conversion_log log(quiet);
  log.set_current_file(doc.path);
  conversion_options options;
  options.source = source;
  options.multinuc_list_path = doc.multinuc_list;
  reset_for_file(*state);
  state->warnings_enabled = true;
  try {
    row->read(*state, log, options, doc.path);
  } catch (const run_failure& failure) {
    std::vector<finding_row> found = rows_of(log.findings(), doc.path);
    found.push_back(row_of(failure.found(), doc.path));
    throw read_failure(failure.what(), std::move(found));
  } catch (const fatal_stop& stop) {
    throw read_failure(stop.found().place() + stop.found().message(),
                       rows_of(log.findings(), doc.path));
  }

  const exchange_reading reading = read_exchange_tree(*state);
  std::unordered_map<int, int> number_of;  // node id -> segment number
  if (reading.tree) {
    const exchange_tree shaped = dis_tree(*reading.tree, false);
    for (std::size_t k = 0; k < shaped.segments.size(); ++k) {
      const exchange_node& n = shaped.nodes[static_cast<std::size_t>(shaped.segments[k])];
      doc.segments.push_back({n.table_id, state->nodes[static_cast<std::size_t>(n.table_id)].text});
      number_of[n.table_id] = static_cast<int>(k) + 1;
    }
    doc.tree = rows_of(shaped);
  } else {
    for (int id = 1; id <= max_nodes; ++id) {
      const node_vector& n = state->nodes[static_cast<std::size_t>(id)];
      if (!n.declared || n.text.empty()) continue;
      doc.segments.push_back({id, n.text});
      number_of[id] = static_cast<int>(doc.segments.size());
    }
  }
  try {
    normalise_tree(*state, log);
    doc.binary = rows_of(state->root.get(), number_of);
  } catch (const fatal_stop&) {
    // A tree the repairs give up on is no binary tree; the finding says why.
  } catch (const run_failure&) {
  }
  doc.findings = rows_of(log.findings(), doc.path);
  return doc;
}

}  // namespace tessmark::python
