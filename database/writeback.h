// Write-back of the relation table into its relation record files, emptying the table, and
// the question asked when the main window closes. The window and the command line share them.
#pragma once

#include <filesystem>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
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
  // not_imported: the text's From did not name the file it was imported from.
  // changed: the file is not the one imported or last written (converted again, edited).
  // missing: a text of an earlier table, with no file recorded, whose file is not there.
  enum refusal_kind {
    none,
    bad_name,
    bad_link,
    not_regular,
    already_written,
    not_imported,
    changed,
    missing
  };
  refusal_kind refusal = none;
  std::filesystem::path path;  // the file to replace, when not refused
};
record_target resolve_record_target(const std::string& from);

// Writes texts to their files, in order of each text's first record: all records with the
// same From, in Id order, wherever they lie in the table. A text is written only to the file
// the table records for it, while that file is as it was imported or last written (or has
// gone, when it is written anew); a text of an earlier table, with no file recorded, only
// to an existing regular file. A file is written once: a later text whose file (links, "."
// and ".." resolved, or the same device and inode) was already written is left out. After
// each file, the table records it as it now is. Throws atomic_file::failure at the first
// file that fails.
class text_store {
 public:
  // `replace` names texts whose changed file is kept as a backup and then replaced; when it
  // is given, only those texts are written.
  explicit text_store(relation_table& table,
                      const std::unordered_set<std::string>* replace = nullptr)
      : table_(table), replace_(replace) {}
  void add(const record_values& record);
  // Nothing to put in place any more: each text is written whole when it is met.
  void finish() {}
  // From values of the texts left out, each once, in order.
  const std::vector<std::string>& left_out() const { return left_out_; }
  // Why each of them was left out.
  const std::vector<record_target::refusal_kind>& reasons() const { return reasons_; }
  // The backups made of changed files, in order.
  const std::vector<std::string>& backups() const { return backups_; }
  // Records in the table the files written so far, as they now are, in one transaction.
  void record_files();
  // Texts written whose new file the table could not record.
  const std::vector<std::string>& unrecorded() const { return unrecorded_; }

 private:
  void write_text(const std::string& from, const record_target& target,
                  const atomic_file::file_identity& found);

  relation_table& table_;
  const std::unordered_set<std::string>* replace_;
  std::unordered_set<std::string> seen_;  // From values met so far
  std::vector<std::string> left_out_;
  std::vector<record_target::refusal_kind> reasons_;
  std::vector<std::string> backups_;
  std::vector<std::string> unrecorded_;
  std::vector<std::pair<std::string, text_file>> written_texts_;  // not yet recorded
  std::unordered_set<std::string> written_;                       // real paths of the files written
  std::set<std::pair<std::uint64_t, std::uint64_t>> written_files_;  // their devices, inodes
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
// Texts whose file changed since it was imported or written are left out, unless
// `replace_changed` is set or the user, asked, agrees (No by default): each such file is
// then kept as a backup, named as the converter names its backups, and replaced.
store_outcome StoreData(lorvan_state& state, lorvan_ui& ui, bool replace_changed = false);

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
