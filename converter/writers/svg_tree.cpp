// The picture of the binary tree as converted: path + ".svg", drawn by the shared picture
// writer. A text without a tree still gets a picture, one that says so.
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "common/relation_record.h"
#include "common/tree_picture.h"
#include "converter/writers/output_file.h"
#include "converter/writers/writers.h"

namespace tessmark {

std::optional<tree_picture::picture_tree> picture_of(const node_tree* root) {
  if (root == nullptr) return std::nullopt;
  tree_picture::picture_tree tree;
  // Nodes are numbered in pre-order without recursion. Each pending entry names the parent
  // index and side waiting for the node's number: indexes, since tree.nodes grows meanwhile.
  std::vector<std::pair<const node_tree*, std::pair<int, bool>>> pending;
  pending.push_back({root, {-1, false}});
  while (!pending.empty()) {
    auto [node, slot] = pending.back();
    pending.pop_back();
    const int index = static_cast<int>(tree.nodes.size());
    if (slot.first < 0) {
      tree.root = index;
    } else if (slot.second) {
      tree.nodes[slot.first].right = index;
    } else {
      tree.nodes[slot.first].left = index;
    }
    tree_picture::picture_node n;
    if (node->id != -1) {
      n.segment_id = node->id;
      n.text = node->text;
    } else {
      // A relation that lost a member cannot be drawn honestly.
      if (!node->left || !node->right) return std::nullopt;
      n.is_segment = false;
      n.name = node->relation;
      n.order = record_format::upper_ascii(node->nuclearity);
    }
    tree.nodes.push_back(std::move(n));
    if (node->id == -1) {
      pending.push_back({node->right.get(), {index, true}});
      pending.push_back({node->left.get(), {index, false}});
    }
  }
  return tree;
}

void write_svg_tree(const std::string& path, const node_tree* root) {
  std::string svg;
  if (std::optional<tree_picture::picture_tree> tree = picture_of(root)) {
    svg = tree_picture::draw_tree(*tree).svg;
  } else {
    const std::string name = std::filesystem::path(path).filename().string();
    svg = tree_picture::draw_message(
              "No tree to draw for " + name +
              ": the text holds no relation, or its tree could not be built (see the conversion "
              "log).")
              .svg;
  }
  write_whole_file(path + ".svg", svg);
}

}  // namespace tessmark
