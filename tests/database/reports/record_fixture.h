// Records of a .lorvan fixture as the table hands them to a scan, numbered from Id 1: a
// blank short text or integer field is null, a blank memo empty text.
#pragma once

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/relation_record.h"
#include "database/table.h"

namespace lorvan::testing {

inline std::string read_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

inline void write_bytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

inline bool is_memo(std::size_t table_column) {
  return table_column == 6 || table_column == 9 || table_column == 12 || table_column == 18;
}

inline record_values to_record(int id, const std::array<std::string, 18>& fields) {
  record_values record;
  record[0] = id;
  for (std::size_t k = 0; k < fields.size(); ++k) {
    int number = 0;
    if (record_format::is_integer_field(k) && record_format::parse_int32(fields[k], number))
      record[k + 1] = number;
    else if (!fields[k].empty() || is_memo(k + 1))
      record[k + 1] = fields[k];
  }
  return record;
}

inline std::vector<record_values> load_records(const std::string& path) {
  std::string content = read_bytes(path);
  std::vector<record_values> records;
  int id = 1;
  for (const auto& line : record_format::record_lines(content))
    records.push_back(to_record(id++, record_format::split_record(line.text)));
  return records;
}

}  // namespace lorvan::testing
