#include "converter/writers/output_file.h"

#include "converter/conversion_log.h"

namespace tessmark {

namespace {

constexpr std::string_view temporary_tag = "tessmark";

// "path: cannot write the file (No space left on device)": how a run names a failed output.
[[noreturn]] void fail(const atomic_file::failure& failure) {
  const char* what = "cannot write the file";
  switch (failure.at()) {
    case atomic_file::step::create: what = "cannot create the file"; break;
    case atomic_file::step::write: what = "cannot write the file"; break;
    case atomic_file::step::replace: what = "cannot replace the file"; break;
    case atomic_file::step::changed: what = "the file changed while it was being written"; break;
  }
  std::string message = failure.file() + ": " + what;
  if (failure.error() != 0) message += " (" + failure.reason() + ")";
  throw run_failure(message);
}

}  // namespace

void write_whole_file(const std::string& path, std::string_view content) {
  try {
    atomic_file::write_whole(path, path, content, temporary_tag);
  } catch (const atomic_file::failure& failure) {
    fail(failure);
  }
}

bool write_new_file(const std::string& path, std::string_view content) {
  try {
    return atomic_file::create_new(path, path, content, temporary_tag);
  } catch (const atomic_file::failure& failure) {
    fail(failure);
  }
}

bool replace_unchanged_file(const std::string& path, std::string_view content,
                            const atomic_file::file_identity& expected) {
  try {
    atomic_file::writer out(path, path, temporary_tag);
    out.write(content);
    out.expect(expected);
    out.commit();
    return true;
  } catch (const atomic_file::failure& failure) {
    if (failure.at() == atomic_file::step::changed) return false;
    fail(failure);
  }
}

bool link_backup_file(const std::string& existing, const std::string& backup) {
  try {
    return atomic_file::link_backup(backup, existing, backup, temporary_tag);
  } catch (const atomic_file::failure& failure) {
    fail(failure);
  }
}

}  // namespace tessmark
