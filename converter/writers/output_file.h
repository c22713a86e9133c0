// The one way Tessmark writes its files: whole, through a temporary file in the same folder
// that replaces the old file only once it is complete, so that a full disk or a crash leaves
// either the old file or the new one, never a truncated mix. While a thread converts a file of
// a run, the outputs it makes wait for the run to put them in place (see file_commit.h).
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "common/atomic_file.h"

namespace tessmark {

// One output file written piece by piece into its temporary file. Failures throw run_failure
// naming `path`, and the old file is left as it was; destroyed before it is put in place, it
// leaves nothing behind.
class output_stream {
 public:
  // A link at `path` is followed, so the file it points to is replaced and the link stays.
  explicit output_stream(const std::string& path);
  output_stream(output_stream&&) noexcept;
  output_stream& operator=(output_stream&&) noexcept;
  ~output_stream();

  void write(std::string_view bytes);
  // The file is then put in place only while the old one is still the file `identity`
  // describes (or still absent, when it describes none).
  void expect(const atomic_file::file_identity& identity);
  // Put on disk, and its folder after the rename: for files that hold typed work. Other
  // outputs can be made again and are not, unless every output is (flush_every_output).
  void sync_folder() { out_->sync_folder(); }
  // Complete and closed, but not yet on disk: it waits holding no descriptor for finish().
  void park();
  // Complete: on disk, closed, and waiting only for its rename.
  void finish();
  // Puts it in place now. A changed old file (see expect) is a failure.
  void commit();
  // As commit(), but returns false, leaving the old file as it is, when it has changed.
  bool commit_unchanged();
  // Puts it in place now, or, while this thread's file is staged for a later commit, hands it
  // to that commit, which puts it on disk meanwhile.
  void done();

 private:
  std::unique_ptr<atomic_file::writer> out_;
};

// With `on`, every output that follows is put on disk with its folder, as typed work is
// (tessmark --fsync); else only typed work is.
void flush_every_output(bool on);

// Replaces `path` (or creates it) with exactly `content` (see output_stream::done).
void write_whole_file(const std::string& path, std::string_view content);

// Creates `path`, which must not exist yet, with exactly `content`. Returns false, writing
// nothing, when something of that name exists already; throws run_failure naming `path` on
// any other failure, leaving no partial file behind.
bool write_new_file(const std::string& path, std::string_view content);

// Gives the file at `existing` (links followed) the further name `backup` (see
// atomic_file::link_backup), its folder put on disk after. Returns false when `backup` exists;
// throws run_failure naming `backup` when it cannot be made.
bool link_backup_file(const std::string& existing, const std::string& backup);

}  // namespace tessmark
