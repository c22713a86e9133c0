// `lorvan`: the relation database from the command line. Each subcommand opens the table,
// does one thing and closes it; the work itself is in the core.
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "common/relation_record.h"
#include "common/version.h"
#include "database/browse.h"
#include "database/cli/commands.h"
#include "database/encoding.h"
#include "database/import.h"
#include "database/lorvan_state.h"
#include "database/table.h"

namespace lorvan::cli {
namespace {

namespace fs = std::filesystem;

// Ends a command with exit status 2 and the message on standard error.
struct usage_error {
  // main prints this between "lorvan: " and a line pointing to --help, so it carries neither a
  // prefix nor a line break of its own.
  std::string message;
};

// Messages go to standard error, except "Done!", the one that tells of success.
class stream_ui : public lorvan_ui {
 public:
  // The exact text decides: run_import's closing "Done!" joins the captions on standard output,
  // while a not-found message stays off it, so that the output of a search holds an Id or nothing.
  void show_message(const std::string& text) override {
    (text == "Done!" ? std::cout : std::cerr) << text << '\n';
  }
  // Nobody is there to answer, so a question from the core gets the declining answer and the
  // command never waits for input.
  bool ask_yes_no(const std::string&, const std::string&) override { return false; }
  bool ask_ok_cancel(const std::string&, const std::string&) override { return false; }
  void set_caption(const std::string& text) override { std::cout << text << '\n'; }
};

// The table as after program start: open, search lists filled, first record current.
lorvan_state open_state(const fs::path& database) {
  // Used by the commands that import, search, step through texts or print the lists; show and set
  // need a single record and open the table directly, without filling the lists.
  lorvan_state state;
  state.table = std::make_unique<relation_table>(database);
  FillTextList(state);
  FillRelationList(state);
  return state;
}

// Text that parse_int32 rejects is a usage error and exits 2. A well-formed number that no record
// has passes here and fails later in go_to, with exit 1.
std::int32_t parse_id(const std::string& text) {
  int id = 0;
  if (!record_format::parse_int32(text, id)) throw usage_error{"'" + text + "' is not an Id"};
  return id;
}

// Makes record `id` current; false (with a message) when there is none.
bool go_to(relation_table& table, std::int32_t id) {
  if (table.go_to(id)) return true;
  std::cerr << "lorvan: there is no record with Id " << id << '\n';
  return false;
}

// Hands all files to one run_import call, which commits them in batches, and turns its summary
// into the exit status. A refused file does not stop the others, so exit 1 can still mean that
// records were added.
int cmd_import(const fs::path& database, const arguments& args) {
  if (args.empty()) throw usage_error{"import needs at least one FILE"};
  std::vector<fs::path> files(args.begin(), args.end());
  stream_ui ui;
  lorvan_state state = open_state(database);
  // The caption is written with std::endl, whose flush shows the file's name before its reading
  // starts, even when the output is a pipe.
  auto summary = run_import(state, ui, files,
                            [](const std::string& caption) { std::cout << caption << std::endl; });
  // When a run stops early, run_import has already subtracted the batch it rolled back: with 5
  // files imported and the last 2 of them rolled back, this prints 3 files and their records only.
  std::cout << summary.records << " records imported from " << summary.imported
            << (summary.imported == 1 ? " file" : " files") << '\n';
  return summary.all_imported() ? 0 : 1;
}

// The Id is parsed before the table is opened, so a mistyped one is reported without touching the
// database. Values are printed as the bytes the table returns, without conversion to UTF-8.
int cmd_show(const fs::path& database, const arguments& args) {
  if (args.size() != 1) throw usage_error{"show takes one ID"};
  std::int32_t id = parse_id(args[0]);
  relation_table table(database);
  if (!go_to(table, id)) return 1;
  for (auto field : table_fields) std::cout << field << ": " << table.text(field) << '\n';
  return 0;
}

// Checks all that can be checked without the table first, then finds the record, converts VALUE to
// the encoding of its text, and only then edits and posts. Each early return comes before the
// edit, so a refused value leaves the record as it was.
int cmd_set(const fs::path& database, const arguments& args) {
  if (args.size() != 3) throw usage_error{"set takes ID FIELD VALUE"};
  std::int32_t id = parse_id(args[0]);
  // From is not among the editable fields listed below: it decides which text a record belongs to
  // and which file write-back writes it to.
  if (!is_editable(args[1])) {
    throw usage_error{"the field '" + args[1] +
                      "' cannot be edited; editable fields: Relation, Extended, Embedded, "
                      "Volitional, Order, Marker1, Position1, Marker2, Position2, Comments"};
  }
  relation_table table(database);
  if (!go_to(table, id)) return 1;
  // The value is characters, typed in UTF-8 (ISO-8859-1 bytes when not valid UTF-8); it is
  // stored in the encoding of the rest of its text, so that the file stays in one.
  const text_encoding encoding = encoding_of_text(table, table.text("From"));
  std::vector<char32_t> unencodable;
  // In an ISO-8859-1 text a typed "é" (bytes C3 A9) is decoded to U+00E9 and stored as the single
  // byte E9; in a UTF-8 text it stays C3 A9.
  const std::optional<std::string> bytes =
      encode_characters(::utf8::decode(args[2]), encoding, &unencodable);
  // No result means that at least one character does not fit. All of them are named, each once, so
  // that the user can correct VALUE in one go.
  if (!bytes) {
    std::string named;
    for (const char32_t c : unencodable) named += (named.empty() ? "" : ", ") + named_character(c);
    std::cerr << "lorvan: record " << id
              << " was not changed: its text is kept in ISO-8859-1, which has no place for "
                 "these characters: "
              << named << '\n';
    return 1;
  }
  // The edit is pending until post stores it; both are needed, in this order.
  table.edit(args[1], *bytes);
  table.post();
  return 0;
}

// --from ID, taken out of the arguments; none when absent.
std::optional<std::int32_t> take_from(arguments& args) {
  // Works on the caller's own copy of the arguments, so that what remains can be checked as if
  // --from had never been there.
  std::optional<std::int32_t> from;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] != "--from") continue;
    if (i + 1 >= args.size()) throw usage_error{"--from needs an ID"};
    from = parse_id(args[i + 1]);
    // Option and Id go together: {"--text", "x", "--from", "7"} becomes {"--text", "x"}. Only the
    // first --from is taken; a second one stays behind and the caller refuses it as unexpected.
    args.erase(args.begin() + static_cast<std::ptrdiff_t>(i),
               args.begin() + static_cast<std::ptrdiff_t>(i) + 2);
    break;
  }
  return from;
}

// Parses every argument before opening the table, then moves to the start record, searches, and
// prints the Id found. Failing to find the start record and finding no match both exit 1, each
// with its own message.
int cmd_search(const fs::path& database, const arguments& given) {
  arguments args = given;
  auto from = take_from(args);
  std::optional<search_kind> kind;
  std::optional<std::string> value;
  bool forward = true;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Directions may be repeated; the last one given holds.
    if (a == "--backward") {
      forward = false;
    } else if (a == "--forward") {
      forward = true;
    } else if (a == "--relation" || a == "--text" || a == "--marker") {
      // A kind that is already set means a second criterion, even the same one again; criteria
      // cannot be combined.
      if (kind) throw usage_error{"search takes one of --relation, --text, --marker"};
      if (i + 1 >= args.size()) throw usage_error{a + " needs a VALUE"};
      kind = a == "--relation" ? search_kind::relation
             : a == "--text"   ? search_kind::text
                               : search_kind::marker;
      // The increment steps over the value, so it is never read as an option: "--text --backward"
      // searches for the text "--backward".
      value = args[++i];
    } else {
      throw usage_error{"search: unexpected argument '" + a + "'"};
    }
  }
  if (!kind) throw usage_error{"search needs --relation, --text or --marker VALUE"};
  // search_records does nothing for an empty text and would show no message, so the command would
  // fail without a word; it is refused here instead.
  if (value->empty()) throw usage_error{"search: an empty VALUE searches nothing"};
  lorvan_state state = open_state(database);
  // Without --from the cursor stays on the first record, where open_state left it.
  if (from && !go_to(*state.table, *from)) return 1;
  stream_ui ui;
  if (!search_records(*state.table, ui, *kind, *value, forward)) return 1;
  // A successful search has made the found record current, so current_id holds a value here.
  std::cout << *state.table->current_id() << '\n';
  return 0;
}

// Shared body of next-text and prev-text, which differ only in `forward`. After --from is taken
// out, no argument may be left.
int text_step(const fs::path& database, const arguments& given, bool forward) {
  arguments args = given;
  auto from = take_from(args);
  if (!args.empty()) throw usage_error{"unexpected argument '" + args[0] + "'"};
  lorvan_state state = open_state(database);
  if (from && !go_to(*state.table, *from)) return 1;
  forward ? next_text(*state.table) : previous_text(*state.table);
  // Running past the last or first text is no error: the cursor stays on the last or first record
  // and the exit status is 0. With no current record nothing is printed, also with exit 0.
  if (auto id = state.table->current_id()) std::cout << *id << '\n';
  return 0;
}

int cmd_next_text(const fs::path& database, const arguments& args) {
  return text_step(database, args, true);
}
int cmd_prev_text(const fs::path& database, const arguments& args) {
  return text_step(database, args, false);
}

// Prints the two lists as open_state filled them, one entry to a line, each under its heading.
int cmd_lists(const fs::path& database, const arguments& args) {
  if (!args.empty()) throw usage_error{"lists takes no arguments"};
  lorvan_state state = open_state(database);
  std::cout << "relations:\n";
  for (const auto& r : state.relation_list) std::cout << r << '\n';
  std::cout << "texts:\n";
  for (const auto& t : state.text_list) std::cout << t << '\n';
  return 0;
}

// One row of the command table: run() matches `name` and calls the function, print_help prints the
// other two. `description` may hold several lines, parted by line feeds but without one at the
// end.
struct subcommand {
  const char* name;
  const char* usage;
  const char* description;
  // Receives the resolved database path and the arguments after the command's name; its result
  // becomes the exit status.
  int (*run)(const fs::path&, const arguments&);
};

// Both the dispatch in run() and the help text are read from this table, so a new command needs
// only a row here and its function. The order of the rows is the order in the help.
const subcommand subcommands[] = {
    {"import", "import FILE...",
     "Import relation record files in the given order; each file wholly or not at all.\n"
     "A file naming a text already in the table is refused: write back and empty first.\n"
     "Exit 1 if any file was refused or failed (the others are imported).",
     cmd_import},
    {"show", "show ID", "Print the 19 fields of record ID, one \"Field: value\" line each.",
     cmd_show},
    {"set", "set ID FIELD VALUE",
     "Edit a field of record ID. Editable: Relation, Extended, Embedded, Volitional,\n"
     "Order, Marker1, Position1, Marker2, Position2, Comments. VALUE is read as UTF-8\n"
     "(as ISO-8859-1 when it is not valid UTF-8) and stored in the encoding of the\n"
     "record's text; a character that an ISO-8859-1 text cannot hold is refused.",
     cmd_set},
    {"search", "search --relation|--text|--marker VALUE [--backward] [--from ID]",
     "Search forward (or backward) from record ID, by default from the first record.\n"
     "The record searched from is not tested and there is no wrap-around. Prints the\n"
     "Id found, or the not-found message on standard error and exits 1.\n"
     "VALUE is matched as the exact bytes given: a value stored in ISO-8859-1 is not\n"
     "found by its UTF-8 spelling, nor the other way round (the window tries both).",
     cmd_search},
    {"next-text", "next-text [--from ID]",
     "Step to the first record of the next text; prints the Id where the cursor ends.",
     cmd_next_text},
    {"prev-text", "prev-text [--from ID]",
     "Step to the first record of the previous text; prints the Id where the cursor ends.",
     cmd_prev_text},
    {"lists", "lists",
     "Print \"relations:\" and the relation list, then \"texts:\" and the text list.", cmd_lists},
    {"stats", "stats OUT",
     "Write the statistics report of the table to OUT, whole or not at all.\n"
     "An empty table writes nothing and exits 1.",
     cmd_stats},
    {"export", "export OUT [--utf8]",
     "Export the whole table as a #-delimited text file OUT, whole or not at all.\n"
     "Each text keeps its bytes; with --utf8, the fields of ISO-8859-1 texts are\n"
     "written in UTF-8 (From as it stands). An empty table writes nothing and exits 1.",
     cmd_export},
    {"compare", "compare OTHER.db OUT [--csv]",
     "Agreement between this table and another annotator's table OTHER.db (opened\n"
     "read-only): texts paired by their whole From, else by file name where that name\n"
     "is one text's in each table; records by Relation, L1, H1, L2, H2;\n"
     "marker presence (observed agreement, Cohen's kappa), marker text and position\n"
     "per span, overall and per relation with 10 or more pairs; unpaired texts and\n"
     "records; every disagreement. With --csv, OUT holds the disagreements as CSV.\n"
     "OUT is written whole or not at all, and never over either table. An empty table\n"
     "writes nothing and exits 1.",
     cmd_compare},
    {"writeback", "writeback [--replace-changed]",
     "Rewrite every text's relation record file from the table: all records with the\n"
     "same From, in Id order. A file that changed since it was imported or last written\n"
     "(converted again, edited) is left as it is and named, and the exit status is 1;\n"
     "with --replace-changed it is kept as a backup (FILE.annotations-N.bak) and written.\n"
     "A text whose From did not name the file it was imported from is never written.",
     cmd_writeback},
    {"empty", "empty --yes [--save]",
     "Remove every record; with --save, write the texts back first. When the store\n"
     "fails or leaves texts out, nothing is removed and the exit status is 1.",
     cmd_empty},
};

void print_help(std::ostream& out) {
  out << "Usage: lorvan [--db PATH] COMMAND [ARGUMENTS]\n"
         "       lorvan --help | --version\n"
         "\n"
         "Lorvan's relation table of RST relation instances, from the command line.\n"
         "\n"
         "Commands:\n";
  for (const auto& c : subcommands) {
    out << "  " << c.usage << '\n';
    // Splits the description so that every line gets the same indent. For "ab\ncd" the first turn
    // prints "ab" and sets start to 3; the second finds no line feed, prints up to the end, and
    // sets start to 6, past the size 5, which ends the loop.
    std::string d = c.description;
    std::size_t start = 0;
    while (start < d.size()) {
      std::size_t end = d.find('\n', start);
      if (end == std::string::npos) end = d.size();
      out << "      " << d.substr(start, end - start) << '\n';
      start = end + 1;
    }
  }
  out << "\n"
         "Database:\n"
         "  --db PATH, else the environment variable LORVAN_DB, else Lorvan.db in\n"
         "  $XDG_DATA_HOME/lorvan/ (by default ~/.local/share/lorvan/, created when missing).\n"
         "  A missing database is created with an empty relation table. The table is opened\n"
         "  exclusively: while another program has it open, commands are refused.\n"
         "\n"
         "Exit status: 0 success, 1 failure or not found, 2 usage error.\n";
}

// Reads the global options up to the first argument that is none of them, takes that as the
// command, and passes on everything after it untouched. Options such as --db therefore count only
// before the command's name.
int run(int argc, char** argv) {
  arguments args(argv + 1, argv + argc);
  std::optional<std::string> db_option;
  std::size_t i = 0;
  for (; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Help and version return from inside the loop, before the database path is looked at, so they
    // work even when LORVAN_DB is unusable.
    if (a == "--help" || a == "-h") {
      print_help(std::cout);
      return 0;
    }
    if (a == "--version") {
      std::cout << "lorvan " << common::program_version << '\n';
      return 0;
    }
    if (a == "--db") {
      if (i + 1 >= args.size()) throw usage_error{"--db needs a PATH"};
      // A later --db replaces an earlier one.
      db_option = args[++i];
    } else if (a.rfind("--db=", 0) == 0) {
      // 5 is the length of "--db=". A bare "--db=" gives an empty path, which the check after the
      // loop refuses.
      db_option = a.substr(5);
    } else {
      // An unknown option ends the loop too and is then reported as an unknown command.
      break;
    }
  }
  if (std::string why = database_path_usage_error(db_option); !why.empty()) throw usage_error{why};
  if (i >= args.size()) throw usage_error{"no command given"};
  const std::string name = args[i];
  arguments rest(args.begin() + static_cast<std::ptrdiff_t>(i) + 1, args.end());
  // Help after a command prints the whole help, and only when it stands alone; among other
  // arguments it is left to the command, where it may be a value.
  if (rest.size() == 1 && (rest[0] == "--help" || rest[0] == "-h")) {
    print_help(std::cout);
    return 0;
  }
  for (const auto& c : subcommands) {
    // The path is resolved only once the name has matched, because resolving may create the
    // default folder: a mistyped command leaves nothing on disk.
    if (name == c.name) return c.run(resolve_database_path(db_option), rest);
  }
  throw usage_error{"unknown command '" + name + "'"};
}

}  // namespace
}  // namespace lorvan::cli

// Turns every outcome into an exit status. Commands report misuse either by throwing usage_error
// or by returning 2 themselves, as the report commands do.
int main(int argc, char** argv) {
  try {
    const int status = lorvan::cli::run(argc, argv);
    // A result that could not be written (a full disk, /dev/full) is no success.
    if (!std::cout.flush()) {
      std::cerr << "lorvan: cannot write to standard output\n";
      return 1;
    }
    // Reached only when the output was flushed; otherwise even a successful command ends with 1.
    return status;
  } catch (const lorvan::cli::usage_error& e) {
    // usage_error does not derive from std::exception, so it needs this handler of its own; the
    // one below would not catch it.
    std::cerr << "lorvan: " << e.message << "\nTry 'lorvan --help'.\n";
    return 2;
  } catch (const std::exception& e) {
    std::cerr << "lorvan: " << e.what() << '\n';
    return 1;
  }
}
