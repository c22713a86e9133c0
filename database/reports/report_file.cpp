/*
 * Takes a report from its writing callback to a file that is committed only once complete. For a
 * table report the records are checked first, then the path is chosen, then the callback streams
 * through a small adapter into the atomic writer. That writer's failures come out as report_error,
 * while other exceptions from the callback pass through unchanged.
 */
#include "database/reports/report_file.h"

#include <ostream>
#include <streambuf>

#include "common/atomic_file.h"
#include "common/same_file.h"

namespace lorvan {
namespace fs = std::filesystem;

namespace {

// The report writers stream; the whole-file writer buffers, so each piece is handed on as is.
class writer_buffer : public std::streambuf {
 public:
  explicit writer_buffer(atomic_file::writer& file) : file_(file) {}

 protected:
  // Claims all n bytes, as a failed write leaves by exception and not as a short count.
  std::streamsize xsputn(const char* bytes, std::streamsize n) override {
    file_.write(std::string_view(bytes, static_cast<std::size_t>(n)));
    return n;
  }
  // No put area is set, so single characters arrive here one by one. An eof argument carries no
  // character and must still return something other than eof, which would mean failure.
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    const char byte = traits_type::to_char_type(c);
    file_.write(std::string_view(&byte, 1));
    return c;
  }

 private:
  atomic_file::writer& file_;
};

}  // namespace

void require_records(relation_table& table, const file_choice& out) {
  if (!table.is_empty()) return;
  throw report_error("the table is empty; nothing was written" +
                     (out.named() ? " to " + out.named()->string() : std::string()));
}

void write_report_file(const fs::path& out, const std::vector<fs::path>& tables,
                       const std::function<void(std::ostream&)>& write) {
  const std::string name = out.string();
  for (const fs::path& database : tables) {
    // For a database a.db this compares `out` with a.db, a.db-journal, a.db-wal and a.db-shm, the
    // files SQLite may keep beside it.
    for (const char* suffix : {"", "-journal", "-wal", "-shm"}) {
      if (same_file(out, fs::path(database.string() + suffix))) {
        throw report_error("cannot write " + name + ": it is the database " +
                           (*suffix ? "journal" : "file") + " (" + database.string() +
                           "); choose another file");
      }
    }
  }
  try {
    // Opened inside the try so that a failure to open is reported like a failed write.
    atomic_file::writer file(name, out, "report");
    writer_buffer buffer(file);
    std::ostream stream(&buffer);
    // A failed write inside the stream comes out as the writer's own atomic_file::failure.
    stream.exceptions(std::ios::badbit);
    write(stream);
    // Skipped when the callback throws, so partial text is not committed. No flush is needed
    // first, as writer_buffer holds no bytes of its own.
    file.commit();
  } catch (const atomic_file::failure& e) {
    throw report_error("cannot write " + name + ": " + e.reason());
  }
}

bool write_table_report(relation_table& table, const file_choice& out,
                        const std::function<void(std::ostream&)>& write) {
  require_records(table, out);
  const std::optional<fs::path> file = out.choose();
  if (!file) return false;
  write_report_file(*file, {table.path()}, write);
  // The report walks the table to its end, where the cursor stays.
  table.last();
  // last() has already set eof_, so the last record stays current with eof() true.
  table.next();
  return true;
}

}  // namespace lorvan
