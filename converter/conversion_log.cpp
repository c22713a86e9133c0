#include "converter/conversion_log.h"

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

void conversion_log::report_error(const std::string& message) {
  ui_.show_message(message);
  log_line("\t" + message);
}

void conversion_log::file_error(const std::string& message) {
  ++file_errors_;
  ui_.show_file_error(message);
  log_line("\t" + message);
}

std::string conversion_log::where_or_current(const std::string& where) const {
  if (!where.empty() || current_file_.empty()) return where;
  return current_file_ + ": ";
}

void conversion_log::fatal_error(const std::string& message, const std::string& where) {
  ui_.show_fatal_message(where_or_current(where), message);
  log_line("\t" + message);
  throw fatal_stop(message);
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
    case ui_event::kind::file_error:
      ++file_errors_;
      ui_.show_file_error(event.text);
      break;
  }
}

void conversion_log::fatal_without_log(const std::string& message, const std::string& where) {
  ui_.show_fatal_message(where_or_current(where), message);
  throw fatal_stop(message);
}

}  // namespace tessmark
