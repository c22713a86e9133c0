// The converter's parts stand in layers: the model at the bottom, then what reads an annotation
// (readers, repair passes, the exchange tree), the writers, the formats table and the run, the
// check and the scores, and the two front ends on top. An include or a link that points up a
// layer makes a lower part depend on a higher one; these tests read the sources and find them.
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

const fs::path converter_dir = CONVERTER_SOURCE_DIR;

// The layer of a folder of converter/ and of the files at its top.
const std::map<std::string, int> folder_layers = {{"readers", 1}, {"normalise", 1}, {"exchange", 1},
                                                  {"writers", 2}, {"check", 4},     {"evaluate", 4},
                                                  {"cli", 5},     {"ui", 5}};
const std::map<std::string, int> top_file_layers = {{"model", 0},   {"conversion_log", 0},
                                                    {"options", 0}, {"finding", 0},
                                                    {"formats", 3}, {"run", 3}};
const std::map<std::string, int> library_layers = {
    {"tessmark_model", 0},    {"tessmark_readers", 1}, {"tessmark_normalise", 1},
    {"tessmark_exchange", 1}, {"tessmark_writers", 2}, {"tessmark_run", 3},
    {"tessmark_core", 3},     {"tessmark_check", 4},   {"tessmark_evaluate", 4},
    {"tessmark_cli", 5},      {"tessmark_ui", 5}};

// The layer of a path under converter/ ("readers/rs3_reader.cpp", "model.h"); -1 if unknown.
int layer_of(const fs::path& relative) {
  const fs::path first = *relative.begin();
  if (relative.has_parent_path()) {
    auto found = folder_layers.find(first.string());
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
  for (const auto& entry : fs::recursive_directory_iterator(converter_dir)) {
    const std::string extension = entry.path().extension().string();
    if (extension == ".h" || extension == ".cpp") out.push_back(entry.path());
  }
  return out;
}

TEST(ConverterLayers, NoFileIncludesAPartAboveItsOwn) {
  const std::regex include_line(R"(#include\s+"converter/([^"]+)\")");
  std::vector<fs::path> files = sources();
  ASSERT_GT(files.size(), 50u) << converter_dir;
  for (const fs::path& file : files) {
    const fs::path relative = file.lexically_relative(converter_dir);
    const int own = layer_of(relative);
    ASSERT_GE(own, 0) << relative << " belongs to no layer";
    const std::string text = read(file);
    for (std::sregex_iterator it(text.begin(), text.end(), include_line), end; it != end; ++it) {
      const fs::path included = (*it)[1].str();
      const int layer = layer_of(included);
      ASSERT_GE(layer, 0) << relative << " includes " << included << ", which is in no layer";
      const bool same_part = *included.begin() == *relative.begin();
      EXPECT_TRUE(layer < own || (layer == own && (same_part || !relative.has_parent_path())))
          << relative << " includes " << included;
    }
  }
}

TEST(ConverterLayers, NoLibraryLinksAPartAboveItsOwn) {
  const std::regex library_name(R"(\btessmark_[a-z]+\b)");
  for (const auto& [folder, own] : folder_layers) {
    const std::string text = read(converter_dir / folder / "CMakeLists.txt");
    ASSERT_FALSE(text.empty()) << folder;
    for (std::sregex_iterator it(text.begin(), text.end(), library_name), end; it != end; ++it) {
      auto found = library_layers.find(it->str());
      if (found == library_layers.end()) continue;  // a test or program name
      EXPECT_LE(found->second, own) << folder << "/CMakeLists.txt names " << it->str();
    }
  }
}

// Every file the converter writes goes through the one atomic writer of common/; nothing
// opens a file for writing, renames or copies one on its own.
TEST(ConverterLayers, NothingWritesAFileAroundTheAtomicWriter) {
  const std::regex own_writing(
      R"(std::ofstream|std::fstream|\bfopen\s*\(|::open\s*\(|\brename\s*\(|copy_file\s*\(|QSaveFile|QIODevice::WriteOnly)");
  for (const fs::path& file : sources()) {
    const std::string text = read(file);
    std::smatch found;
    EXPECT_FALSE(std::regex_search(text, found, own_writing))
        << file.lexically_relative(converter_dir) << ": " << found.str();
  }
}

}  // namespace
