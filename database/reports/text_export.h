// The text export: the whole relation table as one "#"-delimited text file.
#pragma once

#include <ostream>
#include <string>

#include "database/reports/report_file.h"
#include "database/table.h"

namespace lorvan {

// The format line, its empty line and the header line with the 19 field names.
std::string export_preamble();

// One record: its 19 fields as text, flattened, "#" between them, CR LF at the end. With
// `latin1_to_utf8`, every field but From is taken as ISO-8859-1 and written as UTF-8.
void append_export_line(std::string& out, const record_values& record, bool latin1_to_utf8 = false);

// Writes the preamble and every record of the table in Id order, each text in its own
// encoding, or with `utf8` all in UTF-8 (an ISO-8859-1 text's fields converted; From, which
// names a file, as it stands).
void write_text_export(relation_table& table, std::ostream& out, bool utf8 = false);

// "Save data in a txt file" and `lorvan export [--utf8]`: the export of the whole table into
// OUT by the rules of write_table_report. False when the user cancels the choice of OUT.
bool text_export_report(relation_table& table, const file_choice& out, bool utf8 = false);

}  // namespace lorvan
