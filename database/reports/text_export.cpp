/*
 * Turns the table into "#"-delimited lines, gathered in a buffer that goes to the stream in
 * pieces. Plain output takes one scan, while UTF-8 output first scans for each text's encoding and
 * then converts field by field.
 */
#include "database/reports/text_export.h"

#include "common/relation_record.h"
#include "database/encoding.h"
#include "database/reports/field_text.h"

namespace lorvan {

std::string export_preamble() {
  std::string out =
      "FORMAT: A record per line; data fields of each record delimited by the symbol #\r\n\r\n";
  out += "Id";
  // Id is written ahead of the loop, so each name here can simply lead with its "#".
  for (std::string_view name : record_format::field_names) {
    out += '#';
    out += name;
  }
  out += "\r\n";
  return out;
}

void append_export_line(std::string& out, const record_values& record, bool to_utf8) {
  std::string scratch;
  const std::size_t from = column("From");
  for (std::size_t k = 0; k < record.size(); ++k) {
    if (k > 0) out += '#';
    const std::string_view text = field_view(record[k], scratch);
    // From stays as stored even when the rest is converted, since it names a file.
    out += record_format::flatten(to_utf8 && k != from ? latin1_to_utf8(text) : std::string(text));
  }
  out += "\r\n";
}

void write_text_export(relation_table& table, std::ostream& out, bool utf8) {
  // A text's encoding is known only from all its records, so UTF-8 takes a scan first.
  table_encodings encodings;
  // Without `utf8` the encodings stay empty and are not consulted below.
  if (utf8) encodings = encodings_of(table);
  std::string buffer = export_preamble();
  std::string scratch;
  table.scan([&](const record_values& record) {
    append_export_line(
        buffer, record,
        utf8 && encodings.latin1(std::string(field_view(record[column("From")], scratch))));
    // 1u << 16 is 65536 bytes; a piece exceeds that by less than its last line.
    if (buffer.size() >= (1u << 16)) {
      out.write(buffer.data(), static_cast<std::streamsize>(buffer.size()));
      buffer.clear();
    }
    // False once the stream has failed, which ends the scan early.
    return static_cast<bool>(out);
  });
  // Writes what is left below the threshold, which for a small table is the whole export, preamble
  // included.
  out.write(buffer.data(), static_cast<std::streamsize>(buffer.size()));
}

bool text_export_report(relation_table& table, const file_choice& out, bool utf8) {
  return write_table_report(table, out,
                            [&](std::ostream& stream) { write_text_export(table, stream, utf8); });
}

}  // namespace lorvan
