// The one way Tessmark writes its files: whole, through a temporary file in the same folder
// that replaces the old file only once it is complete, so that a full disk or a crash leaves
// either the old file or the new one, never a truncated mix.
#pragma once

#include <string>
#include <string_view>

namespace tessmark {

// Replaces `path` (or creates it) with exactly `content`. A link is followed, so the file it
// points to is replaced and the link stays. On failure throws run_failure naming `path`, and
// the old file is left as it was.
void write_whole_file(const std::string& path, std::string_view content);

// Creates `path`, which must not exist yet, with exactly `content`. Returns false, writing
// nothing, when something of that name exists already; throws run_failure naming `path` on
// any other failure, leaving no partial file behind.
bool write_new_file(const std::string& path, std::string_view content);

}  // namespace tessmark
