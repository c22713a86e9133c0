/*
 * Queues what one input file's conversion reports and writes as entries in call order, and works
 * through them in commit(). An added output goes through finish(), which completes it at once or
 * parks it until seal() sends the whole batch to a flusher; a shared future ties the entry to that
 * work. A thread-local pointer, set by staging, is how output_stream::done() finds the commit to
 * hand itself to.
 */
#include "converter/writers/file_commit.h"

#include <utility>

namespace tessmark {

namespace {
thread_local file_commit* current_commit = nullptr;
}  // namespace

void file_commit::record(ui_event event) {
  entries_.emplace_back();
  entries_.back().event = std::move(event);
}

void file_commit::show_message(const std::string& text) {
  record({ui_event::kind::message, text, {}, false});
}
void file_commit::set_caption(const std::string& text) {
  record({ui_event::kind::caption, text, {}, false});
}
void file_commit::set_busy(bool busy) { record({ui_event::kind::busy, {}, {}, busy}); }
void file_commit::log_cleared() { record({ui_event::kind::log_cleared, {}, {}, false}); }
void file_commit::log_added(const std::string& line) {
  record({ui_event::kind::log_added, line, {}, false});
}
void file_commit::show_fatal_message(const std::string& where, const std::string& text) {
  record({ui_event::kind::fatal_message, text, where, false});
}
void file_commit::show_summary(const std::string& line) {
  record({ui_event::kind::summary, line, {}, false});
}
void file_commit::show_file_error(const std::string& line) {
  record({ui_event::kind::file_error, line, {}, false});
}

namespace {

// A failure is stored in the promise instead of leaving the flusher thread; get() on the future
// throws it again.
void finish_into(output_stream& out, std::promise<void>& done) {
  try {
    out.finish();
    done.set_value();
  } catch (...) {
    done.set_exception(std::current_exception());
  }
}

}  // namespace

std::shared_future<void> file_commit::finish(std::shared_ptr<output_stream> out) {
  std::promise<void> done;
  std::shared_future<void> finished = done.get_future().share();
  if (flushers_ == nullptr) {
    finish_into(*out, done);
  } else {
    // Closed while it waits, so that the files converted ahead do not pile up descriptors.
    out->park();
    unfinished_.push_back({std::move(out), std::move(done)});
  }
  return finished;
}

void file_commit::seal() {
  if (unfinished_.empty()) return;
  // One task for the whole file: a thread is woken once per file, not once per output. The
  // task keeps the outputs while it works on them, whatever becomes of this commit.
  auto outputs = std::make_shared<std::vector<unfinished>>(std::move(unfinished_));
  unfinished_.clear();
  flushers_->run([outputs] {
    // Each output has its own promise, so one that fails does not keep the next from being
    // finished.
    for (unfinished& output : *outputs) finish_into(*output.out, output.done);
  });
}

void file_commit::add_output(std::shared_ptr<output_stream> out) {
  // Comes before the entry is made: if parking throws, no entry is left without its output.
  std::shared_future<void> finished = finish(out);
  entries_.emplace_back();
  entries_.back().output = std::move(out);
  entries_.back().finished = std::move(finished);
}

void file_commit::add_action(std::function<void(conversion_log& log)> action) {
  entries_.emplace_back();
  entries_.back().action = std::move(action);
}

void file_commit::commit(conversion_log& log) {
  // Without this, an unsealed output would still sit in `unfinished_` and the get() below would
  // wait forever.
  seal();
  // Held locally, so a throw part way drops the remaining entries.
  std::vector<entry> entries = std::move(entries_);
  entries_.clear();
  for (entry& e : entries) {
    if (e.event) {
      log.replay(*e.event);
    } else if (e.output) {
      // Waits for the flusher and throws its failure before the rename can happen.
      e.finished.get();
      e.output->commit();
      e.output.reset();
    } else if (e.action) {
      e.action(log);
    }
  }
}

// Stagings on a thread may nest: each puts back the commit it found, so they must end in reverse
// order, on the thread that made them.
staging::staging(file_commit& commit) : outer_(current_commit) { current_commit = &commit; }
staging::~staging() { current_commit = outer_; }

file_commit* staged_commit() { return current_commit; }

}  // namespace tessmark
