#include "common/run_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <random>
#include <utility>

namespace atomic_file {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view lock_prefix = ".run-";
constexpr std::string_view lock_suffix = ".lock";
constexpr std::size_t token_length = 10;

bool same_inode(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// flock() is not there: the file system does not lock (some network shares).
bool cannot_lock(int error) {
  return error == ENOLCK || error == EOPNOTSUPP || error == ENOSYS || error == EINVAL;
}

// One lock held in one folder, by as many writers as have temporary files there.
struct held_lock {
  fs::path file;
  int fd = -1;
  int users = 0;
};

// The locks this process holds, by folder (device and inode: one folder named two ways is one
// lock, as a second flock of this process on its own lock file would fail).
std::mutex locks_mutex;
std::map<std::pair<dev_t, ino_t>, held_lock>& held_locks() {
  static auto* locks = new std::map<std::pair<dev_t, ino_t>, held_lock>;
  return *locks;
}

void release(std::pair<dev_t, ino_t> key) {
  std::lock_guard<std::mutex> guard(locks_mutex);
  auto found = held_locks().find(key);
  if (found == held_locks().end() || --found->second.users > 0) return;
  // Removed while still locked, so that no sweep takes a lock file that is about to go.
  ::unlink(found->second.file.c_str());
  ::close(found->second.fd);
  held_locks().erase(found);
}

// Makes and locks the lock file `file`: 0 with `fd` set, or an errno. A lock file that a sweep
// removed between its opening and the lock is made again.
int make_lock(const fs::path& file, int& fd) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) return errno;
    int locked;
    do {
      locked = ::flock(fd, LOCK_EX);
    } while (locked != 0 && errno == EINTR);
    if (locked != 0) {
      const int error = errno;
      ::close(fd);
      fd = -1;
      ::unlink(file.c_str());
      return cannot_lock(error) ? 0 : error;
    }
    struct stat opened, named;
    if (::fstat(fd, &opened) == 0 && ::stat(file.c_str(), &named) == 0 &&
        same_inode(opened, named))
      return 0;
    ::close(fd);
  }
  fd = -1;
  return EAGAIN;
}

}  // namespace

const std::string& run_token() {
  static const std::string token = [] {
    static constexpr char alphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device device;
    std::uniform_int_distribution<std::size_t> pick(0, sizeof alphabet - 2);
    std::string text(token_length, 'a');
    for (char& c : text) c = alphabet[pick(device)];
    return text;
  }();
  return token;
}

std::string lock_name(std::string_view token) {
  std::string name(lock_prefix);
  name += token;
  name += lock_suffix;
  return name;
}

std::string_view lock_token(std::string_view name) {
  if (name.size() <= lock_prefix.size() + lock_suffix.size() ||
      name.substr(0, lock_prefix.size()) != lock_prefix ||
      name.substr(name.size() - lock_suffix.size()) != lock_suffix)
    return {};
  return name.substr(lock_prefix.size(), name.size() - lock_prefix.size() - lock_suffix.size());
}

int hold_run_lock(const fs::path& folder, std::shared_ptr<void>& hold) {
  hold.reset();
  struct stat status;
  if (::stat(folder.c_str(), &status) != 0) return errno;
  const std::pair<dev_t, ino_t> key{status.st_dev, status.st_ino};
  std::lock_guard<std::mutex> guard(locks_mutex);
  auto found = held_locks().find(key);
  if (found == held_locks().end()) {
    std::error_code ignored;
    held_lock lock;
    lock.file = fs::absolute(folder, ignored) / lock_name(run_token());
    if (const int error = make_lock(lock.file, lock.fd); error != 0) return error;
    if (lock.fd < 0) return 0;
    found = held_locks().emplace(key, std::move(lock)).first;
  }
  ++found->second.users;
  hold = std::shared_ptr<void>(nullptr, [key](void*) { release(key); });
  return 0;
}

run_judge::verdict run_judge::of(std::string_view token) {
  auto found = judged_.find(token);
  if (found != judged_.end()) return found->second.first;
  verdict result = verdict::running;
  const std::string name = lock_name(token);
  const int fd = ::openat(folder_fd_, name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) result = verdict::no_lock_file;
  } else if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
    result = verdict::ended;
  }
  const int kept = result == verdict::ended ? fd : -1;
  if (fd >= 0 && kept < 0) ::close(fd);
  judged_.emplace(std::string(token), std::make_pair(result, kept));
  return result;
}

run_judge::~run_judge() {
  for (const auto& [token, judged] : judged_) {
    if (judged.second < 0) continue;
    // Removed while locked: the run is over, and no one else takes it meanwhile.
    ::unlinkat(folder_fd_, lock_name(token).c_str(), 0);
    ::close(judged.second);
  }
}

}  // namespace atomic_file
