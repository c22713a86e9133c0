/*
 * Runs queued tasks on a fixed set of threads, first in, first out. `mutex_` guards the queue and
 * the stop flag, and run() wakes one worker per task.
 */
#include "converter/writers/output_flushers.h"

#include <system_error>
#include <utility>

namespace tessmark {

output_flushers::output_flushers(unsigned threads) {
  try {
    for (unsigned k = 0; k < threads; ++k) threads_.emplace_back([this] { work(); });
  } catch (const std::system_error&) {
    // No more threads to be had: those started do the work, or else the callers.
  }
}

output_flushers::~output_flushers() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Set under the lock, so a worker cannot miss it between testing the condition and falling
    // asleep.
    stopping_ = true;
  }
  queued_.notify_all();
  for (std::thread& thread : threads_) thread.join();
}

std::shared_future<void> output_flushers::run(std::function<void()> task) {
  std::packaged_task<void()> packaged(std::move(task));
  std::shared_future<void> done = packaged.get_future().share();
  if (threads_.empty()) {
    packaged();
    return done;
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    tasks_.push_back(std::move(packaged));
  }
  queued_.notify_one();
  return done;
}

void output_flushers::work() {
  for (;;) {
    std::packaged_task<void()> task;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      queued_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
      // Empty here means stopping: queued tasks are still done before a worker ends.
      if (tasks_.empty()) return;
      task = std::move(tasks_.front());
      tasks_.pop_front();
    }
    // Runs unlocked, so other workers can take tasks meanwhile; an exception goes into the task's
    // future.
    task();
  }
}

}  // namespace tessmark
