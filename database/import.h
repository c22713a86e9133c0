// Import of relation record files into the relation table.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "database/lorvan_state.h"
#include "database/ui_port.h"

namespace lorvan {

// A file that could not be imported; the message names the file and, for a bad line, the
// line. The table holds none of the file's records.
class import_error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The message for a file whose name does not contain ".lorvan".
std::string not_a_record_file_message(const std::string& name);

// Imports every line of one file as a new record, numbered on from the highest Id, all in
// one transaction. A name without ".lorvan" (in the file's own name, not its folders) is
// refused with a message and nothing is read: the result is then none. Otherwise gives the
// number of records added. Throws import_error when the file cannot be read or a line's
// integer field holds no integer.
std::optional<std::size_t> ImportRecordFile(lorvan_state& state, lorvan_ui& ui,
                                            const std::filesystem::path& file);

// What one import run did.
struct import_summary {
  std::size_t records = 0;   // records added over all files
  std::size_t imported = 0;  // files imported
  std::size_t refused = 0;   // names without ".lorvan"
  std::size_t failed = 0;    // files that could not be read or held a bad line
  bool all_imported() const { return refused == 0 && failed == 0; }
};

// How far an import run has come: file `file` (from 0) of `files`, `records_done` of its
// `records` inserted.
struct import_progress {
  std::size_t file = 0, files = 0;
  std::size_t records_done = 0, records = 0;
};

// The import run behind the import dialog and `lorvan import`: for each file in order,
// `on_caption` gets "Importing structure from " and the file's name as given, then the file
// is imported (a failure is shown and the run goes on with the next file); then the two
// search lists are refilled and "Done!" is shown. A file is refused when it is not a
// regular file, holds a NUL byte, would pass the largest Id, or names a text whose file
// (links, "." and ".." resolved) a text of the table already names. Records are committed
// in batches, each ending with the file that takes it past 100,000 records. When the table
// cannot be written (a full disk), the open batch goes back whole and the run stops, saying
// which files are in the table and which are not. `on_progress` hears of the records as
// they go in. Relative names are opened in `folder` when one is given, and named in
// messages as they are given.
import_summary run_import(lorvan_state& state, lorvan_ui& ui,
                          const std::vector<std::filesystem::path>& files,
                          const std::function<void(const std::string&)>& on_caption,
                          const std::function<void(const import_progress&)>& on_progress = {},
                          const std::filesystem::path& folder = {});

}  // namespace lorvan
