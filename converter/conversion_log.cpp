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

void conversion_log::fatal_without_log(const std::string& message, const std::string& where) {
  ui_.show_fatal_message(where_or_current(where), message);
  throw fatal_stop(message);
}

}  // namespace tessmark
