// One input file's conversion, kept until the run commits it: what its user interface was told
// and the outputs it made, in the order they came. A run converts several files at once, one
// per thread, but commits them one by one in the order given, so that the log, the messages
// and every file on disk are what a run on one thread leaves.
#pragma once

#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "converter/conversion_log.h"
#include "converter/writers/output_file.h"
#include "converter/writers/output_flushers.h"

namespace tessmark {

class file_commit : public run_ui {
 public:
  // Outputs are put on disk by `flushers`, or at once by the thread that made them when none.
  explicit file_commit(output_flushers* flushers = nullptr) : flushers_(flushers) {}
  file_commit(const file_commit&) = delete;
  file_commit& operator=(const file_commit&) = delete;

  // run_ui: each call is kept, to be told to the run's log at the commit.
  void show_message(const std::string& text) override;
  void set_caption(const std::string& text) override;
  void set_busy(bool busy) override;
  void log_cleared() override;
  void log_added(const std::string& line) override;
  void show_fatal_message(const std::string& where, const std::string& text) override;
  void show_summary(const std::string& line) override;
  void show_file_error(const std::string& line) override;

  // A complete output: put on disk meanwhile, and renamed over its target at the commit.
  void add_output(std::shared_ptr<output_stream> out);
  // Puts a complete output on disk (output_stream::finish) meanwhile: with the file's other
  // outputs, on one of the flushers, once the file is sealed; until then it waits closed, and a
  // failure to write what it still buffers is thrown here. The future tells when it is on disk,
  // and holds the failure.
  std::shared_future<void> finish(std::shared_ptr<output_stream> out);
  // The file's conversion is over: its outputs go to be put on disk.
  void seal();
  // What must be done at the commit itself, on the committing thread and with the run's log:
  // the relation record file checks there that its old file is still the one it read.
  void add_action(std::function<void(conversion_log& log)> action);

  // Tells `log` (the run's) what was recorded, renames the outputs and does the actions, in
  // order. A failure stops it there and is thrown as the step that made the output would have
  // thrown it; what follows is then dropped, as a run on one thread would never have made it.
  // Outputs not put in place are removed when the commit is destroyed.
  void commit(conversion_log& log);

 private:
  struct entry {
    std::optional<ui_event> event;
    std::shared_ptr<output_stream> output;
    std::shared_future<void> finished;  // of `output`
    std::function<void(conversion_log& log)> action;
  };
  void record(ui_event event);

  struct unfinished {
    std::shared_ptr<output_stream> out;
    std::promise<void> done;
  };

  output_flushers* flushers_;
  std::vector<entry> entries_;
  std::vector<unfinished> unfinished_;
};

// While a staging exists on a thread, the outputs that the thread writes through output_stream
// go into `commit` instead of replacing their targets at once.
class staging {
 public:
  explicit staging(file_commit& commit);
  ~staging();
  staging(const staging&) = delete;
  staging& operator=(const staging&) = delete;

 private:
  file_commit* outer_;
};

// The commit of the file this thread converts, or null outside a staging.
file_commit* staged_commit();

}  // namespace tessmark
