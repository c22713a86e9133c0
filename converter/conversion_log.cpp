/*
 * Holds the lines of a run and the findings of its current file, and passes messages on to a
 * run_ui. A finding goes through keep(), which fills in the file and stores it; the text shown or
 * logged is then taken from the stored copy. set_current_file() has to come before the findings of
 * a file, since it empties the list.
 */
#include "converter/conversion_log.h"

#include <utility>

namespace tessmark {

void conversion_log::clear() {
  lines_.clear();
  file_errors_ = 0;
  ui_.log_cleared();
}

void conversion_log::log_line(const std::string& line) {
  lines_.push_back(line);
  ui_.log_added(line);
}

// The base class is initialised first, so the message is read before the finding is moved from.
fatal_stop::fatal_stop(finding found)
    : std::runtime_error(found.message()), found_(std::move(found)) {}

run_failure::run_failure(const std::string& message) : std::runtime_error(message) {
  found_.text = message;
}

run_failure::run_failure(finding found)
    : std::runtime_error(found.place() + found.message()), found_(std::move(found)) {}

void conversion_log::set_current_file(const std::string& path) {
  current_file_ = path;
  findings_.clear();
}

// The reference points into findings_ and holds only until the next finding or file.
const finding& conversion_log::keep(finding found) {
  if (found.file.empty()) found.file = current_file_;
  findings_.push_back(std::move(found));
  return findings_.back();
}

void conversion_log::warning(finding found, bool shown) {
  const finding& kept = keep(std::move(found));
  if (shown) log_line("\t" + kept.message());
}

void conversion_log::error(finding found) {
  const finding& kept = keep(std::move(found));
  const std::string message = kept.message();
  ui_.show_message(message);
  log_line("\t" + message);
}

void conversion_log::file_error(const std::string& message) {
  ++file_errors_;
  ui_.show_file_error(message);
  log_line("\t" + message);
}

void conversion_log::fatal(finding found) {
  const finding& kept = keep(std::move(found));
  const std::string message = kept.message();
  ui_.show_fatal_message(kept.place(), message);
  log_line("\t" + message);
  // Throws a copy, so the exception does not depend on findings_.
  throw fatal_stop(kept);
}

void conversion_log::fatal_unlogged(finding found) {
  const finding& kept = keep(std::move(found));
  ui_.show_fatal_message(kept.place(), kept.message());
  throw fatal_stop(kept);
}

void conversion_log::replay(const ui_event& event) {
  switch (event.what) {
    case ui_event::kind::message:
      ui_.show_message(event.text);
      break;
    case ui_event::kind::caption:
      ui_.set_caption(event.text);
      break;
    case ui_event::kind::busy:
      ui_.set_busy(event.busy);
      break;
    case ui_event::kind::log_cleared:
      clear();
      break;
    case ui_event::kind::log_added:
      log_line(event.text);
      break;
    case ui_event::kind::fatal_message:
      ui_.show_fatal_message(event.where, event.text);
      break;
    case ui_event::kind::summary:
      ui_.show_summary(event.text);
      break;
    // Does not call file_error(), which would also log: the log line has its own log_added event.
    case ui_event::kind::file_error:
      ++file_errors_;
      ui_.show_file_error(event.text);
      break;
  }
}

}  // namespace tessmark
