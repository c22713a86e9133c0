// A test that converts file contents under one fixed path and compares every file the run
// writes.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "../readers/reader_test_support.h"
#include "converter/run.h"

namespace tessmark_test {

class conversion_test : public scratch_test {
 protected:
  // Converts `content` as `source` into `outputs`, returning every file the run wrote.
  std::map<std::string, std::string> convert(const std::string& content, const std::string& source,
                                             const std::set<std::string>& outputs) {
    namespace fs = std::filesystem;
    for (const auto& entry : fs::directory_iterator(dir_)) fs::remove(entry.path());
    tessmark::conversion_options o;
    o.source = source;
    o.run_directory = dir_;
    o.outputs = outputs;
    o.files = {write("doc", content)};
    state_ = std::make_unique<tessmark::tessmark_state>();
    EXPECT_EQ(tessmark::run_conversion(*state_, log_, o), tessmark::run_outcome::done);
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(dir_)) {
      const std::string name = entry.path().filename().string();
      if (name != "doc") files[name] = read(name);
    }
    return files;
  }
};

}  // namespace tessmark_test
