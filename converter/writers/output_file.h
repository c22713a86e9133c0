// The one way Tessmark writes its files: whole, through a temporary file in the same folder
// that replaces the old file only once it is complete, so that a full disk or a crash leaves
// either the old file or the new one, never a truncated mix.
#pragma once

#include <string>
#include <string_view>

#include "common/atomic_file.h"

namespace tessmark {

// Replaces `path` (or creates it) with exactly `content`. A link is followed, so the file it
// points to is replaced and the link stays. On failure throws run_failure naming `path`, and
// the old file is left as it was.
void write_whole_file(const std::string& path, std::string_view content);

// Creates `path`, which must not exist yet, with exactly `content`. Returns false, writing
// nothing, when something of that name exists already; throws run_failure naming `path` on
// any other failure, leaving no partial file behind.
bool write_new_file(const std::string& path, std::string_view content);

// As write_whole_file, but only while `path` is still the file `expected` describes (or still
// absent, when it describes none). Returns false, leaving the file as it is, when someone
// else has written it meanwhile.
bool replace_unchanged_file(const std::string& path, std::string_view content,
                            const atomic_file::file_identity& expected);

// Gives the file at `existing` (links followed) the further name `backup` (see
// atomic_file::link_backup). Returns false when `backup` exists; throws run_failure naming
// `backup` when it cannot be made.
bool link_backup_file(const std::string& existing, const std::string& backup);

}  // namespace tessmark
