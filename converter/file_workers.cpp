#include "converter/file_workers.h"

#include <algorithm>
#include <system_error>
#include <utility>

namespace tessmark {

file_workers::file_workers(std::size_t count, unsigned threads,
                           std::vector<std::ptrdiff_t> waits_for, convert_function convert)
    : count_(count), waits_for_(std::move(waits_for)), convert_(std::move(convert)), done_(count) {
  // No more workers than files. Even one worker runs ahead of the commits, which wait for the
  // disk.
  if (threads > count) threads = static_cast<unsigned>(count);
  window_ = files_per_worker * std::max(threads, 1u);
  try {
    for (unsigned k = 0; k < threads; ++k) threads_.emplace_back([this] { work(); });
  } catch (const std::system_error&) {
    // The system gives no more threads: those started do the work, or else the calling thread.
  }
}

file_workers::~file_workers() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  for (std::thread& thread : threads_) thread.join();
}

bool file_workers::may_start(std::size_t index) const {
  if (index >= committed_ + window_) return false;
  const std::ptrdiff_t before = waits_for_[index];
  return before < 0 || static_cast<std::size_t>(before) >= index ||
         static_cast<std::size_t>(before) < committed_;
}

void file_workers::work() {
  std::unique_ptr<tessmark_state> state;
  for (;;) {
    std::size_t index = 0;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      changed_.wait(lock, [this] { return stopping_ || next_ >= count_ || may_start(next_); });
      if (stopping_ || next_ >= count_) return;
      index = next_++;
    }
    std::unique_ptr<converted_file> file;
    try {
      if (!state) state = std::make_unique<tessmark_state>();
      file = std::make_unique<converted_file>(convert_(index, *state));
    } catch (...) {
      // Out of memory, most likely: the run ends at this file, as it would on one thread.
      file = std::make_unique<converted_file>();
      file->error = std::current_exception();
    }
    {
      std::lock_guard<std::mutex> lock(mutex_);
      done_[index] = std::move(file);
    }
    changed_.notify_all();
  }
}

converted_file file_workers::take(std::size_t index) {
  if (threads_.empty()) {
    if (!own_state_) own_state_ = std::make_unique<tessmark_state>();
    return convert_(index, *own_state_);
  }
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [this, index] { return done_[index] != nullptr; });
  converted_file file = std::move(*done_[index]);
  done_[index].reset();
  return file;
}

void file_workers::committed(std::size_t index) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    committed_ = index + 1;
  }
  changed_.notify_all();
}

}  // namespace tessmark
