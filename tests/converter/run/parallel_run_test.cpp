// A run on several threads leaves what a run on one leaves: the same files, byte for byte, the
// same log and the same messages in the same order, also when it stops at a file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "common/atomic_file.h"
#include "common/relation_record.h"
#include "converter/run.h"
#include "converter/writers/output_file.h"

namespace {

namespace fs = std::filesystem;
using tessmark::conversion_options;
using tessmark::flush_every_output;

// Every call a run makes on its user interface, in order.
class journal_ui : public tessmark::run_ui {
 public:
  void show_message(const std::string& text) override { events.push_back("message: " + text); }
  void set_caption(const std::string& text) override { events.push_back("caption: " + text); }
  void set_busy(bool busy) override { events.push_back(busy ? "busy" : "idle"); }
  void log_cleared() override { events.push_back("cleared"); }
  void log_added(const std::string& line) override { events.push_back("log: " + line); }
  void show_fatal_message(const std::string& where, const std::string& text) override {
    events.push_back("fatal: " + where + text);
  }
  void show_summary(const std::string& line) override { events.push_back("summary: " + line); }
  void show_file_error(const std::string& line) override {
    events.push_back("file error: " + line);
  }
  std::vector<std::string> events;
};

// What a run showed, how it ended, and what it left in its folder.
struct run_result {
  std::vector<std::string> events;
  std::string ending;  // "done", "done with errors", or the exception and its message
  std::map<std::string, std::string> files;
};

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

std::map<std::string, std::string> files_in(const fs::path& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::directory_iterator(folder)) {
    files[entry.path().filename().string()] =
        entry.is_regular_file() ? read_file(entry.path()) : "(not a file)";
  }
  return files;
}

run_result run(conversion_options options, unsigned jobs) {
  options.jobs = jobs;
  journal_ui ui;
  tessmark::conversion_log log(ui);
  auto state = std::make_unique<tessmark::tessmark_state>();
  run_result result;
  try {
    result.ending = tessmark::run_conversion(*state, log, options) == tessmark::run_outcome::done
                        ? "done"
                        : "done with errors";
  } catch (const tessmark::fatal_stop& stop) {
    result.ending = std::string("fatal stop: ") + stop.what();
  } catch (const tessmark::run_failure& failure) {
    result.ending = std::string("run failure: ") + failure.what();
  }
  result.events = std::move(ui.events);
  result.files = files_in(options.run_directory);
  return result;
}

// The same file contents, named alike, in the same order.
void expect_same(const run_result& serial, const run_result& parallel) {
  EXPECT_EQ(parallel.ending, serial.ending);
  EXPECT_EQ(parallel.events, serial.events);
  ASSERT_EQ(parallel.files.size(), serial.files.size());
  for (const auto& [name, content] : serial.files) {
    auto found = parallel.files.find(name);
    ASSERT_NE(found, parallel.files.end()) << name;
    EXPECT_TRUE(found->second == content) << name << " differs";
  }
}

// A scratch folder per test: the run's folder, `work`, is renamed away after each run so that
// the next run of the same files names them by the same paths.
class ParallelRun : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "_" + info->name();
    std::replace(name.begin(), name.end(), '/', '_');
    base_ = fs::temp_directory_path() / ("tessmark_parallel_" + name);
    work_ = base_ / "work";
    fs::remove_all(base_);
    fs::create_directories(work_);
  }
  void TearDown() override {
    atomic_file::restore_calls();
    fs::remove_all(base_);
  }

  std::string write(const std::string& name, const std::string& content) const {
    std::ofstream(work_ / name, std::ios::binary) << content;
    return (work_ / name).string();
  }
  // Moves the folder away and puts an empty one in its place.
  void set_aside(const std::string& as) {
    fs::rename(work_, base_ / as);
    fs::create_directories(work_);
  }
  conversion_options options_for(std::vector<std::string> names) const {
    conversion_options o;
    o.run_directory = work_;
    o.multinuc_list_path = (base_ / "multinuc.txt").string();
    std::ofstream(o.multinuc_list_path, std::ios::binary) << "joint\nlist\n";
    for (const std::string& name : names) o.files.push_back((work_ / name).string());
    return o;
  }

  fs::path base_;
  fs::path work_;
};

// Annotators' edits, the same for both runs: a comment in every fifth record, and every
// seventh record's Relation renamed, so that the next run carries, warns and keeps backups.
void annotate(const fs::path& folder) {
  namespace field = record_format::field;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.path().extension() != ".lorvan") continue;
    const std::string content = read_file(entry.path());
    std::string edited;
    std::size_t k = 0;
    for (const auto& line : record_format::record_lines(content)) {
      auto fields = record_format::split_record(line.text);
      if (k % 5 == 0) fields[field::comments] = "note " + std::to_string(k);
      if (k % 7 == 3) fields[field::relation] += "-edited";
      edited += record_format::format_record(fields);
      ++k;
    }
    std::ofstream(entry.path(), std::ios::binary | std::ios::trunc) << edited;
  }
}

struct corpus_case {
  const char* folder;
  const char* extension;
  const char* source;
  bool signals;
};

void PrintTo(const corpus_case& c, std::ostream* os) { *os << c.folder; }

class ParallelCorpus : public ParallelRun, public ::testing::WithParamInterface<corpus_case> {};

// Each folder with every tree output, converted, annotated and converted again: at four jobs
// as at one.
TEST_P(ParallelCorpus, FourJobsGiveWhatOneGives) {
  const corpus_case& c = GetParam();
  const fs::path source = fs::path(CORPUS_DIR) / c.folder;
  if (!fs::is_directory(source)) GTEST_SKIP() << source << " is absent";
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(source)) {
    if (entry.path().extension() == c.extension) names.push_back(entry.path().filename());
  }
  std::sort(names.begin(), names.end());
  ASSERT_FALSE(names.empty());
  conversion_options o = options_for(names);
  o.source = c.source;
  o.outputs = {"logical-structure",
               "relation-records",
               "xml",
               "tree-statistics",
               "svg",
               "dis",
               "dis-binary",
               "rsd"};
  o.warnings = true;
  if (c.signals) o.signal_types = {"dm"};

  // What is compared here is what lands on disk and in what order, not how safely: the files
  // need not wait for the disk.
  atomic_file::calls().fsync = [](int) { return 0; };
  std::vector<run_result> serial, parallel;
  for (unsigned jobs : {1u, 4u}) {
    for (const std::string& name : names) fs::copy_file(source / name, work_ / name);
    std::vector<run_result>& results = jobs == 1 ? serial : parallel;
    results.push_back(run(o, jobs));
    annotate(work_);
    results.push_back(run(o, jobs));
    set_aside(jobs == 1 ? "serial" : "parallel");
  }
  EXPECT_GT(serial[1].files.size(), names.size() * 9);
  for (std::size_t pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass == 0 ? "first conversion" : "after the annotations");
    expect_same(serial[pass], parallel[pass]);
  }
  // The second pass carried annotations over, named the edits and kept backups.
  EXPECT_NE(serial[1].files.at("RST_log.txt").find("records kept their annotations"),
            std::string::npos);
  EXPECT_TRUE(std::any_of(serial[1].files.begin(), serial[1].files.end(), [](const auto& file) {
    return file.first.find(".bak") != std::string::npos;
  }));
}

INSTANTIATE_TEST_SUITE_P(Folders, ParallelCorpus,
                         ::testing::Values(corpus_case{"gum-rs3", ".rs3", "rs3", false},
                                           corpus_case{"gum-rs4", ".rs4", "rs3", true},
                                           corpus_case{"pcc-rs3", ".rs3", "rs3", false},
                                           corpus_case{"misc-rs3", ".rs3", "rs3", false},
                                           corpus_case{"dis", ".dis", "dis", false}),
                         [](const ::testing::TestParamInfo<corpus_case>& info) {
                           std::string name = info.param.folder;
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });

// One nucleus with `satellites` satellites, a file that takes a while to convert.
std::string flat_sgml(int satellites) {
  std::string out = "<node id=1 parent=5001 relname=span>The nucleus of this text.</node>\n";
  for (int k = 2; k <= satellites + 1; ++k) {
    out += "<node id=" + std::to_string(k) + " parent=1 relname=elaboration>Satellite number " +
           std::to_string(k) + " says a little more about it.</node>\n";
  }
  return out + "<span id=5001>\n";
}

const std::string one_relation =
    "<node id=1 parent=5001 relname=span>The road was icy,</node>\n"
    "<node id=2 parent=1 relname=cause>because it froze overnight.</node>\n"
    "<span id=5001>\n";

// Outputs put on disk (with --fsync, each finished output is fsynced once), counted across
// threads.
std::atomic<int> outputs_made{0};
int count_fsync(int fd) {
  ++outputs_made;
  return ::fsync(fd);
}
// Holds the first commit of the run until the later files have been converted, so that the
// files after the one that stops the run are surely made, and must be thrown away.
std::atomic<int> hold_until{0};
void hold_first_commit(const fs::path&) {
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (outputs_made < hold_until && std::chrono::steady_clock::now() < give_up)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  hold_until = 0;
}

// The third of five files stops the run: a fatal annotation error, or a file that cannot be
// read. The first two are committed as on one thread, the third's log and message are shown,
// and the fourth and fifth, converted meanwhile, leave nothing behind.
TEST_F(ParallelRun, AFileThatStopsTheRunStopsItAsOnOneThread) {
  struct stop_case {
    const char* name;
    std::string third;  // its content, or none: it is a folder
    std::string ending;
  };
  const stop_case cases[] = {
      {"FatalError", "<span id=5001>\n<span id=5001>\n",
       "fatal stop: Error: node redeclared in RST tree!"},
      {"Unreadable", "", "run failure: "},
  };
  const std::vector<std::string> names = {"1.sgml", "2.sgml", "3.sgml", "4.sgml", "5.sgml"};
  for (const stop_case& c : cases) {
    SCOPED_TRACE(c.name);
    conversion_options o = options_for(names);
    o.outputs = {"logical-structure", "relation-records", "xml", "tree-statistics"};
    std::vector<run_result> results;
    std::vector<int> made;
    for (unsigned jobs : {1u, 4u}) {
      write("RST_log.txt", "earlier");
      write("1.sgml", flat_sgml(1500));
      write("2.sgml", one_relation);
      if (c.third.empty()) {
        fs::create_directories(work_ / "3.sgml");
      } else {
        write("3.sgml", c.third);
      }
      write("4.sgml", one_relation);
      write("5.sgml", one_relation);
      outputs_made = 0;
      flush_every_output(true);
      atomic_file::calls().fsync = count_fsync;
      if (jobs > 1) {
        // Four outputs of each of 1, 2, 4 and 5.
        hold_until = 16;
        atomic_file::calls().before_replace = hold_first_commit;
      }
      results.push_back(run(o, jobs));
      atomic_file::restore_calls();
      flush_every_output(false);
      made.push_back(outputs_made);
      fs::remove_all(base_ / c.name);
      set_aside(c.name);
    }
    expect_same(results[0], results[1]);
    EXPECT_EQ(results[0].ending.rfind(c.ending, 0), 0u) << results[0].ending;
    EXPECT_EQ(results[0].files.at("RST_log.txt"), "earlier");
    EXPECT_TRUE(results[0].files.count("2.sgml.lorvan"));
    EXPECT_FALSE(results[0].files.count("4.sgml.lorvan"));
    // The later files were made on the other threads, and their temporary files are gone.
    EXPECT_EQ(made[1], 16);
    for (const auto& [name, content] : results[1].files)
      EXPECT_EQ(atomic_file::temporary_owner(name), -1) << name;
  }
}

// The inputs read so far, by name, and the descriptors open once the disk has been held back
// until the fourth input is read: the outputs of the three files before it are then complete
// and wait for the disk.
std::mutex inputs_mutex;
std::set<std::string> inputs_read;
std::atomic<int> open_while_held{-1};

int open_descriptors() {
  int count = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/self/fd")) ++count;
  return count - 1;  // the listing's own
}
ssize_t read_noting_inputs(int fd, void* bytes, std::size_t size) {
  std::error_code ec;
  const fs::path read = fs::read_symlink("/proc/self/fd/" + std::to_string(fd), ec);
  if (!ec && read.extension() == ".sgml") {
    std::lock_guard<std::mutex> lock(inputs_mutex);
    inputs_read.insert(read.string());
  }
  return ::read(fd, bytes, size);
}
int fsync_held_until_fourth_input(int fd) {
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  for (;;) {
    {
      std::lock_guard<std::mutex> lock(inputs_mutex);
      if (inputs_read.size() >= 4) break;
    }
    if (std::chrono::steady_clock::now() > give_up) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  int none = -1;
  open_while_held.compare_exchange_strong(none, open_descriptors());
  return ::fsync(fd);
}

// A file's outputs wait for the disk while later files are converted: they wait closed, so
// that the descriptors a run holds do not grow with the files converted ahead and their
// outputs (a run on many cores and a slow disk would otherwise run out of them).
TEST_F(ParallelRun, OutputsWaitingForTheDiskHoldNoDescriptor) {
  std::vector<std::string> names;
  for (int k = 1; k <= 6; ++k) {
    names.push_back(std::to_string(k) + ".sgml");
    write(names.back(), one_relation);
  }
  conversion_options o = options_for(names);
  o.outputs = {"logical-structure", "relation-records", "xml", "svg", "dis", "dis-binary"};
  inputs_read.clear();
  open_while_held = -1;
  const int before = open_descriptors();
  atomic_file::calls().read = read_noting_inputs;
  atomic_file::calls().fsync = fsync_held_until_fourth_input;
  flush_every_output(true);
  const run_result result = run(o, 1);
  flush_every_output(false);
  atomic_file::restore_calls();
  EXPECT_EQ(result.ending, "done");
  // Three files of seven outputs each wait for the disk: at most a descriptor for each file
  // being put on disk, and the few the converting thread has open.
  EXPECT_LE(open_while_held - before, 8) << open_while_held << " open, " << before << " before";
}

// Outputs are put on disk on other threads meanwhile: one that cannot be ends the run where a
// run on one thread would have ended, at the first output of the first file, and the outputs
// made after it are thrown away.
TEST_F(ParallelRun, AnOutputThatCannotBePutOnDiskEndsTheRunInItsPlace) {
  conversion_options o = options_for({"1.sgml", "2.sgml", "3.sgml"});
  o.outputs = {"logical-structure", "relation-records", "xml"};
  std::vector<run_result> results;
  for (unsigned jobs : {1u, 4u}) {
    for (const char* name : {"1.sgml", "2.sgml", "3.sgml"}) write(name, one_relation);
    atomic_file::calls().fsync = [](int) {
      errno = EIO;
      return -1;
    };
    flush_every_output(true);
    results.push_back(run(o, jobs));
    flush_every_output(false);
    atomic_file::restore_calls();
    fs::remove_all(base_ / "unflushed");
    set_aside("unflushed");
  }
  expect_same(results[0], results[1]);
  EXPECT_EQ(results[1].ending, "run failure: " + (work_ / "1.sgml_RSTrees.txt").string() +
                                   ": cannot write the file (Input/output error)");
  EXPECT_EQ(results[1].files.size(), 3u) << "the three inputs alone";
}

// A file given twice is converted the second time only once the first is in place, and a file
// that is the output of an earlier one is read only once that output is in place.
TEST_F(ParallelRun, AFileReadsWhatEarlierFilesWroteForIt) {
  // The old record file holds a record that the new tree does not: the first conversion
  // keeps it in a backup and warns; the second finds nothing to say.
  const std::string old_records = "contrast#False#False#---#NN#x#1#1#y#2#2#z#0#but####checked#\r\n";
  const std::string dis =
      "( Root (span 1 2)\n"
      "  ( Nucleus (leaf 1) (rel2par span) (text _!It rained._!) )\n"
      "  ( Satellite (leaf 2) (rel2par result) (text _!We stayed in._!) )\n"
      ")\n";
  struct order_case {
    const char* name;
    std::string source;
    std::vector<std::string> files;
    std::map<std::string, std::string> before;  // what the folder holds before the run
  };
  const order_case cases[] = {
      {"SameFileTwice",
       "sgml",
       {"a.sgml", "b.sgml", "a.sgml", "b.sgml"},
       {{"a.sgml", one_relation}, {"b.sgml", flat_sgml(200)}, {"a.sgml.lorvan", old_records}}},
      {"OutputOfAnEarlierFile",
       "dis",
       {"t.dis", "t.dis.dis"},
       {{"t.dis", dis}, {"t.dis.dis", "( Root (leaf 1) (rel2par span) (text _!old_!) )\n"}}},
  };
  for (const order_case& c : cases) {
    SCOPED_TRACE(c.name);
    conversion_options o = options_for(c.files);
    o.source = c.source;
    o.outputs = {"relation-records", "xml", "dis"};
    std::vector<run_result> results;
    for (unsigned jobs : {1u, 4u}) {
      for (const auto& [name, content] : c.before) write(name, content);
      results.push_back(run(o, jobs));
      fs::remove_all(base_ / c.name);
      set_aside(c.name);
    }
    expect_same(results[0], results[1]);
  }
}

// The same, where the later file is named through a linked folder: it names the output of the
// earlier file all the same, and reads it only once that output is in place.
TEST_F(ParallelRun, AFileNamedThroughALinkedFolderReadsWhatEarlierFilesWroteForIt) {
  std::string dis =
      "( Root (span 1 301)\n  ( Nucleus (leaf 1) (rel2par span) (text _!It rained._!) )\n";
  for (int k = 2; k <= 301; ++k) {
    dis += "  ( Satellite (leaf " + std::to_string(k) +
           ") (rel2par elaboration) (text _!It rained a little more._!) )\n";
  }
  dis += ")\n";
  fs::create_directories(work_ / "real");
  fs::create_directory_symlink("real", work_ / "linked");
  write("real/t.dis", dis);
  write("real/t.dis.dis", "( Root (leaf 1) (rel2par span) (text _!old_!) )\n");
  conversion_options o = options_for({"real/t.dis", "linked/t.dis.dis"});
  o.source = "dis";
  o.outputs = {"dis"};
  const run_result result = run(o, 4);
  EXPECT_EQ(result.ending, "done");
  const std::string first = read_file(work_ / "real" / "t.dis.dis");
  const std::string second = read_file(work_ / "real" / "t.dis.dis.dis");
  EXPECT_EQ(second.find("_!old_!"), std::string::npos) << "read before the earlier file wrote it";
  EXPECT_TRUE(second == first);
}

// Someone writes FILE.lorvan back between its reading and the commit of the new one: the
// committing thread carries it over again, as one thread would, or gives up after the same
// number of tries.
std::string written_back;
std::atomic<int> write_backs{0};
int write_back_limit = 0;
void write_back(const fs::path& target) {
  if (target.filename() != "b.sgml.lorvan" || write_backs >= write_back_limit) return;
  ++write_backs;
  fs::path fresh = target;
  fresh += ".lvw";
  std::ofstream(fresh, std::ios::binary)
      << "cause#False#False#False#SN#x#1#1#y#2#2#z#0####" << write_backs << "#written back#\r\n";
  fs::rename(fresh, target);
}

TEST_F(ParallelRun, ARecordFileWrittenBackBeforeItsCommitIsCarriedOverAgain) {
  for (int limit : {1, 10}) {
    SCOPED_TRACE(limit);
    conversion_options o = options_for({"a.sgml", "b.sgml", "c.sgml"});
    o.outputs = {"relation-records", "xml"};
    std::vector<run_result> results;
    for (unsigned jobs : {1u, 4u}) {
      for (const char* name : {"a.sgml", "b.sgml", "c.sgml"}) {
        write(name, one_relation);
        write(std::string(name) + ".lorvan",
              "cause#False#False#False#SN#x#1#1#y#2#2#z#0#so####old#\r\n");
      }
      write_backs = 0;
      write_back_limit = limit;
      atomic_file::calls().before_replace = write_back;
      results.push_back(run(o, jobs));
      atomic_file::restore_calls();
      EXPECT_EQ(write_backs, limit == 1 ? 1 : 4);
      fs::remove_all(base_ / "written_back");
      set_aside("written_back");
    }
    expect_same(results[0], results[1]);
    const std::string records = results[1].files.at("b.sgml.lorvan");
    if (limit == 1) {
      EXPECT_NE(records.find("#1#written back#\r\n"), std::string::npos) << records;
      EXPECT_NE(results[1].files.at("a.sgml.lorvan").find("#so####old#"), std::string::npos);
    } else {
      EXPECT_EQ(records.find("cause#False#False#False#SN#<1>"), std::string::npos) << records;
      EXPECT_EQ(results[1].ending, "done with errors");
    }
  }
}

}  // namespace
