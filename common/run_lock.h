// The lock by which a writing process tells that its temporary files are live. Each process
// has a random run token; in each folder where it has temporary files it holds an flock on
// the lock file named by its token. A sweep removes another run's temporary files only when it
// can take that run's lock at once, so a live writer in another PID namespace, or on another
// host sharing the folder, keeps its files whatever its process id says here.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace atomic_file {

// This process's run token: random, the same for its whole life.
const std::string& run_token();
// The name of the lock file of the run `token` in a folder: ".run-" + token + ".lock".
std::string lock_name(std::string_view token);
// The token of a lock file's name, or empty when the name is no lock file's.
std::string_view lock_token(std::string_view name);

// Takes this run's lock in `folder` and keeps it while `hold` or a copy of it lives (the lock
// file then goes). Returns 0, or the errno of a lock file that cannot be made. On a file system
// without flock, `hold` stays empty and 0 is returned: the temporary files there are then
// judged by their process id alone, as those of older builds.
int hold_run_lock(const std::filesystem::path& folder, std::shared_ptr<void>& hold);

// Tells, for the folder `folder_fd` names, whether another run has ended; the lock files of
// those found ended go when the judge does.
class run_judge {
 public:
  explicit run_judge(int folder_fd) : folder_fd_(folder_fd) {}
  ~run_judge();
  run_judge(const run_judge&) = delete;
  run_judge& operator=(const run_judge&) = delete;

  enum class verdict {
    running,       // its lock is held (or cannot be tried)
    ended,         // its lock was taken at once
    no_lock_file,  // nothing to judge by
  };
  verdict of(std::string_view token);

 private:
  int folder_fd_;
  std::map<std::string, std::pair<verdict, int>, std::less<>> judged_;  // token -> verdict, fd
};

}  // namespace atomic_file
