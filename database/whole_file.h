// Replacing a file that holds someone's work: written whole to a temporary file beside it,
// put on disk, then renamed over it, so a crash or a full disk leaves the old file or the new
// one, never half of each. Write-back and the reports both write this way.
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

namespace lorvan {

// A file that could not be written; names the file.
class store_error : public std::runtime_error {
 public:
  store_error(std::string file, const std::string& reason);
  const std::string& file() const { return file_; }
  const std::string& reason() const { return reason_; }

 private:
  std::string file_, reason_;
};

// The call that puts a written file on disk (fsync); tests put a failing one in its place.
extern int (*sync_file)(int fd);

// A failing call that left errno at 0 gives no reason; "Success" would be a lie.
std::string errno_text(int error);

// One file, written in full to a temporary file in the same folder and renamed over the old
// file by commit(); until then the old file is untouched. Without commit() the temporary file
// is removed. Every failure throws store_error naming `target`.
class whole_file_writer {
 public:
  // `final_path` is the file replaced (no link: the caller resolves it); `temp_template` is the
  // mkstemp name of the temporary file in its folder, short and never holding ".lorvan".
  whole_file_writer(const std::string& target, const std::filesystem::path& final_path,
                    const char* temp_template);
  ~whole_file_writer();
  whole_file_writer(const whole_file_writer&) = delete;
  whole_file_writer& operator=(const whole_file_writer&) = delete;

  void write(std::string_view bytes);
  void commit();

 private:
  void flush_buffer();
  void abandon() noexcept;

  std::string target_;  // as the messages name it
  std::filesystem::path final_path_, temp_path_;
  int fd_ = -1;
  std::string buffer_;
};

}  // namespace lorvan
