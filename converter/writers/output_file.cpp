/*
 * Wraps the atomic writer so that its failures reach the run as run_failure with a readable
 * message. A stream is opened, written and ended with done(), which either renames it at once or
 * moves it into the commit staged on this thread; that commit later calls finish() and commit()
 * itself. One process-wide flag decides whether new streams are flushed along with their folder.
 */
#include "converter/writers/output_file.h"

#include <atomic>
#include <utility>

#include "converter/conversion_log.h"
#include "converter/writers/file_commit.h"

namespace tessmark {

namespace {

constexpr std::string_view temporary_tag = "tessmark";

// "path: cannot write the file (No space left on device)": how a run names a failed output.
[[noreturn]] void fail(const atomic_file::failure& failure) {
  const char* what = "cannot write the file";
  switch (failure.at()) {
    case atomic_file::step::create:
      what = "cannot create the file";
      break;
    case atomic_file::step::write:
      what = "cannot write the file";
      break;
    case atomic_file::step::replace:
      what = "cannot replace the file";
      break;
    case atomic_file::step::changed:
      what = "the file changed while it was being written";
      break;
  }
  std::string message = failure.file() + ": " + what;
  // Error 0 means there is no system reason to add, so the message ends without parentheses.
  if (failure.error() != 0) message += " (" + failure.reason() + ")";
  throw run_failure(message);
}

// Runs one step of the atomic writer, telling its failure as a run tells a failed output.
template <typename Step>
void run_step(Step&& step) {
  try {
    step();
  } catch (const atomic_file::failure& failure) {
    fail(failure);
  }
}

}  // namespace

namespace {
std::atomic<bool> flush_everything{false};
}  // namespace

void flush_every_output(bool on) { flush_everything = on; }

output_stream::output_stream(const std::string& path) {
  run_step([&] { out_ = std::make_unique<atomic_file::writer>(path, path, temporary_tag); });
  // Read once per stream, at opening: a later flush_every_output() does not change streams that
  // are already open.
  if (flush_everything) out_->sync_folder();
}

output_stream::output_stream(output_stream&&) noexcept = default;
output_stream& output_stream::operator=(output_stream&&) noexcept = default;
output_stream::~output_stream() = default;

void output_stream::write(std::string_view bytes) {
  run_step([&] { out_->write(bytes); });
}

void output_stream::expect(const atomic_file::file_identity& identity) { out_->expect(identity); }

void output_stream::park() {
  run_step([this] { out_->park(); });
}

void output_stream::finish() {
  run_step([this] { out_->finish(); });
}

void output_stream::commit() {
  run_step([this] { out_->commit(); });
}

// Only the `changed` step becomes false, which lets the caller read the old file again and retry;
// every other failure is thrown as in commit().
bool output_stream::commit_unchanged() {
  try {
    out_->commit();
    return true;
  } catch (const atomic_file::failure& failure) {
    if (failure.at() == atomic_file::step::changed) return false;
    fail(failure);
  }
}

void output_stream::done() {
  file_commit* staged = staged_commit();
  if (staged == nullptr) {
    commit();
    return;
  }
  // The writer moves into the shared stream, leaving this one empty: nothing more may be written
  // or committed through it.
  staged->add_output(std::make_shared<output_stream>(std::move(*this)));
}

void write_whole_file(const std::string& path, std::string_view content) {
  output_stream out(path);
  out.write(content);
  out.done();
}

bool write_new_file(const std::string& path, std::string_view content) {
  try {
    return atomic_file::create_new(path, path, content, temporary_tag, flush_everything);
  } catch (const atomic_file::failure& failure) {
    fail(failure);
  }
}

bool link_backup_file(const std::string& existing, const std::string& backup) {
  try {
    // The fixed true has the folder flushed whatever flush_every_output() was told, while
    // write_new_file() follows that flag.
    return atomic_file::link_backup(backup, existing, backup, temporary_tag, true);
  } catch (const atomic_file::failure& failure) {
    fail(failure);
  }
}

}  // namespace tessmark
