// Write-back of the relation table into its relation record files, emptying the table, and
// the question asked when the main window closes. The window and the command line share them.
#pragma once

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "common/atomic_file.h"
#include "database/lorvan_state.h"
#include "database/table.h"
#include "database/ui_port.h"

namespace lorvan {

// True when `from` may be written back: the last component of the path, after "." and ".."
// are resolved lexically, contains ".lorvan". So "x.lorvan/../other" is refused, and so is
// any From holding a NUL byte, since the path opened would end there.
bool is_record_file_name(const std::string& from);

// Where a text's records may be written: the file its From names, or, when that is a
// symbolic link, the file the link leads to. A refused text is left out of the store.
struct record_target {
  // already_written: records before them went to the same file in this store.
  enum refusal_kind { none, bad_name, bad_link, not_regular, already_written };
  refusal_kind refusal = none;
  std::filesystem::path path;  // the file to replace, when not refused
};
record_target resolve_record_target(const std::string& from);

// Splits records, in Id order, into texts (runs of equal From) and writes each text that
// passes the name test, and whose file is a regular one or new, to its file. A file is
// written once: a later text whose file (links, "." and ".." resolved) was already written
// is left out, so that it never replaces the earlier text's records. Throws
// atomic_file::failure at the first file that fails.
class text_store {
 public:
  void add(const record_values& record);
  // Puts the last file in place.
  void finish();
  // From values of the texts left out by the name test, each once, in order.
  const std::vector<std::string>& left_out() const { return left_out_; }
  // Why each of them was left out.
  const std::vector<record_target::refusal_kind>& reasons() const { return reasons_; }

 private:
  bool started_ = false;
  std::string current_from_;
  std::unique_ptr<atomic_file::writer> file_;
  std::vector<std::string> left_out_;
  std::vector<record_target::refusal_kind> reasons_;
  std::unordered_set<std::string> written_;  // real paths of the files written
  std::string scratch_;
};

// What StoreData did.
struct store_outcome {
  bool completed = true;              // false: a file failed and the store stopped there
  std::vector<std::string> left_out;  // From values of texts not written (name, link, kind,
                                      // a file written already)
};

// Rewrites the relation record files from the table, each text to the file in its From.
// Tells the user about a failure or about texts left out; the caption announces the work.
store_outcome StoreData(lorvan_state& state, lorvan_ui& ui);

// The main window's close handler: asks whether to save, stores on Yes. False when the
// store failed, so that the window stays open.
bool FormClose(lorvan_state& state, lorvan_ui& ui);

enum class empty_outcome { cancelled, store_failed, texts_left_out, emptied };

// Emptying the table, for the window's "Empty database" and `lorvan empty`: asks, clears the
// search lists, offers to save, empties the table. When the store fails, the table is kept;
// when it leaves texts out, the user is asked again (No by default) and the table is kept
// unless the answer is Yes.
empty_outcome empty_database(lorvan_state& state, lorvan_ui& ui);

}  // namespace lorvan
