// Threads that put finished outputs on disk while a run goes on converting and committing. An
// output that holds typed work (and, with --fsync, every output) is flushed (fsync) before it
// replaces its old file, and a flush waits for the disk; a disk takes many flushes at once
// about as fast as one, so they are made side by side, more of them than there are cores. An
// output that is not flushed costs them nothing but the hand-over.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

namespace tessmark {

class output_flushers {
 public:
  static constexpr unsigned default_threads = 8;

  explicit output_flushers(unsigned threads = default_threads);
  // Does what is queued, then ends the threads.
  ~output_flushers();
  output_flushers(const output_flushers&) = delete;
  output_flushers& operator=(const output_flushers&) = delete;

  // Runs `task` on one of the threads (on the calling thread when none could be started); the
  // future tells when it is done and holds what it threw.
  std::shared_future<void> run(std::function<void()> task);

 private:
  void work();

  std::mutex mutex_;
  std::condition_variable queued_;
  std::deque<std::packaged_task<void()>> tasks_;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace tessmark
