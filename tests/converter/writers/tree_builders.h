// Hand-built trees for the writer tests, shaped as the normaliser leaves them.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "converter/model.h"

namespace writers_test {

using tessmark::node_tree;

inline std::unique_ptr<node_tree> leaf(int id, const std::string& text) {
  auto n = std::make_unique<node_tree>();
  n->id = n->first = n->last = id;
  n->text = text;
  n->label = "<" + std::to_string(id) + "> " + text;
  return n;
}

// An internal node over two children; `nuclearity` gives the children their status.
inline std::unique_ptr<node_tree> relation(const std::string& name, const std::string& nuclearity,
                                           std::unique_ptr<node_tree> left,
                                           std::unique_ptr<node_tree> right) {
  auto n = std::make_unique<node_tree>();
  n->relation = name;
  n->nuclearity = nuclearity;
  n->first = left->first;
  n->last = right->last;
  left->status = nuclearity.substr(0, 1);
  right->status = nuclearity.substr(1, 1);
  n->left = std::move(left);
  n->right = std::move(right);
  return n;
}

inline std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// A fresh folder under the system's temporary folder, removed at the end of the test.
class temp_dir {
 public:
  explicit temp_dir(const std::string& name)
      : path_(std::filesystem::temp_directory_path() /
              ("writers_test_" + std::to_string(::getpid()) + "_" + name)) {
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~temp_dir() { std::filesystem::remove_all(path_); }
  const std::filesystem::path& path() const { return path_; }
  std::string file(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

}  // namespace writers_test
