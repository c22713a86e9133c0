/*
 * Builds the whole text that --help prints as one string, in the order in which it appears on
 * screen: usage, sources, actions, other options, then fixed prose on the run and its exit
 * statuses. The rows for sources, outputs, their sub-options and the score files are generated
 * from tables declared elsewhere, so a new table entry shows up here without an edit. The
 * remaining rows are literals that have to be kept in step with the options by hand. A helper
 * appends each row to the string owned by the main function, so the order of the calls is the
 * order of the rows. Nothing is kept between calls.
 */
#include "converter/cli/help.h"

#include "converter/evaluate/score_files.h"
#include "converter/formats.h"

namespace tessmark {

namespace {

// Two columns: the option, then its text from column 28, continuation lines indented alike.
void add_help_row(std::string& out, const std::string& option, const std::string& text) {
  std::string line = "  " + option;
  // Pads the option to 27 characters, so "  --werror" (10 characters) gets 17 spaces. An option of
  // 27 characters or more keeps a line of its own and the text starts on the next one; at 26 one
  // space still separates the two.
  line += line.size() < 27 ? std::string(27 - line.size(), ' ')
                           : std::string("\n") + std::string(27, ' ');
  std::size_t start = 0;
  // Each pass writes one line of the text. The body runs before the end test, so an empty text
  // still prints its option, and a text ending in a line feed would add a line of blanks.
  while (true) {
    std::size_t end = text.find('\n', start);
    // On the last line `end` is npos, which substr takes as "up to the end"; otherwise the count
    // leaves the line feed out, and the one added here replaces it.
    out += line + text.substr(start, end == std::string::npos ? end : end - start) + "\n";
    if (end == std::string::npos) break;
    start = end + 1;
    // From the second line on, the prefix is blanks alone, so the option isn't repeated.
    line = std::string(27, ' ');
  }
}

}  // namespace

std::string help_text() {
  std::string source_names;
  // The string is still empty on the first pass, which keeps a separator from leading the list:
  // names a and b give "a|b".
  for (const source_format& source : sources()) {
    source_names += (source_names.empty() ? "" : "|") + source.name;
  }
  std::string out =
      "Usage: tessmark [OPTION]... FILE...\n"
      "Converts RST annotations into a binary RST tree and writes the chosen outputs next to\n"
      "each FILE, or collects the relation names of .dis files.\n"
      "\n"
      "Source:\n";
  // The default shown is the first row of the sources table, so that table must not be empty and
  // its order matters here.
  add_help_row(out, "--source " + source_names,
               "which tool wrote the FILEs (default: " + sources().front().name + ")");
  for (const source_format& source : sources()) {
    // The four extra spaces set the names apart as values of --source rather than options of their
    // own.
    add_help_row(out, "    " + source.name, source.help);
  }
  add_help_row(out, "--multinuc-list PATH",
               "multinuclear relation list for SGML files, one name per line\n"
               "(default: multinuclear_relations_vindel.txt in the current\n"
               "directory)");
  out += "Actions (at least one):\n";
  for (const output_format& output : outputs()) {
    // The placeholder of the argument is joined with a space only when there is one, so options
    // without an argument get no stray blank.
    add_help_row(out, "--" + output.option + (output.argument.empty() ? "" : " " + output.argument),
                 output.help);
    // Sub-options follow their own output directly, at the same indent as the actions.
    for (const sub_option& sub : output.sub_options) {
      add_help_row(out, "--" + sub.option + (sub.argument.empty() ? "" : " " + sub.argument),
                   sub.help);
    }
  }
  add_help_row(out, "--check",
               "read and repair each FILE as a conversion would, write nothing,\n"
               "and print what is wrong and what the converter does about it:\n"
               "  t01.rs3:57: warning: segment 12 has no parent and nothing\n"
               "    attached to it; it is left out of the tree\n"
               "then a summary line: \"213 files, 3 errors, 45 warnings\".\n"
               "With --signals TYPES, also every signal of those types that a\n"
               "conversion with --signals would stop at or leave out.\n"
               "Exit status 0 when no file has an error, else 1; not with the\n"
               "actions above");
  add_help_row(out, "--werror", "with --check: warnings count as errors");
  add_help_row(out, "--evaluate PRED_DIR",
               "score each FILE (gold) against the file of the same name in\n"
               "PRED_DIR, both read with --source, on the binary tree of\n"
               "--dis-binary: RST-Parseval and original Parseval, F1 of span,\n"
               "nuclearity, relation and both, micro-averaged, on stdout.\n"
               "Pairs that cannot be scored are listed on stderr and left out\n"
               "(exit status 1); not with the actions above");
  // These rows stand between --evaluate and --relation-classes because they extend the evaluation;
  // each takes a file to write, shown as OUT.
  for (const evaluate::score_file_row& row : evaluate::score_file_rows()) {
    add_help_row(out, "--" + row.option + " OUT", row.help);
  }
  add_help_row(out, "--relation-classes MAP",
               "with --evaluate: map relation names before comparing, one\n"
               "\"name<TAB>class\" a line (names not listed stay as they are);\n"
               "with --disrpt: map the label column of PREFIX.rels alike");
  out += "Other:\n";
  add_help_row(out, "--warnings", "log the normaliser's warnings");
  add_help_row(out, "--discard-annotations",
               "replace an existing FILE.lorvan without carrying over the\n"
               "markers, positions and comments that annotators wrote into it");
  add_help_row(out, "--fsync",
               "put every output on disk before it replaces the old file (by\n"
               "default only a FILE.lorvan that holds annotations and its backup)");
  add_help_row(out, "-C DIR",
               "write RST_log.txt and the run-wide files (statistics.pl,\n"
               "dis_relations.txt) into DIR, an existing folder (default: the\n"
               "current directory); FILEs stay relative to the current directory");
  add_help_row(out, "-j N",
               "convert N FILEs at once, or score N pairs with --evaluate\n"
               "(default: one per core); whatever N is, the outputs, the log\n"
               "and the messages are those of one FILE after the other");
  add_help_row(out, "--quiet", "do not print the conversion log");
  add_help_row(out, "--help", "show this text");
  add_help_row(out, "--version", "show the version");
  // The raw string begins with a line feed, which makes the blank line after the option rows. Its
  // line breaks are printed as typed, without the column layout of add_help_row, so lines have to
  // be wrapped by hand.
  out += R"(
The conversion log is printed on stdout as it grows and saved as RST_log.txt (CR LF line
ends) when the run completes. Messages ("Done!", errors) are printed on stderr; a fatal
annotation error is printed there after the file and line it was found at.

Every output replaces its old file only once it is complete. FILEs are named by their
absolute path without "." or ".." parts. With --relation-records, an existing FILE.lorvan
passes the annotations of its records to the new records of the same relation over the
same segments, in file order. Old records that match none, lines that do not hold 18
fields, and records whose Relation, Extended, Embedded, Volitional or Order differ from the
new ones are logged, and the old file is then kept as FILE.annotations-N.bak (a hard link;
".lorvan" in its name is written "_lorvan"). A summary is printed on stderr. FILE.lorvan is
left as it is, and the other files are still converted, when the conversion gives no
records while it holds some, when it is a link to a file whose name does not hold
".lorvan" or to nothing, no regular file or unreadable, or when it is written by someone
else each time it is about to be replaced. An existing FILE.lorvan that is no relation
record file is left alone and ends the run. A FILE whose path holds '#', a carriage return
or a line feed is refused with --relation-records, since a relation record cannot name it.

Exit status:
  0  the run completed ("Done!")
  1  the run stopped: a file that cannot be read or written or is no regular file, a NUL
     byte, an invalid or out-of-range id, an unknown element, a .dis file that is not a
     well-formed tree (the message names file and line); RST_log.txt is not saved. Also
     after "Done!" when some FILE.lorvan was left as it is, or when some FILE got none of
     --dis, --dis-binary, --rsd and --rs3 because it is not one tree (several roots, a cycle, a
     parent that names no node: the message names file and reason; the other files and
     outputs are written and RST_log.txt is saved)
  2  usage error, no action chosen, or no FILE given
  3  a fatal annotation error (e.g. "Error: < is missing!"); the log shows it after a tab,
     nothing more is written and RST_log.txt is not saved
)";
  return out;
}

}  // namespace tessmark
