// The conversion log and the small user-interface port through which a run shows messages,
// captions, the busy state and the log, with the two exceptions that end a run or the program.
// The readers and the repair passes see only this, never the run itself: they hand it their
// findings, and it tells them.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <vector>

#include "converter/finding.h"

namespace tessmark {

// Implemented by the window, the command line and the tests.
class run_ui {
 public:
  virtual ~run_ui() = default;
  // A modal message box with an OK button; returns when it is closed.
  virtual void show_message(const std::string& text) = 0;
  virtual void set_caption(const std::string& text) = 0;
  // Busy: the window disabled and the "Go!" button reading "Wait...".
  virtual void set_busy(bool busy) = 0;
  virtual void log_cleared() = 0;
  virtual void log_added(const std::string& line) = 0;
  // A fatal error: `where` names the file, and the line where it is known ("t01.rs3:40: ").
  // The message box shows the message alone; a console may put `where` in front.
  virtual void show_fatal_message(const std::string& where, const std::string& text) {
    (void)where;
    show_message(text);
  }
  // A line of the run's summary (annotations kept, backups made); it is also in the log.
  virtual void show_summary(const std::string& line) { (void)line; }
  // An error that leaves some outputs of one file unwritten while the run goes on; it is also
  // in the log. A console shows it on standard error.
  virtual void show_file_error(const std::string& line) { (void)line; }
};

// A user interface that shows nothing, for runs whose findings are told another way.
class silent_ui : public run_ui {
 public:
  void show_message(const std::string&) override {}
  void set_caption(const std::string&) override {}
  void set_busy(bool) override {}
  void log_cleared() override {}
  void log_added(const std::string&) override {}
};

// One thing told to a run_ui, as a value: a file converted on a worker thread is told to a
// recorder, and what it was told is told again to the run's own log in its turn.
struct ui_event {
  enum class kind {
    message,        // show_message(text)
    caption,        // set_caption(text)
    busy,           // set_busy(busy)
    log_cleared,    // log_cleared()
    log_added,      // log_added(text)
    fatal_message,  // show_fatal_message(where, text)
    summary,        // show_summary(text)
    file_error,     // show_file_error(text)
  };
  kind what = kind::message;
  std::string text;
  std::string where;
  bool busy = false;
};

// Ends the program: the message has been shown (and logged, where the step logs it). The
// message is the finding's.
class fatal_stop : public std::runtime_error {
 public:
  explicit fatal_stop(finding found);
  const finding& found() const { return found_; }

 private:
  finding found_;
};

// Ends the run: an unreadable file, an invalid integer, an output that cannot be written.
// The message names the file, and for input the line ("t01.rs3:17: 'x12' is not a valid
// integer"). Files written so far stay; the log is not saved.
class run_failure : public std::runtime_error {
 public:
  // A failure that is no finding in a file's text (an output that cannot be written); the
  // message says all, and found() holds it as its text.
  explicit run_failure(const std::string& message);
  // The finding, after its place.
  explicit run_failure(finding found);
  const finding& found() const { return found_; }

 private:
  finding found_;
};

// The lines of one run, mirrored to the user interface as they are added.
class conversion_log {
 public:
  explicit conversion_log(run_ui& ui) : ui_(ui) {}

  void clear();
  void log_line(const std::string& line);

  // What the readers and the repair passes find in the current file. A finding without a file
  // is about the current file. Each is kept among findings(), and:
  // a warning is logged after a tab when `shown` (the user asked for warnings);
  void warning(finding found, bool shown);
  // an error that leaves the current file without a tree is shown, then logged after a tab,
  // and the run goes on;
  void error(finding found);
  // an error that ends the program is shown with its place (the console puts it in front), then
  // logged after a tab, and throws fatal_stop;
  [[noreturn]] void fatal(finding found);
  // or the same without a log line.
  [[noreturn]] void fatal_unlogged(finding found);
  // The findings of the current file so far, in order.
  const std::vector<finding>& findings() const { return findings_; }

  // A file whose outputs, or some of them, are not written; the message names the file and
  // the reason. It is shown as a file error and logged after a tab; the run goes on to
  // "Done!" but counts as failed.
  void file_error(const std::string& message);
  // How many file errors the run has had.
  std::size_t file_errors() const { return file_errors_; }
  // The input being converted, named by findings that name no file of their own. Its findings
  // start anew.
  void set_current_file(const std::string& path);

  // Tells the user interface `event`, which another log's interface was told: a line it adds
  // is added here, and a file error it shows is counted here, as if said on this log.
  void replay(const ui_event& event);

  const std::vector<std::string>& lines() const { return lines_; }
  run_ui& ui() { return ui_; }

 private:
  const finding& keep(finding found);

  run_ui& ui_;
  std::vector<std::string> lines_;
  std::string current_file_;
  std::vector<finding> findings_;
  std::size_t file_errors_ = 0;
};

}  // namespace tessmark
