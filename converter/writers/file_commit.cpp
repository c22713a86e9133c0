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

std::shared_future<void> file_commit::finish(std::shared_ptr<output_stream> out) {
  // The task keeps the output while it works on it, whatever becomes of this commit.
  auto task = [out] { out->finish(); };
  if (flushers_ != nullptr) return flushers_->run(std::move(task));
  std::promise<void> done;
  try {
    task();
    done.set_value();
  } catch (...) {
    done.set_exception(std::current_exception());
  }
  return done.get_future().share();
}

void file_commit::add_output(std::shared_ptr<output_stream> out) {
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
  std::vector<entry> entries = std::move(entries_);
  entries_.clear();
  for (entry& e : entries) {
    if (e.event) {
      log.replay(*e.event);
    } else if (e.output) {
      e.finished.get();
      e.output->commit();
      e.output.reset();
    } else if (e.action) {
      e.action(log);
    }
  }
}

staging::staging(file_commit& commit) : outer_(current_commit) { current_commit = &commit; }
staging::~staging() { current_commit = outer_; }

file_commit* staged_commit() { return current_commit; }

}  // namespace tessmark
