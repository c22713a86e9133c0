// The files of a run converted on worker threads ahead of the run, and handed to it in the
// order given. The run commits each file before it takes the next; a worker starts a file only
// while it is not too far ahead of the last file committed, so that the files waiting for
// their commit stay few, and only once the earlier file it depends on has been committed.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "converter/model.h"
#include "converter/writers/file_commit.h"

namespace tessmark {

// One file converted and waiting for its commit.
struct converted_file {
  std::unique_ptr<file_commit> commit;
  std::exception_ptr error;  // what ended the file's conversion, thrown after its commit
  // The file's share of the run-wide lists, added in file order at its commit.
  shape_tally shapes;
  std::vector<std::string> dis_relations;
  std::vector<std::shared_ptr<const disrpt_share>> disrpt_shares;
};

class file_workers {
 public:
  // Converts file `index` with `state`, a state of the thread's own; must not throw.
  using convert_function = std::function<converted_file(std::size_t index, tessmark_state& state)>;
  static constexpr std::size_t files_per_worker = 4;

  // `threads` workers for `count` files (when the system gives no thread, take() converts each
  // file on the calling thread); file k starts only once file waits_for[k] is committed (none
  // when negative or not earlier).
  file_workers(std::size_t count, unsigned threads, std::vector<std::ptrdiff_t> waits_for,
               convert_function convert);
  // Tells the workers to stop, waits for them, and drops the files not taken: their outputs,
  // written only to temporary files, go with them.
  ~file_workers();
  file_workers(const file_workers&) = delete;
  file_workers& operator=(const file_workers&) = delete;

  // File `index` once it is converted; files are taken in order, each after the commit of the
  // one before.
  converted_file take(std::size_t index);
  // File `index` is committed.
  void committed(std::size_t index);

 private:
  bool may_start(std::size_t index) const;
  void work();

  const std::size_t count_;
  const std::vector<std::ptrdiff_t> waits_for_;
  const convert_function convert_;
  std::size_t window_ = files_per_worker;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::size_t next_ = 0;       // the next file a worker starts
  std::size_t committed_ = 0;  // files committed: all before this one
  bool stopping_ = false;
  std::vector<std::unique_ptr<converted_file>> done_;
  std::vector<std::thread> threads_;
  std::unique_ptr<tessmark_state> own_state_;  // converting on the calling thread
};

}  // namespace tessmark
