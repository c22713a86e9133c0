// The one way both programs replace a file that someone may care about: written in full to a
// temporary file in the same folder and renamed over the old file, so that a crash or a full
// disk leaves the old file or the new one whole, never half of each. What a person typed is put
// on disk, with its folder, before the rename is reported done; what can be made again (derived
// outputs) is not, as compilers do not, so that a power cut may leave such a file empty or short
// but never costs anyone their work. Backups
// are hard links, made whole or not at all. Temporary files carry the id of the process that
// writes them and the random token of its run, whose lock file in the same folder the process
// holds while it has temporary files there, so that a later run can tell a crashed writer's
// leftovers from a live one's, also one in another PID namespace or on another host.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "common/run_lock.h"

namespace atomic_file {

// Where writing a file failed.
enum class step {
  create,   // the temporary file could not be made
  write,    // writing, putting on disk or closing it failed
  replace,  // the rename over the target failed
  changed,  // the target is no longer the file that was read (see writer::expect)
};

// A file that could not be written. Each program words the message its own way; `file` is the
// target as the caller named it.
class failure : public std::runtime_error {
 public:
  failure(std::string file, step at, int error);
  const std::string& file() const { return file_; }
  step at() const { return at_; }
  int error() const { return error_; }
  // The system's reason, or "the system gave no reason" when a call failed without one.
  std::string reason() const;

 private:
  std::string file_;
  step at_;
  int error_;
};

// The system's text for `error`; a failing call that left errno at 0 gives no reason, and
// "Success" would be a lie.
std::string error_text(int error);

// The calls through which the writer touches the disk. Tests put failing ones in their place so
// that every failure path is exercised without root or a full disk; `before_replace` runs just
// before the target's identity is checked and the rename is made.
struct system_calls {
  ssize_t (*write)(int fd, const void* bytes, std::size_t size);
  int (*fsync)(int fd);
  int (*rename)(const char* from, const char* to);
  int (*link)(const char* existing, const char* name);
  void (*before_replace)(const std::filesystem::path& target);
  ssize_t (*read)(int fd, void* bytes, std::size_t size);
  // A rename that fails with EEXIST rather than replace `to`.
  int (*rename_new)(const char* from, const char* to);
  // Puts a folder (its descriptor) on disk, after a rename or a link that put typed work in it.
  int (*fsync_folder)(int fd);
};
system_calls& calls();
// Puts the real calls back.
void restore_calls();

// What tells one file from another that took its place: device, inode, size and modification
// time of the file a path leads to (links followed). `exists` is false when nothing is there.
struct file_identity {
  bool exists = false;
  std::uint64_t device = 0, inode = 0, size = 0;
  std::int64_t modified_ns = 0;
  bool operator==(const file_identity&) const = default;
};
file_identity identify(const std::filesystem::path& path);

// What read_regular found.
struct read_result {
  enum class status {
    done,         // the whole file is read
    cannot_open,  // see `error`; ENOENT when nothing is there (a dangling link included)
    not_regular,  // a folder, FIFO, device or socket: not read at all
    cannot_read,  // opened, but reading failed; see `error`
  };
  status what = status::done;
  int error = 0;           // the errno of a failure
  file_identity identity;  // of the file read, as it was when opened
};

// Reads the whole of the file `path` leads to (links followed) into `content`. Only a regular
// file is read: a FIFO would block for ever and a device such as /dev/zero never end, so
// anything else is refused before a byte is read, also when it takes the file's place between
// a look at the path and the opening.
read_result read_regular(const std::filesystem::path& path, std::string& content);
// The same, piece by piece: `take` is handed each piece as it is read (a view that lasts only
// for the call), so that a large file is never held whole. What `take` throws is thrown on.
read_result read_regular(const std::filesystem::path& path,
                         const std::function<void(std::string_view piece)>& take);

// The file a path leads to: a link (or a chain of them) is followed, so that the file it points
// to is replaced and the link stays; the path as it is otherwise, also when the link dangles.
std::filesystem::path resolve_links(const std::filesystem::path& path);

// Temporary names: "." + tag + "-" + process id + "-" + run token + "-" + six random
// characters + ".tmp". Short whatever the target's name, hidden, and never holding ".lorvan",
// so that one left behind is never taken for a record file. `tag` is one of the known tags
// ("tessmark", "lvw", "report").
std::string temporary_name(std::string_view tag);
// What a temporary name tells: the writing process and its run token, which is empty in the
// names of older builds ("." + tag + "-" + process id + "-" + six characters + ".tmp").
struct temporary_parts {
  long owner = -1;  // -1 when the name is no temporary name
  std::string_view token;
};
temporary_parts parse_temporary_name(std::string_view name);
// The process id written in a temporary name, or -1 when the name is not one.
long temporary_owner(std::string_view name);

// Removes the temporary files in `folder` of runs that have ended: those whose run's lock can
// be taken at once (its lock file goes with them), and those with no lock file (older builds)
// whose process no longer exists. Those of a run that still holds its lock (a concurrent
// writer, in this or another PID namespace, this process) are never touched.
void remove_stale_temporaries(const std::filesystem::path& folder) noexcept;

// Writers sweep each folder they write into once (remove_stale_temporaries); after this call
// they sweep each folder again once. A run calls it at its start.
void sweep_again() noexcept;

// One file, written in full to a temporary file beside its target and renamed over the target
// by commit(); until then the old file is untouched. Without commit(), or when commit() fails,
// the temporary file is removed. Every failure throws `failure`.
class writer {
 public:
  // `file` names the target in messages; `target` is the path replaced (links followed).
  writer(std::string file, const std::filesystem::path& target, std::string_view tag);
  ~writer();
  writer(const writer&) = delete;
  writer& operator=(const writer&) = delete;

  void write(std::string_view bytes);
  // commit() replaces the target only while it is still the file `identity` describes (or
  // still absent, when it describes none); else it throws step::changed and leaves it alone.
  void expect(const file_identity& identity);
  // finish() puts the file on disk before the rename: without it, a power cut soon after may
  // leave the target empty or short, which is fine for what can be made again.
  void sync_file() { sync_file_ = true; }
  // sync_file(), and commit() also puts the folder on disk after the rename, before it returns,
  // so that a power cut cannot bring back the old file: for what a person typed.
  void sync_folder() { sync_file_ = sync_folder_ = true; }
  // Writes what is buffered and closes the file without waiting for the disk, so that a file
  // waiting for finish() on another thread holds no descriptor and no buffer. Nothing more can
  // be written.
  void park();
  // Writes what is buffered, puts the file on disk (see sync_file) and closes it (a parked file is
  // opened again for it): all that commit() then has left to do is the check and the rename, so
  // that a file made on one thread can wait, holding no descriptor and no buffer, to be put in
  // place by another. Nothing more can be written.
  void finish();
  // finish(), then the rename over the target.
  void commit();
  // The file that commit() replaces.
  const std::filesystem::path& target() const { return target_; }

 private:
  friend bool place_new(writer&, const std::filesystem::path&, bool);

  void flush_buffer();
  void abandon() noexcept;
  [[noreturn]] void fail(step at, int error);

  std::string file_;
  std::filesystem::path target_, temporary_;
  int fd_ = -1;
  std::string buffer_;
  mode_t mode_ = 0600;  // given to the file once it is complete
  bool parked_ = false;
  bool finished_ = false;
  bool check_identity_ = false;
  bool sync_file_ = false;
  bool sync_folder_ = false;
  file_identity expected_;
  // Holds the run's lock in the target's folder while the temporary file exists.
  std::shared_ptr<void> folder_lock_;
};

// Replaces `target` with exactly `content` (see writer); with `sync_folder`, the file and its
// folder are put on disk (see writer::sync_folder), else neither.
void write_whole(std::string file, const std::filesystem::path& target, std::string_view content,
                 std::string_view tag, bool sync_folder = false);

// Creates `path`, which must not exist yet, with exactly `content`, whole or not at all: the
// bytes go to a temporary file first, which is then linked under `path` (on a file system
// without hard links, renamed to it by a rename that refuses an existing name). Returns false,
// writing nothing, when something of that name exists; throws `failure` naming `file` otherwise.
// With `sync_folder`, the file is put on disk before the link and the folder after it.
bool create_new(std::string file, const std::filesystem::path& path, std::string_view content,
                std::string_view tag, bool sync_folder = false);

// Gives the file at `existing` (links followed) the further name `backup`, which must not exist
// yet: a hard link, which costs nothing and is made whole or not at all. Where the file system
// has no hard links, a copy made through create_new. Returns false when `backup` exists; throws
// `failure` naming `file` otherwise. With `sync_folder`, the folder is put on disk after the
// link (and a copy before it), so that the backup of someone's work survives a power cut. The
// copy is made piece by piece, so that a large file is never held whole.
bool link_backup(std::string file, const std::filesystem::path& existing,
                 const std::filesystem::path& backup, std::string_view tag,
                 bool sync_folder = false);

}  // namespace atomic_file
