// The text export: the whole relation table as one "#"-delimited text file.
#pragma once

#include <ostream>
#include <string>

#include "database/reports/report_file.h"
#include "database/table.h"

namespace lorvan {

// The format line, its empty line and the header line with the 19 field names.
std::string export_preamble();

// One record: its 19 fields as text, flattened, "#" between them, CR LF at the end.
void append_export_line(std::string& out, const record_values& record);

// Writes the preamble and every record of the table in Id order.
void write_text_export(relation_table& table, std::ostream& out);

// "Save data in a txt file" and `lorvan export`: the export of the whole table into OUT by the
// rules of write_table_report. False when the user cancels the choice of OUT.
bool text_export_report(relation_table& table, const file_choice& out);

}  // namespace lorvan
