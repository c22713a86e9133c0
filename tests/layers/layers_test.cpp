// Each program's parts stand in layers, and a part depends only on the layers below it and on
// its own folder. Tessmark: the model at the bottom, then what reads an annotation (readers,
// repair passes, the exchange tree), the writers, the formats table and the run, the check and
// the scores, and the two front ends on top. Lorvan: the table's fields and the small ports,
// the SQL engine on them, the table with its cursor and the program's state, then import,
// browsing and the encodings, then the reports and write-back, and the two front ends on top.
// An include or a link that points up a layer makes a lower part depend on a higher one; these
// tests read the sources and find them, and anything that writes a file around the one atomic
// writer of common/.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <ostream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct program_layers {
  std::string name;
  fs::path dir;                              // converter/ or database/
  std::map<std::string, int> folders;        // a folder and the files below it
  std::map<std::string, int> top_files;      // files at the top, by name without extension
  std::map<std::string, int> libraries;      // CMake targets
  std::map<std::string, int> library_lists;  // CMake files that define targets, and their layer
  std::string library_pattern;               // what a target's name looks like
  std::size_t least_sources;                 // a guard against reading the wrong folder

  // The layer of a path under dir ("readers/rs3_reader.cpp", "model.h"); -1 if unknown.
  int layer_of(const fs::path& relative) const {
    if (relative.has_parent_path()) {
      auto found = folders.find(relative.begin()->string());
      return found == folders.end() ? -1 : found->second;
    }
    auto found = top_files.find(relative.stem().string());
    return found == top_files.end() ? -1 : found->second;
  }
};

// Failures name the program rather than dump its bytes.
void PrintTo(const program_layers& program, std::ostream* out) { *out << program.name; }

const program_layers tessmark = {
    "tessmark",
    fs::path(SOURCE_DIR) / "converter",
    {{"readers", 1}, {"normalise", 1}, {"exchange", 1}, {"writers", 2}, {"check", 4},
     {"evaluate", 4}, {"cli", 5}, {"ui", 5}},
    {{"model", 0}, {"nuclearity", 0}, {"conversion_log", 0}, {"options", 0}, {"finding", 0}, {"formats", 3}, {"file_workers", 3},
     {"run", 3}, {"kept_inputs", 3}},
    {{"tessmark_model", 0}, {"tessmark_readers", 1}, {"tessmark_normalise", 1},
     {"tessmark_exchange", 1}, {"tessmark_writers", 2}, {"tessmark_run", 3}, {"tessmark_core", 3},
     {"tessmark_check", 4}, {"tessmark_evaluate", 4}, {"tessmark_cli", 5}, {"tessmark_ui", 5}},
    {{"readers/CMakeLists.txt", 1}, {"normalise/CMakeLists.txt", 1},
     {"exchange/CMakeLists.txt", 1}, {"writers/CMakeLists.txt", 2}, {"check/CMakeLists.txt", 4},
     {"evaluate/CMakeLists.txt", 4}, {"cli/CMakeLists.txt", 5}, {"ui/CMakeLists.txt", 5}},
    R"(\btessmark_[a-z]+\b)",
    50};

const program_layers lorvan = {
    "lorvan",
    fs::path(SOURCE_DIR) / "database",
    {{"reports", 4}, {"cli", 5}, {"ui", 5}},
    {{"table_fields", 0}, {"ui_port", 0}, {"real_path", 0}, {"table_store", 1}, {"table", 2},
     {"database_path", 2}, {"lorvan_state", 2}, {"import", 3}, {"browse", 3}, {"encoding", 3},
     {"text_tree", 3}, {"writeback", 4}},
    {{"lorvan_base", 3}, {"lorvan_reports", 4}, {"lorvan_core", 4}, {"lorvan_windows", 5}},
    {{"base_sources.cmake", 3}, {"reports_sources.cmake", 4}},
    R"(\blorvan_[a-z]+\b)",
    40};

std::string read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<fs::path> sources(const fs::path& dir) {
  std::vector<fs::path> out;
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    const std::string extension = entry.path().extension().string();
    if (extension == ".h" || extension == ".cpp") out.push_back(entry.path());
  }
  return out;
}

class Layers : public ::testing::TestWithParam<program_layers> {};

TEST_P(Layers, NoFileIncludesAPartAboveItsOwn) {
  const program_layers& program = GetParam();
  const std::regex include_line("#include\\s+\"" + program.dir.filename().string() +
                                "/([^\"]+)\"");
  const std::vector<fs::path> files = sources(program.dir);
  ASSERT_GT(files.size(), program.least_sources) << program.dir;
  for (const fs::path& file : files) {
    const fs::path relative = file.lexically_relative(program.dir);
    const int own = program.layer_of(relative);
    ASSERT_GE(own, 0) << relative << " belongs to no layer";
    const std::string text = read(file);
    for (std::sregex_iterator it(text.begin(), text.end(), include_line), end; it != end; ++it) {
      const fs::path included = (*it)[1].str();
      const int layer = program.layer_of(included);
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

TEST_P(Layers, NoLibraryLinksAPartAboveItsOwn) {
  const program_layers& program = GetParam();
  const std::regex library_name(program.library_pattern);
  for (const auto& [list, own] : program.library_lists) {
    const std::string text = read(program.dir / list);
    ASSERT_FALSE(text.empty()) << list;
    for (std::sregex_iterator it(text.begin(), text.end(), library_name), end; it != end; ++it) {
      auto found = program.libraries.find(it->str());
      if (found == program.libraries.end()) continue;  // a test or program name
      EXPECT_LE(found->second, own) << list << " names " << it->str();
    }
  }
}

// Every file a program replaces goes through the one atomic writer of common/; nothing opens a
// file for writing, renames or copies one on its own.
TEST_P(Layers, NothingWritesAFileAroundTheAtomicWriter) {
  const std::regex own_writing(
      R"(std::ofstream|std::fstream|\bfopen\s*\(|::open\s*\(|\brename\s*\(|copy_file\s*\(|QSaveFile|QIODevice::WriteOnly)");
  for (const fs::path& file : sources(GetParam().dir)) {
    const std::string text = read(file);
    std::smatch found;
    EXPECT_FALSE(std::regex_search(text, found, own_writing))
        << file.lexically_relative(GetParam().dir) << ": " << found.str();
  }
}

INSTANTIATE_TEST_SUITE_P(Programs, Layers, ::testing::Values(tessmark, lorvan),
                         [](const auto& info) { return info.param.name; });

// The engine is the one place that speaks SQL: nothing else in Lorvan includes SQLite's header.
TEST(LorvanLayers, OnlyTheEngineTalksToTheDatabase) {
  const std::regex sqlite_include(R"(#include\s+[<"]sqlite3\.h[>"])");
  for (const fs::path& file : sources(lorvan.dir)) {
    const fs::path relative = file.lexically_relative(lorvan.dir);
    EXPECT_EQ(std::regex_search(read(file), sqlite_include), relative == "table_store.cpp")
        << relative;
  }
}

}  // namespace
