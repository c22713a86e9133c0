#include "python/src/outputs.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <system_error>

#include "common/relation_record.h"
#include "converter/conversion_log.h"
#include "converter/formats.h"
#include "converter/model.h"
#include "converter/normalise/normalise.h"
#include "converter/run.h"
#include "converter/writers/output_file.h"
#include "converter/writers/writers.h"

namespace tessmark::python {

namespace fs = std::filesystem;

namespace {

// A user interface that keeps what a run tells it.
class kept_ui : public run_ui {
 public:
  void show_message(const std::string& text) override { messages.push_back(text); }
  void set_caption(const std::string&) override {}
  void set_busy(bool) override {}
  void log_cleared() override {}
  void log_added(const std::string&) override {}
  void show_fatal_message(const std::string& where, const std::string& text) override {
    messages.push_back(where + text);
  }
  void show_summary(const std::string& line) override { summary.push_back(line); }
  void show_file_error(const std::string& line) override { file_errors.push_back(line); }

  std::vector<std::string> messages, summary, file_errors;
};

void put_file(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out.flush()) throw write_failure(path.string() + ": cannot be written");
}

std::string file_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += (text.empty() ? "" : "\n") + line;
  return text;
}

// The records as a conversion of the document's own file writes them: only From differs.
std::string with_from(const std::string& records, const std::string& scratch_from,
                      const std::string& from) {
  std::string out;
  out.reserve(records.size());
  std::size_t at = 0;
  while (at < records.size()) {
    std::size_t end = records.find('\n', at);
    end = end == std::string::npos ? records.size() : end + 1;
    std::string_view line(records.data() + at, end - at);
    // The From field follows the eleventh "#".
    std::size_t field = 0;
    for (int k = 0; k < static_cast<int>(record_format::field::from) && field != line.npos; ++k) {
      field = line.find('#', field);
      if (field != line.npos) ++field;
    }
    if (field != line.npos && line.substr(field, scratch_from.size()) == scratch_from &&
        line.substr(field + scratch_from.size(), 1) == "#") {
      out.append(line.substr(0, field));
      out += from;
      out.append(line.substr(field + scratch_from.size()));
    } else {
      out.append(line);
    }
    at = end;
  }
  return out;
}

// A run's fatal ends, as one failure.
template <typename Step>
void run_or_throw(Step step) {
  try {
    step();
  } catch (const fatal_stop& stop) {
    throw write_failure(stop.found().place() + stop.found().message());
  } catch (const run_failure& failure) {
    throw write_failure(failure.what());
  }
}

}  // namespace

scratch_folder::scratch_folder() {
  std::string name = (fs::temp_directory_path() / "tessmark-python-XXXXXX").string();
  if (mkdtemp(name.data()) == nullptr) throw write_failure(name + ": cannot make a folder");
  path_ = name;
}

scratch_folder::~scratch_folder() {
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

conversion_options scratch_copy(const document& doc, const scratch_folder& folder) {
  conversion_options options;
  options.source = doc.source;
  const fs::path input = folder.path() / fs::path(doc.path).filename();
  put_file(input, doc.bytes);
  options.files = {input.string()};
  if (!doc.multinuc_list.empty()) {
    // In a folder of its own, so that its name cannot be one of the input's outputs.
    fs::create_directory(folder.path() / "list");
    const fs::path list = folder.path() / "list" / fs::path(doc.multinuc_list).filename();
    put_file(list, doc.multinuc_bytes);
    options.multinuc_list_path = list.string();
  }
  fs::create_directory(folder.path() / "run");
  options.run_directory = folder.path() / "run";
  options.jobs = 1;
  return options;
}

std::vector<std::pair<std::string, std::string>> output_files(const document& doc,
                                                              const std::string& output) {
  const output_format* row = find_output(output);
  if (row == nullptr || row->file_suffix.empty()) {
    throw std::invalid_argument("'" + output + "' is no output written beside each file");
  }
  scratch_folder folder;
  conversion_options options = scratch_copy(doc, folder);
  options.outputs = {output};
  kept_ui ui;
  conversion_log log(ui);
  tessmark_state state;
  run_or_throw([&] { run_conversion(state, log, options); });

  const std::string input = fs::path(options.files.front()).filename().string();
  std::map<std::string, std::string> made;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder.path())) {
    const std::string name = entry.path().filename().string();
    if (!entry.is_regular_file() || name.size() <= input.size() || name.rfind(input, 0) != 0) {
      continue;
    }
    made[name.substr(input.size())] = file_bytes(entry.path());
  }
  if (made.empty()) {
    std::vector<std::string> why = ui.file_errors;
    if (why.empty()) why.push_back(doc.path + ": no " + output + " output was written");
    throw write_failure(joined(why));
  }
  if (output == "relation-records") {
    auto records = made.find(row->file_suffix);
    if (records != made.end()) {
      records->second = with_from(records->second,
                                  record_format::flatten(options.files.front() + ".lorvan"),
                                  record_format::flatten(doc.path + ".lorvan"));
    }
  }
  std::vector<std::pair<std::string, std::string>> files;
  auto own = made.find(row->file_suffix);
  if (own != made.end()) {
    files.emplace_back(own->first, std::move(own->second));
    made.erase(own);
  }
  for (auto& [suffix, bytes] : made) files.emplace_back(suffix, std::move(bytes));
  return files;
}

std::vector<std::string> write_relation_records(const document& doc,
                                                const std::string& record_path) {
  const std::string lorvan = ".lorvan";
  if (record_path.size() <= lorvan.size() ||
      record_path.compare(record_path.size() - lorvan.size(), lorvan.size(), lorvan) != 0) {
    throw std::invalid_argument(record_path + ": a relation record file's name ends in .lorvan");
  }
  const std::string input_path = record_path.substr(0, record_path.size() - lorvan.size());
  scratch_folder folder;
  conversion_options options = scratch_copy(doc, folder);
  options.outputs = {"relation-records"};
  const source_format* source = find_source(doc.source);
  if (source == nullptr) throw std::invalid_argument("unknown source '" + doc.source + "'");
  kept_ui ui;
  conversion_log log(ui);
  auto state = std::make_unique<tessmark_state>();
  run_or_throw([&] {
    log.set_current_file(options.files.front());
    reset_for_file(*state);
    source->read(*state, log, options, options.files.front());
    normalise_tree(*state, log);
    // From here on the records are those of the file at `input_path`.
    log.set_current_file(input_path);
    find_output("relation-records")->per_file(*state, log, options, input_path);
  });
  if (!ui.file_errors.empty()) throw write_failure(joined(ui.file_errors));
  return ui.summary;
}

conversion_report convert(const conversion_options& options) {
  // What the run may write: every file whose name starts with an input's, and the run folder.
  auto candidates = [&options] {
    std::map<std::string, fs::file_time_type> seen;
    std::set<fs::path> folders;
    for (const std::string& file : options.files) {
      const fs::path path(file);
      folders.insert(path.has_parent_path() ? path.parent_path() : fs::path("."));
    }
    folders.insert(options.run_directory.empty() ? fs::path(".") : options.run_directory);
    std::error_code error;
    for (const fs::path& folder : folders) {
      for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
        if (!entry.is_regular_file(error)) continue;
        seen[fs::absolute(entry.path()).lexically_normal().string()] =
            entry.last_write_time(error);
      }
    }
    return seen;
  };
  const auto before = candidates();
  kept_ui ui;
  conversion_log log(ui);
  auto state = std::make_unique<tessmark_state>();
  run_outcome outcome = run_outcome::done;
  run_or_throw([&] { outcome = run_conversion(*state, log, options); });
  conversion_report report;
  switch (outcome) {
    case run_outcome::done: report.outcome = "done"; break;
    case run_outcome::done_with_errors: report.outcome = "done with errors"; break;
    case run_outcome::no_action: report.outcome = "no action"; break;
    case run_outcome::no_files: report.outcome = "no files"; break;
  }
  report.log = log.lines();
  report.messages = ui.messages;
  report.file_errors = ui.file_errors;
  report.summary = ui.summary;
  for (const auto& [path, time] : candidates()) {
    auto old = before.find(path);
    if (old == before.end() || old->second != time) report.files.push_back(path);
  }
  return report;
}

}  // namespace tessmark::python
