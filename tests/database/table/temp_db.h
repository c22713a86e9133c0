// A scratch folder per test with helpers to build relation records.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "database/table.h"
#include "database/ui_port.h"

namespace lorvan::testing {

class scratch_dir {
 public:
  scratch_dir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "lorvan-test-XXXXXX").string();
    path_ = mkdtemp(tmpl.data());
  }
  ~scratch_dir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path db() const { return path_ / "Lorvan.db"; }
  // Writes `content` as is and returns the file's path.
  std::filesystem::path write(const std::string& name, const std::string& content) const {
    std::ofstream(path_ / name, std::ios::binary) << content;
    return path_ / name;
  }

 private:
  std::filesystem::path path_;
};

// A record with the given Id, Relation and From; the rest as Tessmark writes it.
inline record_values make_record(std::int32_t id, const std::string& relation,
                                 const std::string& from, const std::string& marker1 = "",
                                 const std::string& marker2 = "") {
  record_values r;
  r[0] = id;
  r[1] = relation;
  r[2] = std::string("False");
  r[3] = std::string("False");
  r[4] = std::string("---");
  r[5] = std::string("NS");
  r[6] = std::string("<1> span one");
  r[7] = 1;
  r[8] = 1;
  r[9] = std::string("<2> span two");
  r[10] = 2;
  r[11] = 2;
  r[12] = from;
  r[13] = 0;
  r[14] = marker1;
  r[15] = std::string();
  r[16] = marker2;
  r[17] = std::string();
  r[18] = std::string();
  return r;
}

// One relation record line of the file format, Tessmark style.
inline std::string record_line(const std::string& relation, const std::string& from,
                               const std::string& l1 = "1") {
  return relation + "#False#False#---#NS#<1> a#" + l1 + "#1#<2> b#2#2#" + from + "#0######\r\n";
}

// Keeps every message and caption; answers every question with `answer`.
class recording_ui : public lorvan_ui {
 public:
  std::vector<std::string> messages;
  std::vector<std::string> captions;
  bool answer = true;
  // Warnings of an import (a From that names no file, or another file) are kept apart.
  void show_message(const std::string& text) override {
    (text.starts_with("Warning: ") ? warnings : messages).push_back(text);
  }
  std::vector<std::string> warnings;
  bool ask_yes_no(const std::string&, const std::string&) override { return answer; }
  bool ask_ok_cancel(const std::string&, const std::string&) override { return answer; }
  void set_caption(const std::string& text) override { captions.push_back(text); }
};

}  // namespace lorvan::testing
