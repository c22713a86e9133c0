// Lorvan's parts stand in layers: the table's fields and the small ports at the bottom, the
// SQL engine on them, the table with its cursor and the program's state on the engine, then
// import, browsing and the encodings, then the reports and write-back, and the two front ends
// on top. An include or a link that points up a layer makes a lower part depend on a higher
// one; these tests read the sources and find them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path database_dir = DATABASE_SOURCE_DIR;

// The layer of a folder of database/ and of the files at its top, by name without extension.
const std::map<std::string, int> folder_layers = {{"reports", 4}, {"cli", 5}, {"ui", 5}};
const std::map<std::string, int> top_file_layers = {
    {"table_fields", 0}, {"ui_port", 0},       {"real_path", 0},    {"table_store", 1},
    {"table", 2},        {"database_path", 2}, {"lorvan_state", 2}, {"import", 3},
    {"browse", 3},       {"encoding", 3},      {"text_tree", 3},    {"writeback", 4}};
const std::map<std::string, int> library_layers = {
    {"lorvan_base", 3}, {"lorvan_reports", 4}, {"lorvan_core", 4}, {"lorvan_windows", 5}};

// The layer of a path under database/ ("reports/compare.h", "table.h"); -1 if unknown.
int layer_of(const fs::path& relative) {
  if (relative.has_parent_path()) {
    auto found = folder_layers.find(relative.begin()->string());
    return found == folder_layers.end() ? -1 : found->second;
  }
  auto found = top_file_layers.find(relative.stem().string());
  return found == top_file_layers.end() ? -1 : found->second;
}

std::string read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<fs::path> sources() {
  std::vector<fs::path> out;
  for (const auto& entry : fs::recursive_directory_iterator(database_dir)) {
    const std::string extension = entry.path().extension().string();
    if (extension == ".h" || extension == ".cpp") out.push_back(entry.path());
  }
  return out;
}

TEST(LorvanLayers, NoFileIncludesAPartAboveItsOwn) {
  const std::regex include_line(R"(#include\s+"database/([^"]+)\")");
  const std::vector<fs::path> files = sources();
  ASSERT_GT(files.size(), 40u) << database_dir;
  for (const fs::path& file : files) {
    const fs::path relative = file.lexically_relative(database_dir);
    const int own = layer_of(relative);
    ASSERT_GE(own, 0) << relative << " belongs to no layer";
    const std::string text = read(file);
    for (std::sregex_iterator it(text.begin(), text.end(), include_line), end; it != end; ++it) {
      const fs::path included = (*it)[1].str();
      const int layer = layer_of(included);
      ASSERT_GE(layer, 0) << relative << " includes " << included << ", which is in no layer";
      // Within a layer, a folder keeps to itself: the window and the command line never
      // include each other.
      const bool same_folder = relative.has_parent_path() && included.has_parent_path()
                                   ? *included.begin() == *relative.begin()
                                   : true;
      EXPECT_TRUE(layer < own || (layer == own && same_folder))
          << relative << " includes " << included;
    }
  }
}

// The engine is the one place that speaks SQL: nothing else includes SQLite's header.
TEST(LorvanLayers, OnlyTheEngineTalksToTheDatabase) {
  const std::regex sqlite_include(R"(#include\s+[<"]sqlite3\.h[>"])");
  for (const fs::path& file : sources()) {
    const fs::path relative = file.lexically_relative(database_dir);
    EXPECT_EQ(std::regex_search(read(file), sqlite_include), relative == "table_store.cpp")
        << relative;
  }
}

TEST(LorvanLayers, NoLibraryLinksAPartAboveItsOwn) {
  const std::regex library_name(R"(\blorvan_[a-z]+\b)");
  const std::map<std::string, int> lists = {{"base_sources.cmake", 3},
                                            {"reports_sources.cmake", 4}};
  for (const auto& [list, own] : lists) {
    const std::string text = read(database_dir / list);
    ASSERT_FALSE(text.empty()) << list;
    for (std::sregex_iterator it(text.begin(), text.end(), library_name), end; it != end; ++it) {
      auto found = library_layers.find(it->str());
      if (found == library_layers.end()) continue;
      EXPECT_LE(found->second, own) << list << " names " << it->str();
    }
  }
}

// Every file Lorvan replaces goes through the one atomic writer of common/; nothing opens a
// file for writing, renames or copies one on its own.
TEST(LorvanLayers, NothingWritesAFileAroundTheAtomicWriter) {
  const std::regex own_writing(
      R"(std::ofstream|std::fstream|\bfopen\s*\(|::open\s*\(|\brename\s*\(|copy_file\s*\(|QSaveFile|QIODevice::WriteOnly)");
  for (const fs::path& file : sources()) {
    const std::string text = read(file);
    std::smatch found;
    EXPECT_FALSE(std::regex_search(text, found, own_writing))
        << file.lexically_relative(database_dir) << ": " << found.str();
  }
}

}  // namespace
