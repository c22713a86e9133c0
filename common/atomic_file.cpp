#include "common/atomic_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <mutex>
#include <random>
#include <set>
#include <vector>

namespace atomic_file {

namespace fs = std::filesystem;

namespace {

// Tags of the programs' temporary files; a stale one of either program is removed by both.
constexpr std::array<std::string_view, 3> known_tags = {"tessmark", "lvw", "report"};
constexpr std::string_view temporary_suffix = ".tmp";
constexpr std::size_t random_length = 6;

ssize_t real_write(int fd, const void* bytes, std::size_t size) { return ::write(fd, bytes, size); }
ssize_t real_read(int fd, void* bytes, std::size_t size) { return ::read(fd, bytes, size); }
int real_rename_new(const char* from, const char* to) {
  return ::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE);
}
void no_hook(const fs::path&) {}

constexpr system_calls real_calls = {real_write, ::fsync,    ::rename,        ::link,
                                     no_hook,    real_read, real_rename_new, ::fsync};
system_calls current_calls = real_calls;

// Mode bits for a file made new: what open() with 0666 would give under the umask. The umask
// can only be read by setting it, so two threads must not do this at once: one of them would
// read the 0 that the other has set for a moment, and could leave it set.
std::mutex umask_mutex;
mode_t new_file_mode() {
  std::lock_guard<std::mutex> lock(umask_mutex);
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

std::string random_characters() {
  static constexpr char alphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  thread_local std::mt19937_64 generator{std::random_device{}()};
  std::string text(random_length, 'a');
  for (char& c : text) c = alphabet[generator() % (sizeof alphabet - 1)];
  return text;
}

// Folders already swept in this sweep generation.
std::mutex sweep_mutex;
std::set<std::string> swept_folders;

void sweep_once(const fs::path& folder) {
  {
    std::lock_guard<std::mutex> lock(sweep_mutex);
    if (!swept_folders.insert(folder.string()).second) return;
  }
  remove_stale_temporaries(folder);
}

fs::path folder_of(const fs::path& target) {
  fs::path folder = target.parent_path();
  return folder.empty() ? fs::path(".") : folder;
}

// Puts `folder` on disk, so that a rename or a link made in it survives a power cut. A file
// system that cannot (EINVAL) keeps its folders its own way.
int sync_folder_of(const fs::path& target) {
  const int fd = ::open(folder_of(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno;
  errno = 0;
  int error = current_calls.fsync_folder(fd) == 0 ? 0 : errno;
  ::close(fd);
  if (error == EINVAL) error = 0;
  return error;
}

// Opens a temporary file of a fresh name in `folder`, exclusively, so that two writers never
// share one. Returns its descriptor, or -1 with errno set.
int open_temporary(const fs::path& folder, std::string_view tag, fs::path& temporary) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    temporary = folder / temporary_name(tag);
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

// What link() says on a file system that has no hard links (FAT, exFAT, some shares).
bool no_hard_links(int error) {
  return error == EPERM || error == EXDEV || error == ENOTSUP || error == EMLINK || error == ENOSYS;
}

}  // namespace

std::string error_text(int error) {
  return error != 0 ? std::strerror(error) : "the system gave no reason";
}

failure::failure(std::string file, step at, int error)
    : std::runtime_error(file + ": " + error_text(error)),
      file_(std::move(file)),
      at_(at),
      error_(error) {}

std::string failure::reason() const { return error_text(error_); }

system_calls& calls() { return current_calls; }
void restore_calls() { current_calls = real_calls; }

namespace {

file_identity identity_of(const struct stat& status) {
  file_identity identity;
  identity.exists = true;
  identity.device = static_cast<std::uint64_t>(status.st_dev);
  identity.inode = static_cast<std::uint64_t>(status.st_ino);
  identity.size = static_cast<std::uint64_t>(status.st_size);
  identity.modified_ns =
      static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec;
  return identity;
}

}  // namespace

file_identity identify(const fs::path& path) {
  struct stat status;
  if (::stat(path.c_str(), &status) != 0) return {};
  return identity_of(status);
}

namespace {

constexpr std::size_t read_chunk = 1 << 16;

// Opens the file `path` leads to for reading, only when it is a regular file; its size is then
// in `size`. Returns the descriptor, or -1 with `result` telling why.
int open_regular(const fs::path& path, read_result& result, std::size_t& size) {
  auto failed = [&result](read_result::status what, int error) {
    result.what = what;
    result.error = error;
    return -1;
  };
  // Without O_NONBLOCK, opening a FIFO waits for a writer; the type is known only once open.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return failed(read_result::status::cannot_open, errno);
  struct stat status;
  if (::fstat(fd, &status) != 0) {
    const int error = errno;
    ::close(fd);
    return failed(read_result::status::cannot_open, error);
  }
  if (!S_ISREG(status.st_mode)) {
    ::close(fd);
    return failed(read_result::status::not_regular, 0);
  }
  result.identity = identity_of(status);
  size = static_cast<std::size_t>(status.st_size);
  return fd;
}

// Reads from `fd` into `bytes`, retrying when a signal interrupts; 0 at the end, -1 with errno
// set when reading fails.
ssize_t read_some(int fd, char* bytes, std::size_t size) {
  for (;;) {
    errno = 0;
    const ssize_t n = current_calls.read(fd, bytes, size);
    if (n >= 0 || errno != EINTR) return n;
  }
}

}  // namespace

read_result read_regular(const fs::path& path, std::string& content) {
  read_result result;
  std::size_t size = 0;
  const int fd = open_regular(path, result, size);
  if (fd < 0) return result;
  // Read straight into the string, from the heap: a large buffer on the stack overflows the
  // small stack limits that some users run under.
  std::size_t used = 0;
  content.assign(size + 1, '\0');
  for (;;) {
    if (used == content.size()) content.resize(content.size() + read_chunk);
    const ssize_t n = read_some(fd, content.data() + used, content.size() - used);
    if (n < 0) {
      result.what = read_result::status::cannot_read;
      result.error = errno;
      ::close(fd);
      content.clear();
      return result;
    }
    if (n == 0) break;
    used += static_cast<std::size_t>(n);
  }
  content.resize(used);
  ::close(fd);
  return result;
}

read_result read_regular(const fs::path& path,
                         const std::function<void(std::string_view piece)>& take) {
  read_result result;
  std::size_t size = 0;
  const int fd = open_regular(path, result, size);
  if (fd < 0) return result;
  std::string buffer(read_chunk, '\0');
  for (;;) {
    const ssize_t n = read_some(fd, buffer.data(), buffer.size());
    if (n < 0) {
      result.what = read_result::status::cannot_read;
      result.error = errno;
      break;
    }
    if (n == 0) break;
    try {
      take(std::string_view(buffer.data(), static_cast<std::size_t>(n)));
    } catch (...) {
      ::close(fd);
      throw;
    }
  }
  ::close(fd);
  return result;
}

fs::path resolve_links(const fs::path& path) {
  std::error_code ec;
  if (!fs::is_symlink(fs::symlink_status(path, ec))) return path;
  fs::path resolved = fs::weakly_canonical(path, ec);
  return ec ? path : resolved;
}

std::string temporary_name(std::string_view tag) {
  std::string name = ".";
  name += tag;
  name += '-';
  name += std::to_string(static_cast<long>(::getpid()));
  name += '-';
  name += run_token();
  name += '-';
  name += random_characters();
  name += temporary_suffix;
  return name;
}

temporary_parts parse_temporary_name(std::string_view name) {
  if (name.size() < 2 || name[0] != '.') return {};
  if (name.size() <= temporary_suffix.size() ||
      name.substr(name.size() - temporary_suffix.size()) != temporary_suffix)
    return {};
  std::string_view rest = name.substr(1, name.size() - 1 - temporary_suffix.size());
  std::size_t dash = rest.find('-');
  if (dash == std::string_view::npos) return {};
  if (std::find(known_tags.begin(), known_tags.end(), rest.substr(0, dash)) == known_tags.end())
    return {};
  rest.remove_prefix(dash + 1);
  dash = rest.find('-');
  if (dash == std::string_view::npos) return {};
  long pid = 0;
  auto [end, error] = std::from_chars(rest.data(), rest.data() + dash, pid);
  if (error != std::errc() || end != rest.data() + dash || pid <= 0) return {};
  rest.remove_prefix(dash + 1);
  // The run token comes before the random characters; older builds wrote none.
  std::string_view token;
  if (const std::size_t last = rest.rfind('-'); last != std::string_view::npos) {
    token = rest.substr(0, last);
    rest.remove_prefix(last + 1);
    if (token.empty() || token.find('-') != std::string_view::npos) return {};
  }
  if (rest.size() != random_length) return {};
  return {pid, token};
}

long temporary_owner(std::string_view name) { return parse_temporary_name(name).owner; }

void remove_stale_temporaries(const fs::path& folder) noexcept {
  DIR* directory = ::opendir(folder.c_str());
  if (directory == nullptr) return;
  const long self = static_cast<long>(::getpid());
  const std::string& own_token = run_token();
  std::vector<std::string> names;
  while (const dirent* entry = ::readdir(directory)) names.emplace_back(entry->d_name);
  {
    run_judge runs(::dirfd(directory));
    for (const std::string& name : names) {
      const temporary_parts parts = parse_temporary_name(name);
      if (parts.owner <= 0) {
        // A lock file left by a run that ended without removing it goes too.
        const std::string_view token = lock_token(name);
        if (!token.empty() && token != own_token) runs.of(token);
        continue;
      }
      if (parts.token == own_token || (parts.token.empty() && parts.owner == self)) continue;
      // The lock is taken before any temporary file of its run is made, so a temporary file
      // whose lock file is missing is an older build's, or a run's that cannot lock there:
      // judged by its process. EPERM: the process runs under another user.
      if (parts.token.empty() || runs.of(parts.token) == run_judge::verdict::no_lock_file) {
        if (::kill(static_cast<pid_t>(parts.owner), 0) == 0 || errno != ESRCH) continue;
      } else if (runs.of(parts.token) != run_judge::verdict::ended) {
        continue;
      }
      ::unlinkat(::dirfd(directory), name.c_str(), 0);
    }
  }
  ::closedir(directory);
}

void sweep_again() noexcept {
  std::lock_guard<std::mutex> lock(sweep_mutex);
  swept_folders.clear();
}

writer::writer(std::string file, const fs::path& target, std::string_view tag)
    : file_(std::move(file)), target_(resolve_links(target)) {
  const fs::path folder = folder_of(target_);
  sweep_once(folder);
  // The run's lock comes first: a temporary file is never there without it.
  if (const int error = hold_run_lock(folder, folder_lock_); error != 0)
    throw failure(file_, step::create, error);
  fd_ = open_temporary(folder, tag, temporary_);
  if (fd_ < 0) {
    const int error = errno;
    temporary_.clear();
    throw failure(file_, step::create, error);
  }
  // The new file keeps the permissions of the one it replaces; it takes them once complete, so
  // that a parked file can be opened again whatever they are.
  struct stat old_file;
  if (::stat(target_.c_str(), &old_file) == 0 && S_ISREG(old_file.st_mode))
    mode_ = old_file.st_mode & 07777;
  else
    mode_ = new_file_mode();
}

writer::~writer() { abandon(); }

void writer::abandon() noexcept {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
  temporary_.clear();
  folder_lock_.reset();
}

void writer::fail(step at, int error) {
  abandon();
  throw failure(file_, at, error);
}

void writer::write(std::string_view bytes) {
  if (fd_ < 0 || finished_) fail(step::write, EBADF);
  buffer_ += bytes;
  if (buffer_.size() >= (1u << 16)) flush_buffer();
}

void writer::flush_buffer() {
  std::size_t done = 0;
  while (done < buffer_.size()) {
    errno = 0;
    const ssize_t n = current_calls.write(fd_, buffer_.data() + done, buffer_.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) fail(step::write, n == 0 ? ENOSPC : errno);
    done += static_cast<std::size_t>(n);
  }
  buffer_.clear();
}

void writer::expect(const file_identity& identity) {
  check_identity_ = true;
  expected_ = identity;
}

void writer::park() {
  if (finished_ || parked_) return;
  if (fd_ < 0) fail(step::write, EBADF);
  flush_buffer();
  std::string().swap(buffer_);
  const int fd = fd_;
  fd_ = -1;
  errno = 0;
  if (::close(fd) != 0) fail(step::write, errno);
  parked_ = true;
}

void writer::finish() {
  if (finished_) return;
  if (parked_ && !sync_file_) {
    // Complete and closed already: nothing is left to do but the rename.
    ::chmod(temporary_.c_str(), mode_);
    finished_ = true;
    return;
  }
  if (parked_) {
    // Read-only will do: fsync puts the file on disk through any descriptor of it.
    errno = 0;
    fd_ = ::open(temporary_.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) fail(step::write, errno);
    parked_ = false;
  }
  if (fd_ < 0) fail(step::write, EBADF);
  flush_buffer();
  std::string().swap(buffer_);  // a finished file may wait long for its commit
  ::fchmod(fd_, mode_);
  // On disk before it replaces the old file, so that a crash leaves one of the two whole. The
  // descriptor is closed whatever fsync says.
  errno = 0;
  bool failed = sync_file_ && current_calls.fsync(fd_) != 0;
  int error = failed ? errno : 0;
  errno = 0;
  if (::close(fd_) != 0 && !failed) {
    failed = true;
    error = errno;
  }
  fd_ = -1;
  if (failed) fail(step::write, error);
  finished_ = true;
}

void writer::commit() {
  finish();
  current_calls.before_replace(target_);
  if (check_identity_ && identify(target_) != expected_) fail(step::changed, 0);
  errno = 0;
  if (current_calls.rename(temporary_.c_str(), target_.c_str()) != 0) fail(step::replace, errno);
  temporary_.clear();
  folder_lock_.reset();
  if (sync_folder_) {
    if (const int error = sync_folder_of(target_); error != 0) fail(step::write, error);
  }
}

void write_whole(std::string file, const fs::path& target, std::string_view content,
                 std::string_view tag, bool sync_folder) {
  writer out(std::move(file), target, tag);
  if (sync_folder) out.sync_folder();
  out.write(content);
  out.commit();
}

// Puts the complete file that `out` holds under `path`, which must not exist yet (see
// create_new).
bool place_new(writer& out, const fs::path& path, bool sync_folder) {
  // Put on disk under the temporary name, then linked under the final one: link() refuses a
  // name that exists, so the file appears whole or not at all and nothing is overwritten.
  out.flush_buffer();
  ::fchmod(out.fd_, out.mode_);
  errno = 0;
  if (sync_folder && current_calls.fsync(out.fd_) != 0) out.fail(step::write, errno);
  errno = 0;
  const int closed = ::close(out.fd_);
  out.fd_ = -1;
  if (closed != 0) out.fail(step::write, errno);
  errno = 0;
  auto synced = [&out, &path, sync_folder] {
    if (!sync_folder) return true;
    if (const int error = sync_folder_of(path); error != 0) out.fail(step::write, error);
    return true;
  };
  if (current_calls.link(out.temporary_.c_str(), path.c_str()) != 0) {
    int error = errno;
    // Without hard links, a rename that refuses an existing name does the same.
    if (no_hard_links(error)) {
      errno = 0;
      if (current_calls.rename_new(out.temporary_.c_str(), path.c_str()) == 0) {
        out.temporary_.clear();
        return synced();
      }
      if (errno == EEXIST) error = EEXIST;
    }
    if (error == EEXIST) {
      out.abandon();
      return false;
    }
    out.fail(step::replace, error);
  }
  out.abandon();  // removes the temporary name; the file stays under `path`
  return synced();
}

bool create_new(std::string file, const fs::path& path, std::string_view content,
                std::string_view tag, bool sync_folder) {
  std::error_code ec;
  if (fs::exists(fs::symlink_status(path, ec))) return false;
  writer out(std::move(file), path, tag);
  out.write(content);
  return place_new(out, path, sync_folder);
}

bool link_backup(std::string file, const fs::path& existing, const fs::path& backup,
                 std::string_view tag, bool sync_folder) {
  const fs::path source = resolve_links(existing);
  errno = 0;
  if (current_calls.link(source.c_str(), backup.c_str()) == 0) {
    if (sync_folder) {
      if (const int error = sync_folder_of(backup); error != 0)
        throw failure(std::move(file), step::write, error);
    }
    return true;
  }
  const int error = errno;
  if (error == EEXIST) return false;
  // File systems without hard links (FAT, some network shares): a whole copy instead, made
  // piece by piece, so that a record file of hundreds of megabytes is never held in memory.
  if (!no_hard_links(error)) throw failure(std::move(file), step::create, error);
  std::error_code ec;
  if (fs::exists(fs::symlink_status(backup, ec))) return false;
  writer out(file, backup, tag);
  const read_result read =
      read_regular(source, [&out](std::string_view piece) { out.write(piece); });
  if (read.what != read_result::status::done)
    throw failure(std::move(file), step::create, read.error != 0 ? read.error : EINVAL);
  return place_new(out, backup, sync_folder);
}

}  // namespace atomic_file
