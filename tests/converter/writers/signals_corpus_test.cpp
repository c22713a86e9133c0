// The whole GUM release with signals: every file converts with --signals dm, nearly every
// discourse-marker signal finds its record, the words of each placed signal stand in the span
// that holds them, and the signals change nothing but the marker fields.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "common/relation_record.h"
#include "file_text.h"

namespace {

namespace fs = std::filesystem;
namespace field = record_format::field;
using outputs_test::read_file;

// Empty pieces are dropped, so repeated blanks do not yield words and an empty marker field gives
// an empty list.
std::vector<std::string> split(const std::string& text, char separator) {
  std::vector<std::string> pieces;
  std::string piece;
  std::istringstream in(text);
  while (std::getline(in, piece, separator))
    if (!piece.empty()) pieces.push_back(piece);
  return pieces;
}

std::string attribute(const std::string& line, const std::string& name) {
  // The leading blank keeps a short name such as id from matching the end of a longer attribute
  // name.
  const std::string key = " " + name + "=\"";
  std::size_t at = line.find(key);
  if (at == std::string::npos) return {};
  at += key.size();
  return line.substr(at, line.find('"', at) - at);
}

// A dm signal as the test reads it on its own: the word and segment of each of its tokens.
struct dm_signal {
  std::size_t line;
  std::vector<std::string> words;
  std::vector<int> segments;
};

// Works in two steps, because token numbers can be resolved only once the segments are known: the
// first loop gathers segment texts and the lines of dm signals, the second looks up each signal's
// tokens.
std::vector<dm_signal> dm_signals_of(const std::string& file) {
  std::map<int, std::string> segments;
  std::vector<std::pair<std::size_t, std::string>> signal_lines;
  std::istringstream in(file);
  std::size_t number = 0;
  for (std::string line; std::getline(in, line);) {
    ++number;
    // A segment must open and close on one line, since its text is cut out between the first '>'
    // and the closing tag.
    if (line.find("<segment ") != std::string::npos) {
      std::size_t open = line.find('>') + 1;
      segments[std::stoi(attribute(line, "id"))] =
          line.substr(open, line.find("</segment>") - open);
    } else if (line.find("<signal ") != std::string::npos && attribute(line, "type") == "dm") {
      signal_lines.emplace_back(number, line);
    }
  }
  std::vector<std::pair<int, std::string>> tokens;
  // The map yields segments in increasing id, so tokens are numbered through the text in id order.
  // With segment 1 "we went" and segment 2 "out", token 3 is "out" of segment 2.
  for (const auto& [id, text] : segments)
    for (const std::string& word : split(text, ' ')) tokens.emplace_back(id, word);
  std::vector<dm_signal> signals;
  for (const auto& [line_number, line] : signal_lines) {
    dm_signal signal{line_number, {}, {}};
    for (const std::string& token : split(attribute(line, "tokens"), ',')) {
      // Token numbers start at 1 and the vector at 0. A number outside the text, 0 included, makes
      // at() throw rather than read a wrong word.
      const auto& [segment, word] = tokens.at(static_cast<std::size_t>(std::stoi(token)) - 1);
      signal.segments.push_back(segment);
      signal.words.push_back(word);
    }
    signals.push_back(signal);
  }
  return signals;
}

// The line numbers of the signals that the log of each file names as left out.
std::map<std::string, std::set<std::size_t>> left_out(const std::string& log) {
  // A log line that starts with '[' names a file, and the signal lines after it belong to that
  // file until the next such line.
  std::map<std::string, std::set<std::size_t>> lines;
  std::string file;
  for (const std::string& line : split(log, '\n')) {
    if (line.rfind("[", 0) == 0) {
      // The folder is stripped so that the keys equal the bare names the test loops over.
      file = fs::path(line.substr(1, line.find(']') - 1)).filename();
    } else if (line.find(" signal of source ") != std::string::npos) {
      // Five characters skip "line ", and stoul stops at the first character that is not a digit.
      lines[file].insert(std::stoul(line.substr(line.find("line ") + 5)));
    }
  }
  return lines;
}

// Both runs share these options, so a difference in their records can come only from the options
// passed in or from the folder.
int run(const fs::path& work, const std::string& options, const std::vector<std::string>& names) {
  return outputs_test::run_tessmark(
      work, "--quiet --source rs3 --relation-records --warnings " + options, names);
}

TEST(SignalCorpus, DiscourseMarkersOfTheWholeFolderLandInTheirSpans) {
  const fs::path source = fs::path(CORPUS_DIR) / "gum-rs4";
  if (!fs::is_directory(source)) GTEST_SKIP() << source << " is absent";
  // The process id keeps runs going on at the same time out of each other's folders.
  const fs::path base =
      fs::temp_directory_path() / ("tessmark_signals_" + std::to_string(::getpid()));
  const fs::path plain = base / "plain";
  const fs::path marked = base / "marked";
  fs::remove_all(base);
  const std::vector<std::string> names = outputs_test::copy_files(source, plain, ".rs4");
  // Both folders must hold the same files, because the outputs are compared name by name.
  ASSERT_EQ(outputs_test::copy_files(source, marked, ".rs4"), names);
  ASSERT_FALSE(names.empty());
  ASSERT_EQ(run(plain, "", names), 0) << read_file(plain / "stderr.out");
  ASSERT_EQ(run(marked, "--signals dm", names), 0) << read_file(marked / "stderr.out");

  const auto unplaced = left_out(read_file(marked / "RST_log.txt"));
  std::size_t total = 0;
  std::size_t placed = 0;
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    const std::string without = read_file(plain / (name + ".lorvan"));
    const std::string with = read_file(marked / (name + ".lorvan"));
    const auto lines_without = record_format::record_lines(without);
    const auto lines_with = record_format::record_lines(with);
    // This must stop the test on failure, since the loop below indexes both lists with the same k.
    ASSERT_EQ(lines_with.size(), lines_without.size());
    std::vector<std::array<std::string, record_format::field_count>> records;
    for (std::size_t k = 0; k < lines_with.size(); ++k) {
      auto a = record_format::split_record(lines_without[k].text);
      auto b = record_format::split_record(lines_with[k].text);
      records.push_back(b);
      for (std::size_t f = 0; f < record_format::field_count; ++f) {
        if (f == field::marker1 || f == field::position1 || f == field::marker2 ||
            f == field::position2) {
          // The plain run has to leave these four fields empty; otherwise a marker found later
          // need not come from a signal.
          EXPECT_EQ(a[f], "") << "record " << k + 1;
        } else if (f == field::from) {
          // From holds the path of the record file, which differs between the two folders, so it
          // is checked against its own path and not against the other run.
          EXPECT_EQ(b[f], (marked / (name + ".lorvan")).string());
        } else {
          EXPECT_TRUE(a[f] == b[f]) << "signals changed field " << f + 1 << " of record " << k + 1;
        }
      }
    }

    // Each placed signal's words stand in a marker, and in the span text, of one side
    // whose segments hold them.
    const auto skipped = unplaced.count(name) ? unplaced.at(name) : std::set<std::size_t>{};
    // Signals are read from the source file by the test's own parser, so the check does not depend
    // on how the converter read them.
    for (const dm_signal& signal : dm_signals_of(read_file(source / name))) {
      ++total;
      // A signal left out has already been counted in total, so total minus placed is the number
      // left out.
      if (skipped.count(signal.line)) continue;
      ++placed;
      // Each token is looked up separately, so the words of one signal may stand in the markers of
      // different records.
      for (std::size_t t = 0; t < signal.words.size(); ++t) {
        const std::string label = "<" + std::to_string(signal.segments[t]) + "> ";
        // The record fields are flattened when written, so the word must be flattened too before
        // it can match.
        const std::string word = record_format::flatten(signal.words[t]);
        bool found = std::any_of(records.begin(), records.end(), [&](const auto& r) {
          for (std::size_t side : {0u, 1u}) {
            const std::string& span = r[side == 0 ? field::span1 : field::span2];
            const auto marker = split(r[side == 0 ? field::marker1 : field::marker2], ' ');
            // The label ties the side to the token's segment: "<1> " cannot match within "<12> ".
            // The marker is compared by whole words, so "as" is not found in "whereas".
            if (span.find(label) != std::string::npos &&
                span.find(" " + word) != std::string::npos &&
                std::find(marker.begin(), marker.end(), word) != marker.end())
              return true;
          }
          return false;
        });
        EXPECT_TRUE(found) << "line " << signal.line << ": '" << word << "' of segment "
                           << signal.segments[t] << " is in no marker of a span holding it";
      }
    }
    // Every marker word stands in the span text of its own side.
    for (const auto& r : records) {
      for (std::size_t side : {0u, 1u}) {
        // Blanks around the span let its first and last words match the whole-word search below.
        const std::string span = " " + r[side == 0 ? field::span1 : field::span2] + " ";
        for (const std::string& word : split(r[side == 0 ? field::marker1 : field::marker2], ' ')) {
          // This piece of a marker is exempt, as it need not occur in the text of the span.
          if (word == "...") continue;
          EXPECT_NE(span.find(" " + word + " "), std::string::npos) << word << " not in " << span;
        }
      }
    }
  }
  // All but a handful are placed.
  EXPECT_GT(total, 7000u);
  EXPECT_LE(total - placed, 5u);

  // Lorvan takes them as annotators' markers: its marker search finds them and its report
  // counts them in the marker sections.
  const std::string lorvan = "cd '" + marked.string() + "' && '" LORVAN_BIN "' --db Lorvan.db ";
  // The search and the report both read the database filled here, so a failed import ends the
  // test.
  ASSERT_EQ(std::system((lorvan + "import *.lorvan > /dev/null").c_str()), 0);
  EXPECT_EQ(std::system((lorvan + "search --marker 'on the other hand' > /dev/null").c_str()), 0);
  ASSERT_EQ(std::system((lorvan + "stats report.txt 2> /dev/null").c_str()), 0);
  const std::string report = read_file(marked / "report.txt");
  const std::size_t markers = report.find("*** Relations, their order, and their markers");
  const std::size_t relations = report.find("*** Markers (in the first and second propositions)");
  ASSERT_NE(markers, std::string::npos);
  ASSERT_NE(relations, std::string::npos);
  // The same marker is looked for both ways round: indented below a relation, then as a heading
  // with a relation indented below it.
  EXPECT_NE(report.find("\twhen(beginning) - none, with "), std::string::npos);
  EXPECT_NE(report.find("when(beginning) - none:\r\n\tcontext-circumstance-SN, with "),
            std::string::npos);
  fs::remove_all(base);
}

}  // namespace
