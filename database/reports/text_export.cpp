#include "database/reports/text_export.h"

#include "common/relation_record.h"
#include "database/reports/field_text.h"

namespace lorvan {

std::string export_preamble() {
  std::string out =
      "FORMAT: A record per line; data fields of each record delimited by the symbol #\r\n\r\n";
  out += "Id";
  for (std::string_view name : record_format::field_names) {
    out += '#';
    out += name;
  }
  out += "\r\n";
  return out;
}

void append_export_line(std::string& out, const record_values& record) {
  std::string scratch;
  for (std::size_t k = 0; k < record.size(); ++k) {
    if (k > 0) out += '#';
    out += record_format::flatten(field_view(record[k], scratch));
  }
  out += "\r\n";
}

void write_text_export(relation_table& table, std::ostream& out) {
  std::string buffer = export_preamble();
  table.scan([&](const record_values& record) {
    append_export_line(buffer, record);
    if (buffer.size() >= (1u << 16)) {
      out.write(buffer.data(), static_cast<std::streamsize>(buffer.size()));
      buffer.clear();
    }
    return static_cast<bool>(out);
  });
  out.write(buffer.data(), static_cast<std::streamsize>(buffer.size()));
}

bool text_export_report(relation_table& table, const file_choice& out) {
  return write_table_report(table, out,
                            [&](std::ostream& stream) { write_text_export(table, stream); });
}

}  // namespace lorvan
