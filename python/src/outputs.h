// The outputs of a document, made by the same run as the command line's, and conversions run
// for Python.
#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "converter/options.h"
#include "python/src/document.h"

namespace tessmark::python {

// A private folder that is removed with everything in it when it goes.
class scratch_folder {
 public:
  scratch_folder();
  ~scratch_folder();
  scratch_folder(const scratch_folder&) = delete;
  scratch_folder& operator=(const scratch_folder&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// The document's file (and its multinuclear list) written afresh into `folder` under their own
// names, with the options that read them there.
conversion_options scratch_copy(const document& doc, const scratch_folder& folder);

// The files that a conversion writes for the document's file with `output` (a row of the
// outputs table that writes beside each file), as (suffix, bytes) pairs, the row's own suffix
// first. Relation records name the document's own path in From. Throws write_failure with the
// run's message when it writes none, std::invalid_argument for no such output.
std::vector<std::pair<std::string, std::string>> output_files(const document& doc,
                                                              const std::string& output);

// Writes the relation record file `record_path` (which ends in ".lorvan") from the document as
// a conversion does: the annotations of the file it replaces carried over and the old file
// kept as a backup where needed. Returns the summary lines the run shows.
std::vector<std::string> write_relation_records(const document& doc,
                                                const std::string& record_path);

// What a conversion reported.
struct conversion_report {
  std::string outcome;  // "done", "done with errors", "no action", "no files"
  std::vector<std::string> log;
  std::vector<std::string> messages;
  std::vector<std::string> file_errors;
  std::vector<std::string> summary;
  std::vector<std::string> files;  // made or replaced by the run, in no set order
};

// Runs a conversion as the command line does; a fatal error throws write_failure.
conversion_report convert(const conversion_options& options);

}  // namespace tessmark::python
