// The relation record file that a conversion replaces: what may be replaced at all, the old
// file read as it is found, and the backup that keeps it.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "common/atomic_file.h"

namespace tessmark {

// FILE.lorvan as found before anything is written.
struct old_record_file {
  atomic_file::file_identity identity;  // of the file read; describes none when there is none
};

// Reads the record file `path`, handing its bytes to `take` piece by piece, and its identity to
// `old`. Returns why it must be left as it is, as the end of a message after its name: a
// symbolic link to a file whose name does not hold ".lorvan" (Lorvan refuses to write such a
// file too), a link that leads nowhere, something that is no regular file (a FIFO would hang
// the run, a device never end it), or a read error (`take` may then have had part of it).
// Returns an empty text when the file may be replaced (also when there is none).
std::string read_old_record_file(const std::string& path, old_record_file& old,
                                 const std::function<void(std::string_view piece)>& take);

// The name of the n-th backup of the record file of `input_path`: input_path +
// ".annotations-N.bak", with every ".lorvan" of the file's name written "_lorvan", so that
// Lorvan's import never takes a backup for a current record file.
std::string backup_name(const std::string& input_path, int n);

// Gives the record file `record_path` (or the file it links to) the first backup name that
// does not exist yet, as a hard link: whole or not at all, and free. Returns that name;
// throws run_failure naming the backup when it cannot be made.
std::string keep_backup(const std::string& input_path, const std::string& record_path);

}  // namespace tessmark
