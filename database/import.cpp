#include "database/import.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <fstream>
#include <limits>
#include <map>
#include <string_view>
#include <unordered_map>

#include "common/atomic_file.h"
#include "common/relation_record.h"
#include "database/real_path.h"

namespace lorvan {
namespace {

// Files are read in pieces of about this size, cut after a line feed, so that a large file
// never sits in memory whole.
constexpr std::size_t piece_size = 1 << 20;

// Records committed together by an import run.
constexpr std::size_t batch_records = 100'000;

std::string failure(const std::string& name, const std::string& why) {
  return "Error: the file " + name + " could not be imported: " + why +
         ". No record of this file was imported.";
}

// Hands every line of a piece to `take` with its number, by the reading rules of the
// format (common/relation_record's record_lines): a line is the text before a CR or LF, runs
// of line breaks make no empty lines, and CR LF counts as one break for the numbering.
// Done here in one pass because this loop is the whole cost of reading a large import.
// `line_number` is that of the piece's first line; `before` the byte before the piece.
template <typename Take>
void cut_lines(std::string_view piece, std::size_t& line_number, char& before, Take take) {
  const char* p = piece.data();
  const char* const end = p + piece.size();
  while (p < end) {
    const char c = *p;
    if (c == '\r' || c == '\n') {
      if (c == '\r' || before != '\r') ++line_number;
      before = c;
      ++p;
      continue;
    }
    const char* start = p;
    while (p < end && *p != '\r' && *p != '\n') ++p;
    take(line_number, std::string_view(start, static_cast<std::size_t>(p - start)));
    before = p[-1];
  }
}

// True when `bytes` holds nothing but Ctrl-Z, CR and LF.
bool only_line_ends(std::string_view bytes) {
  return bytes.find_first_not_of("\x1a\r\n") == std::string_view::npos;
}

// Reads the rest of `in`; true when it holds nothing but Ctrl-Z, CR and LF.
bool rest_is_line_ends(std::ifstream& in) {
  std::array<char, 4096> piece;
  while (in) {
    in.read(piece.data(), piece.size());
    if (!only_line_ends(std::string_view(piece.data(), static_cast<std::size_t>(in.gcount()))))
      return false;
  }
  return true;
}

// Reads the file piece by piece and hands each line, with its line number, to `take`.
template <typename Take>
void read_lines(const std::filesystem::path& file, const std::string& name, Take take) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw import_error(failure(name, "it cannot be opened"));
  std::error_code ec;
  const auto size = std::filesystem::file_size(file, ec);
  // Room for the whole of a small file, so that it is read in one go.
  std::string buffer(ec ? piece_size : std::min<std::size_t>(piece_size, size + 1), '\0');
  std::size_t kept = 0;         // bytes of an unfinished line from the last piece
  std::size_t line_number = 1;  // of the next line
  char before = 0;              // the byte before the piece
  bool first_piece = true;
  for (bool end = false; !end;) {
    if (kept == buffer.size()) buffer.resize(buffer.size() * 2);  // one long line
    const std::size_t want = buffer.size() - kept;
    in.read(buffer.data() + kept, static_cast<std::streamsize>(want));
    const std::size_t got = static_cast<std::size_t>(in.gcount());
    if (in.bad()) throw import_error(failure(name, "it cannot be read"));
    std::size_t filled = kept + got;
    end = got < want;
    if (first_piece) {
      first_piece = false;
      // A byte-order mark is no part of the first Relation: it would count as a relation
      // of its own in lists, searches and statistics.
      constexpr std::string_view bom = "\xEF\xBB\xBF";
      if (std::string_view(buffer.data(), filled).starts_with(bom)) {
        std::copy(buffer.begin() + 3, buffer.begin() + static_cast<std::ptrdiff_t>(filled),
                  buffer.begin());
        filled -= 3;
      }
    }
    // A Ctrl-Z ends a text file, as it does for every input the programs read; but only
    // line breaks and further Ctrl-Zs may follow it, or records after it would be dropped
    // here and then lost by write-back.
    std::size_t ctrl_z = filled;
    if (const void* z = std::memchr(buffer.data() + kept, '\x1a', filled - kept)) {
      ctrl_z = static_cast<std::size_t>(static_cast<const char*>(z) - buffer.data());
      if (!only_line_ends(std::string_view(buffer.data() + ctrl_z, filled - ctrl_z)) ||
          !rest_is_line_ends(in)) {
        std::size_t at_line = line_number;
        char last = before;
        cut_lines(std::string_view(buffer.data(), ctrl_z), at_line, last,
                  [](std::size_t, std::string_view) {});
        throw import_error(failure(name, "line " + std::to_string(at_line) +
                                             ": a Ctrl-Z (byte 26) ends the file there, but "
                                             "text follows it"));
      }
      filled = ctrl_z;
      end = true;
    }
    std::size_t cut = filled;
    if (!end) {
      // After the last LF; failing that, after a CR that is known not to start a CR LF.
      std::string_view data(buffer.data(), filled);
      cut = data.rfind('\n');
      if (cut == std::string_view::npos && filled > 1) cut = data.rfind('\r', filled - 2);
      if (cut == std::string_view::npos) {
        kept = filled;  // no line ends here yet: read on
        continue;
      }
      ++cut;
    }
    cut_lines(std::string_view(buffer.data(), cut), line_number, before, take);
    kept = filled - cut;
    std::copy(buffer.begin() + static_cast<std::ptrdiff_t>(cut),
              buffer.begin() + static_cast<std::ptrdiff_t>(filled), buffer.begin());
  }
}

}  // namespace

std::string not_a_record_file_message(const std::string& name) {
  return "Error: the file " + name +
         "is not a valid Lorvan file! Use Tessmark to generate the Lorvan file.";
}

namespace {

// Thrown when a file breaks off while its records are being inserted without a transaction
// of its own (the disk is full, or the file changed since it was checked).
struct broken_batch {
  std::string message;
};

// The fields of a line by the reading rules of the format (record_format::split_record):
// the text between "#"s, the fields past the end of a short line empty.
std::array<std::string_view, record_format::field_count> field_views(std::string_view line) {
  std::array<std::string_view, record_format::field_count> fields{};
  std::size_t start = 0;
  for (std::size_t k = 0; k < record_format::field_count && start <= line.size(); ++k) {
    const std::size_t hash = line.find('#', start);
    if (hash == std::string_view::npos) {
      fields[k] = line.substr(start);
      break;
    }
    fields[k] = line.substr(start, hash - start);
    start = hash + 1;
  }
  return fields;
}

// The integer fields of a line as numbers; import_error naming the line when one is not.
// Text goes into the strings `values` already holds, so that a large import does not
// allocate for every field of every line.
void convert_line(const std::string& name, std::size_t line_number, std::string_view line,
                  record_values& values) {
  const auto fields = field_views(line);
  for (std::size_t k = 0; k < record_format::field_count; ++k) {
    if (!record_format::is_integer_field(k)) {
      if (auto* text = std::get_if<std::string>(&values[k + 1]))
        text->assign(fields[k]);
      else
        values[k + 1] = std::string(fields[k]);
      continue;
    }
    int n = 0;
    if (!record_format::parse_int32(fields[k], n)) {
      throw import_error(failure(name, "line " + std::to_string(line_number) + ": " +
                                           std::string(record_format::field_names[k]) + " '" +
                                           std::string(fields[k]) +
                                           "' is not a valid integer value"));
    }
    values[k + 1] = std::int32_t{n};
  }
}

// What the check of a file found: its records and the texts they name.
struct file_check {
  std::size_t records = 0;
  std::vector<std::string> froms;  // distinct From values, in order of first appearance
};

// Reads the whole file once before anything is written, so that a bad line is found while
// the table is still untouched.
file_check check_file(const std::filesystem::path& file, const std::string& name) {
  file_check found;
  record_values values;
  constexpr std::size_t from_field = 11;  // From, among the fields of a line
  read_lines(file, name, [&](std::size_t line_number, std::string_view line) {
    ++found.records;
    // Write-back writes 18 fields, each closed by "#": a "#" typed into a field, or text
    // after the last one, would be cut away by the first write-back.
    const auto hashes = static_cast<std::size_t>(std::count(line.begin(), line.end(), '#'));
    if (hashes != record_format::field_count || line.back() != '#') {
      throw import_error(failure(name, "line " + std::to_string(line_number) +
                                           (hashes == record_format::field_count
                                                ? std::string(" has text after its 18th \"#\"")
                                                : " holds " + std::to_string(hashes) +
                                                      " \"#\", where a record holds exactly 18")));
    }
    // Only the integer fields need looking at; a line that fails is converted in full
    // for its message.
    const auto fields = field_views(line);
    for (std::size_t k = 0; k < record_format::field_count; ++k) {
      const std::string_view field = fields[k];
      int n = 0;
      if (record_format::is_integer_field(k) && !record_format::parse_int32(field, n)) {
        convert_line(name, line_number, line, values);
      }
      // A NUL byte would be stored, and a From holding one names a different file than
      // the one whose name was tested.
      if (field.find('\0') != std::string_view::npos) {
        throw import_error(failure(name, "line " + std::to_string(line_number) + ": " +
                                             std::string(record_format::field_names[k]) +
                                             " holds a NUL byte"));
      }
      if (k == from_field && (found.froms.empty() || found.froms.back() != field) &&
          std::find(found.froms.begin(), found.froms.end(), field) == found.froms.end()) {
        // A name that ends in a folder is no file that write-back could ever store.
        if (!field.empty() && std::filesystem::path(field).lexically_normal().filename().empty()) {
          throw import_error(failure(name, "line " + std::to_string(line_number) + ": From '" +
                                               std::string(field) +
                                               "' names a folder, not a file"));
        }
        found.froms.emplace_back(field);
      }
    }
  });
  return found;
}

std::size_t insert_file(relation_table& table, const std::filesystem::path& file,
                        const std::string& name, std::int64_t next_id,
                        const std::function<void(std::size_t)>& on_record) {
  // Often enough for a progress bar, rarely enough to cost nothing.
  constexpr std::size_t report_every = 4096;
  std::size_t added = 0;
  record_values values;
  read_lines(file, name, [&](std::size_t line_number, std::string_view line) {
    // Checked against the records counted before: a file that grew since is cut short.
    if (next_id > std::numeric_limits<std::int32_t>::max())
      throw import_error(failure(name, "it changed while it was imported"));
    values[0] = static_cast<std::int32_t>(next_id++);
    convert_line(name, line_number, line, values);
    table.insert(values);
    ++added;
    if (on_record && added % report_every == 0) on_record(added);
  });
  return added;
}

// Records inserted so far out of the file's records.
using record_progress = std::function<void(std::size_t done, std::size_t total)>;

// The texts of the table by the file each names: a text converted again from another folder
// names its file in another spelling ("/c/n/../n/x.lorvan"), or through another mount point
// of the same folder, and both copies would be written to the one file, the later over the
// earlier with its edits.
class text_files {
 public:
  explicit text_files(relation_table& table) {
    for (std::string& from : table.distinct_values("From")) add(real_path_of(from), from);
  }
  // The From of a text in the table whose file is `real` or has the identity of `from`'s
  // file, or none.
  const std::string* find(const std::string& real, const atomic_file::file_identity& file) const {
    if (auto it = by_path_.find(real); it != by_path_.end()) return &it->second;
    if (!file.exists) return nullptr;
    auto it = by_inode_.find({file.device, file.inode});
    return it == by_inode_.end() ? nullptr : &it->second;
  }
  void add(const std::string& real, const std::string& from) {
    by_path_.try_emplace(real, from);
    const atomic_file::file_identity file = atomic_file::identify(from);
    if (file.exists) by_inode_.try_emplace({file.device, file.inode}, from);
  }

 private:
  std::unordered_map<std::string, std::string> by_path_;                     // -> From
  std::map<std::pair<std::uint64_t, std::uint64_t>, std::string> by_inode_;  // -> From
};

// The real paths of the file's texts, in the order of `froms` (blank for a blank From, which
// names no file); import_error when one is the file of a text in the table or of another
// text of the same file.
std::vector<std::string> check_text_files(const text_files& known, const std::string& name,
                                          const std::vector<std::string>& froms) {
  std::vector<std::string> reals;
  std::vector<atomic_file::file_identity> files;
  reals.reserve(froms.size());
  for (const std::string& from : froms) {
    reals.push_back(from.empty() ? std::string() : real_path_of(from));
    files.push_back(from.empty() ? atomic_file::file_identity{} : atomic_file::identify(from));
    const std::string& real = reals.back();
    const atomic_file::file_identity& file = files.back();
    if (real.empty()) continue;
    if (const std::string* other = known.find(real, file)) {
      throw import_error(failure(name, "the text " + from + " is already in the table as " +
                                           *other +
                                           ", which names the same file; to import it again, "
                                           "write the texts back and empty the table first"));
    }
    for (std::size_t k = 0; k + 1 < reals.size(); ++k) {
      if (reals[k] == real || (file.exists && files[k].exists && files[k].device == file.device &&
                               files[k].inode == file.inode)) {
        throw import_error(failure(
            name, "the texts " + froms[k] + " and " + from + " of this file name the same file"));
      }
    }
  }
  return reals;
}

// What the table records of the file of each text: the file imported when its From leads
// to it, else no file at all, with a warning naming both, so that write-back never writes a
// text into a file that it merely names (a colleague's original, a script).
std::vector<text_file> bind_texts(lorvan_ui& ui, const std::string& name,
                                  const atomic_file::file_identity& imported,
                                  const std::vector<std::string>& froms) {
  std::vector<text_file> files;
  for (const std::string& from : froms) {
    text_file file;
    const atomic_file::file_identity named =
        from.empty() ? atomic_file::file_identity{} : atomic_file::identify(from);
    file.bound = named.exists && imported.exists && named.device == imported.device &&
                 named.inode == imported.inode;
    if (file.bound) file.identity = imported;
    files.push_back(file);
    if (file.bound || from.empty()) continue;
    ui.show_message("Warning: the text " + from + " of the file " + name + " names " +
                    (named.exists ? "another file than " + name : std::string("no file")) +
                    ". It was imported, but write-back will leave it out.");
  }
  return files;
}

// Imports one file; `own_transaction` is false inside an import run, whose batch
// transaction then holds the records (and is rolled back whole on broken_batch).
// `name` is the file as the user named it, `file` where it is opened.
std::optional<std::size_t> import_file(lorvan_state& state, lorvan_ui& ui,
                                       const std::filesystem::path& file, const std::string& name,
                                       text_files& known, bool own_transaction,
                                       const record_progress& on_record = {}) {
  if (!record_format::has_record_extension(file.filename().string())) {
    ui.show_message(not_a_record_file_message(name));
    return std::nullopt;
  }
  // A FIFO would block the read, with the table locked, until someone writes to it; a
  // folder or a device is no record file either.
  std::error_code ec;
  const auto status = std::filesystem::status(file, ec);
  if (!ec && std::filesystem::exists(status) && !std::filesystem::is_regular_file(status))
    throw import_error(failure(name, "it is not a regular file"));
  relation_table& table = *state.table;
  table.refresh();
  const std::int64_t next_id = table.last_id() + 1;

  // The whole file or nothing: a bad line leaves no half-imported text behind.
  const atomic_file::file_identity imported = atomic_file::identify(file);
  const file_check found = check_file(file, name);
  constexpr std::int64_t largest_id = std::numeric_limits<std::int32_t>::max();
  if (found.records > 0 && next_id - 1 + static_cast<std::int64_t>(found.records) > largest_id) {
    throw import_error(failure(name, "its " + std::to_string(found.records) +
                                         " records would pass the largest Id, " +
                                         std::to_string(largest_id)));
  }
  // A text in the table twice would be written back twice, the later copy over the
  // earlier one with its edits; so a text comes in once, and an interrupted import can be
  // run again.
  for (const auto& from : found.froms) {
    if (table.find(relation_table::match::from_equals, from,
                   std::numeric_limits<std::int32_t>::min(), true)) {
      throw import_error(failure(name, "the text " + from +
                                           " is already in the table; to import it again, "
                                           "write the texts back and empty the table first"));
    }
  }
  const std::vector<std::string> reals = check_text_files(known, name, found.froms);
  const std::vector<text_file> files = bind_texts(ui, name, imported, found.froms);
  std::size_t added = 0;
  if (own_transaction) table.begin_transaction();
  try {
    added = insert_file(table, file, name, next_id, [&](std::size_t done) {
      if (on_record) on_record(done, found.records);
    });
    for (std::size_t k = 0; k < files.size(); ++k)
      if (!found.froms[k].empty()) table.record_file(found.froms[k], files[k]);
    if (on_record) on_record(added, found.records);
    if (own_transaction) table.commit_transaction();
  } catch (const std::exception& e) {
    std::string message =
        dynamic_cast<const import_error*>(&e) ? e.what() : failure(name, e.what());
    if (!own_transaction) throw broken_batch{message};
    table.rollback_transaction();
    throw import_error(message);
  }
  for (std::size_t k = 0; k < reals.size(); ++k)
    if (!reals[k].empty()) known.add(reals[k], found.froms[k]);
  table.refresh();
  return added;
}

}  // namespace

std::optional<std::size_t> ImportRecordFile(lorvan_state& state, lorvan_ui& ui,
                                            const std::filesystem::path& file) {
  text_files known(*state.table);
  return import_file(state, ui, file, file.string(), known, true);
}

namespace {

std::string file_list(const std::vector<std::string>& files) {
  std::string out;
  for (const auto& f : files) out += "\n" + f;
  return out.empty() ? "\n(none)" : out;
}

}  // namespace

import_summary run_import(lorvan_state& state, lorvan_ui& ui,
                          const std::vector<std::filesystem::path>& files,
                          const std::function<void(const std::string&)>& on_caption,
                          const std::function<void(const import_progress&)>& on_progress,
                          const std::filesystem::path& folder) {
  import_summary summary;
  relation_table& table = *state.table;
  // Files go in batches of one transaction each; every file is checked whole before its
  // first record goes in. A commit per file would write the same index pages again for
  // every file.
  std::vector<std::string> committed;  // files whose records are in the table for good
  std::vector<std::string> batch;      // files in the open transaction
  std::size_t batch_size = 0;          // their records
  // A batch that cannot be written (a full disk, a file changed while read) goes back
  // whole and the run stops; the user learns which files are in the table and which are
  // not, so that running the same import again adds exactly the missing ones.
  auto stop = [&](const std::string& message, std::size_t next_file) {
    try {
      table.rollback_transaction();
    } catch (const std::exception&) {
      // The engine has rolled back already, or will when the table closes.
    }
    summary.records -= batch_size;
    summary.imported -= batch.size();
    std::vector<std::string> missing = batch;
    for (std::size_t i = next_file; i < files.size(); ++i) missing.push_back(files[i].string());
    summary.failed += missing.size();
    ui.show_message(message +
                    "\nThe import stopped. These files are in the table:" + file_list(committed) +
                    "\nThese files are not in the table:" + file_list(missing));
    try {
      table.refresh();
      FillTextList(state);
      FillRelationList(state);
    } catch (const std::exception& e) {
      ui.show_message(e.what());
    }
    return summary;
  };
  std::string commit_failure;
  auto commit = [&]() -> bool {
    try {
      table.commit_transaction();
    } catch (const std::exception& e) {
      commit_failure = "Error: the imported records could not be written to the table: " +
                       std::string(e.what()) + ".";
      return false;
    }
    committed.insert(committed.end(), batch.begin(), batch.end());
    batch.clear();
    batch_size = 0;
    return true;
  };
  text_files known(table);
  table.begin_transaction();
  for (std::size_t i = 0; i < files.size(); ++i) {
    const auto& file = files[i];
    if (on_caption) on_caption("Importing structure from " + file.string());
    const record_progress progress = [&](std::size_t done, std::size_t total) {
      if (on_progress) on_progress({i, files.size(), done, total});
    };
    try {
      const std::filesystem::path opened = folder.empty() ? file : folder / file;
      if (auto added = import_file(state, ui, opened, file.string(), known, false, progress)) {
        summary.records += *added;
        ++summary.imported;
        batch.push_back(file.string());
        batch_size += *added;
      } else {
        ++summary.refused;
      }
    } catch (const import_error& e) {
      ui.show_message(e.what());
      ++summary.failed;
    } catch (const broken_batch& e) {
      // The broken file itself is not in the batch: it counts among the files after it.
      return stop(e.message, i);
    } catch (const std::exception& e) {
      // The table itself failed (it could not be read): the batch cannot be trusted either.
      return stop(failure(file.string(), e.what()), i);
    }
    // A batch ends with the file that takes it to its size, and the next file opens the
    // next one: without it every later record would be committed on its own, slowly, and a
    // full disk would leave half a file in the table.
    if (batch_size >= batch_records) {
      if (!commit()) return stop(commit_failure, i + 1);
      try {
        table.begin_transaction();
      } catch (const std::exception& e) {
        return stop("Error: the import could not go on: " + std::string(e.what()) + ".", i + 1);
      }
    }
  }
  if (!commit()) return stop(commit_failure, files.size());
  FillTextList(state);
  FillRelationList(state);
  ui.show_message("Done!");
  return summary;
}

}  // namespace lorvan
