// Runs the tessmark program over each folder of tests/golden and compares every output with
// the expected file beside the inputs, byte for byte. GOLDEN_ACCEPT=1 rewrites the expected
// files instead, for a person to review with git diff.
//
// A case folder holds its inputs, "command.txt" (the arguments; file names relative to the
// folder, which is the current directory of the run), the expected outputs and, when the run
// is to end with another exit status than 0, that status in "status.txt". Outputs name
// the absolute path of their input, so the folder of the run is written as @DIR@. Real
// documents stay in the shared corpora: a case's "corpus.txt" names them, one path relative
// to the corpus folder per line, and they are copied into the run's folder; the case is
// skipped when the corpus is absent.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path golden_root = fs::path(TEST_ROOT_DIR) / "golden";
const fs::path corpus_root = CORPUS_DIR;

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void write_file(const fs::path& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << content;
}

bool ends_with(const std::string& s, const std::string& suffix) {
  return s.size() >= suffix.size() &&
         s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// The case's arguments, without the line end.
std::string command_of(const fs::path& folder) {
  std::string args = read_file(folder / "command.txt");
  while (!args.empty() && (args.back() == '\n' || args.back() == '\r')) args.pop_back();
  return args;
}

// A file the run writes, as opposed to an input: an input named in `command` (a .dis tree,
// say) is never an output, whatever its suffix.
bool is_output(const std::string& name, const std::string& command) {
  std::istringstream words(command);
  for (std::string word; words >> word;)
    if (word == name) return false;
  for (const char* suffix : {".lorvan", "_RSTrees.txt", "_segmentos.txt", ".xml", ".svg", ".dis",
                             ".rsd", ".rels", ".conllu", ".tok", ".rs3"})
    if (ends_with(name, suffix)) return true;
  return name == "statistics.pl" || name == "RST_log.txt" || name == "dis_relations.txt";
}

int expected_status(const fs::path& folder) {
  const std::string status = read_file(folder / "status.txt");
  return status.empty() ? 0 : std::stoi(status);
}

std::string replace_all(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos;
       at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

std::string shell_quote(const std::string& s) { return "'" + replace_all(s, "'", "'\\''") + "'"; }

std::vector<std::string> case_names() {
  std::vector<std::string> names;
  if (fs::is_directory(golden_root))
    for (const auto& entry : fs::directory_iterator(golden_root))
      if (fs::exists(entry.path() / "command.txt")) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// The corpus documents that a case converts besides its own inputs.
std::vector<fs::path> corpus_documents(const std::string& name) {
  std::vector<fs::path> documents;
  std::istringstream lines(read_file(golden_root / name / "corpus.txt"));
  for (std::string line; std::getline(lines, line);)
    if (!line.empty()) documents.emplace_back(line);
  return documents;
}

bool corpus_present(const std::string& name) {
  for (const fs::path& document : corpus_documents(name))
    if (!fs::exists(corpus_root / document)) return false;
  return true;
}

struct run_result {
  int status = -1;
  std::string stderr_text;
  std::map<std::string, std::string> outputs;  // file name -> content with @DIR@
};

// Copies the case's inputs into a fresh folder, runs tessmark there with the case's
// arguments (`runs` times), and collects the outputs.
run_result run_case(const std::string& name, int runs = 1) {
  const fs::path source = golden_root / name;
  const fs::path work =
      fs::temp_directory_path() / ("tessmark_golden_" + std::to_string(::getpid())) / name;
  fs::remove_all(work);
  fs::create_directories(work);
  const std::string args = command_of(source);
  for (const auto& entry : fs::directory_iterator(source)) {
    const std::string file = entry.path().filename();
    if (file != "command.txt" && file != "corpus.txt" && file != "status.txt" &&
        !is_output(file, args))
      fs::copy(entry.path(), work / file);
  }
  for (const fs::path& document : corpus_documents(name))
    fs::copy(corpus_root / document, work / document.filename());
  run_result result;
  for (int k = 0; k < runs; ++k) {
    const std::string command = "cd " + shell_quote(work.string()) + " && " +
                                shell_quote(TESSMARK_BIN) + " --quiet " + args + " 2> stderr.out";
    const int raw = std::system(command.c_str());
    result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  }
  result.stderr_text = read_file(work / "stderr.out");
  for (const auto& entry : fs::directory_iterator(work)) {
    const std::string file = entry.path().filename();
    if (is_output(file, args))
      result.outputs[file] = replace_all(read_file(entry.path()), work.string(), "@DIR@");
  }
  fs::remove_all(work.parent_path());
  return result;
}

class Golden : public testing::TestWithParam<std::string> {};

TEST_P(Golden, OutputsMatchByteForByte) {
  const fs::path folder = golden_root / GetParam();
  if (!corpus_present(GetParam())) GTEST_SKIP() << "a corpus document of the case is absent";
  const run_result result = run_case(GetParam());
  EXPECT_EQ(result.status, expected_status(folder)) << result.stderr_text;
  const std::string args = command_of(folder);

  const char* accept = std::getenv("GOLDEN_ACCEPT");
  if (accept != nullptr && std::string(accept) == "1") {
    for (const auto& entry : fs::directory_iterator(folder))
      if (is_output(entry.path().filename(), args)) fs::remove(entry.path());
    for (const auto& [file, content] : result.outputs) write_file(folder / file, content);
    GTEST_SKIP() << "expected files rewritten in " << folder;
  }

  std::map<std::string, std::string> expected;
  for (const auto& entry : fs::directory_iterator(folder))
    if (is_output(entry.path().filename(), args))
      expected[entry.path().filename()] = read_file(entry.path());
  for (const auto& [file, content] : expected) {
    auto found = result.outputs.find(file);
    if (found == result.outputs.end()) {
      ADD_FAILURE() << file << " was not written";
      continue;
    }
    EXPECT_EQ(found->second, content) << file;
  }
  for (const auto& [file, content] : result.outputs)
    EXPECT_TRUE(expected.count(file)) << file << " was written but is not expected";
}

INSTANTIATE_TEST_SUITE_P(Cases, Golden, testing::ValuesIn(case_names()),
                         [](const testing::TestParamInfo<std::string>& info) {
                           return info.param;
                         });

// Converting a file again rewrites its relation records rather than adding to them.
TEST(GoldenRerun, SecondRunGivesTheSameOutputs) {
  const run_result once = run_case("rs3_all");
  const run_result twice = run_case("rs3_all", 2);
  EXPECT_EQ(twice.status, 0) << twice.stderr_text;
  EXPECT_EQ(twice.outputs, once.outputs);
}

}  // namespace
