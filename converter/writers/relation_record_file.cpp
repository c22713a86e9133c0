// The relation record file (.lorvan): its old file read and carried over, the new one written
// and put in place, now or when the run commits the file.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/relation_record.h"
#include "converter/writers/annotation_carry_over.h"
#include "converter/writers/file_commit.h"
#include "converter/writers/output_file.h"
#include "converter/writers/record_file_target.h"
#include "converter/writers/signal_markers.h"
#include "converter/writers/writers.h"

namespace tessmark {

namespace {

constexpr std::string_view utf8_bom = "\xEF\xBB\xBF";

// Fills the markers of the new records; `log` takes what it has to tell, if anything.
using record_fill = std::function<void(std::vector<record_fields>& records, conversion_log* log)>;

// One relation record file and what it is made from. Each attempt reads the old file, carries
// its annotations over, writes the new file and puts it in place only while the old file is
// still the one read.
class record_file_step {
 public:
  record_file_step(const std::string& input_path, std::shared_ptr<const relation_record_plan> plan,
                   bool keep_annotations, record_fill fill)
      : input_path_(input_path),
        path_(input_path + ".lorvan"),
        plan_(std::move(plan)),
        keep_annotations_(keep_annotations),
        fill_(std::move(fill)) {}

  const std::string& path() const { return path_; }

  // An attempt up to its rename.
  struct made {
    relation_record_outcome outcome;     // with a refusal, nothing was written
    std::shared_ptr<output_stream> out;  // complete
    atomic_file::file_identity old_identity;
  };

  made make(conversion_log* log) const {
    made result;
    // Read before anything is written: an old file that may not be replaced stops here, intact.
    old_record_file old;
    annotation_carry_over carry;
    std::size_t old_lines = 0;
    record_format::line_reader lines;
    auto take_line = [&](const record_format::record_line& line) {
      if (keep_annotations_) {
        carry.add_line(path_, line);
      } else {
        ++old_lines;
      }
    };
    // A Windows editor leaves a UTF-8 byte-order mark in front of the first record.
    bool first_piece = true;
    result.outcome.refusal = read_old_record_file(path_, old, [&](std::string_view piece) {
      if (first_piece && piece.substr(0, utf8_bom.size()) == utf8_bom)
        piece.remove_prefix(utf8_bom.size());
      first_piece = false;
      lines.feed(piece, false, take_line);
    });
    result.old_identity = old.identity;
    if (!result.outcome.refusal.empty()) return result;
    // Only the last line, when no line end closes it, is handed over here. A file that carries
    // no annotation is not put on disk before its rename, so a crash can leave it short, empty
    // or made of NUL bytes: such a file is made again from nothing. One whose complete lines
    // hold an annotation is typed work, which is always put on disk, and stays as it is.
    bool all_nul = false;
    try {
      lines.feed({}, true, [&](const record_format::record_line& line) {
        all_nul = line.text.find_first_not_of('\0') == std::string_view::npos;
        take_line(line);
      });
    } catch (const run_failure&) {
      // A file of one line that is not all NUL bytes may be anything but a cut record file.
      if (carry.any_annotated() || (carry.record_count() == 0 && !all_nul)) throw;
      carry = annotation_carry_over();
      result.outcome.cut_short =
          "its last line is cut short, as a crash can leave a file that was not yet on disk; it "
          "carries no annotation and is written anew";
    }
    const std::size_t old_records = keep_annotations_ ? carry.record_count() : old_lines;
    const relation_record_plan& plan = *plan_;
    // A tree broken by an edit gives no records; the annotated file waits for it to be mended.
    if (plan.records.empty() && old_records > 0) {
      result.outcome.refusal =
          std::string("the conversion gives no records (") +
          (plan.has_tree ? "its tree holds no relation" : "the text has no tree") +
          ") and the file holds " + std::to_string(old_records) + "; it was left as it is";
      return result;
    }
    std::vector<record_fields> records = plan.records;
    result.outcome.carried = carry.carry_into(records, plan.text);
    if (fill_) fill_(records, log);
    result.out = std::make_shared<output_stream>(path_);
    output_stream& out = *result.out;
    out.expect(old.identity);
    // Annotations in the old file are someone's work, whether carried or only kept in the
    // backup: the new file replaces that file for good only once it is on disk. A file that
    // carried nothing can be made again, and is not flushed.
    if (carry.any_annotated()) out.sync_folder();
    std::string line;
    for (std::size_t r = 0; r < records.size(); ++r)
      write_record_line(out, records[r], plan, r, line);
    return result;
  }

  // Puts a made file in place: false, leaving the old file as it is, when it is no longer the
  // one read.
  bool put_in_place(made& attempt) const {
    // The old file gets its backup name, a hard link, just before the new one takes its place,
    // and only while it is still the file that was read: its identity is checked first, so a
    // file changed, moved away or removed meanwhile is carried over again from what is there
    // now (from nothing, when nothing is). Until the rename the backup is a second name of
    // FILE.lorvan: when the new file does not come (the old one then stays whole where it is),
    // the backup goes again, so that an edit made in place to the one never changes the other.
    if (!attempt.outcome.carried.keeps_old_file()) return attempt.out->commit_unchanged();
    if (atomic_file::identify(path_) != attempt.old_identity) return false;
    try {
      attempt.outcome.backup_path = keep_backup(input_path_, path_);
    } catch (...) {
      // Gone between the check and the link.
      if (atomic_file::identify(path_) != attempt.old_identity) return false;
      throw;
    }
    auto drop_backup = [&attempt] {
      std::error_code ignored;
      std::filesystem::remove(attempt.outcome.backup_path, ignored);
      attempt.outcome.backup_path.clear();
    };
    try {
      if (atomic_file::identify(path_) == attempt.old_identity && attempt.out->commit_unchanged())
        return true;
    } catch (...) {
      drop_backup();
      throw;
    }
    // Someone wrote the file meanwhile: the backup holds a file that is gone, whose
    // annotations the next round carries on.
    drop_backup();
    return false;
  }

  // Attempts from `first` on, each put in place at once.
  relation_record_outcome run(int first, conversion_log* log) const {
    for (int attempt = first;; ++attempt) {
      made result = make(log);
      if (!result.out || put_in_place(result)) return result.outcome;
      if (attempt >= record_file_retries) {
        relation_record_outcome outcome;
        outcome.refusal =
            "the file was written by someone else each time it was about to be "
            "replaced (" +
            std::to_string(record_file_retries + 1) + " times); it was left as it is";
        return outcome;
      }
    }
  }

  // A file made earlier, put in place now: when the old file has changed since it was read,
  // the step starts again from what it holds now, the attempt made counting as one.
  relation_record_outcome put_in_place_or_again(made& attempt, conversion_log& log) const {
    if (!attempt.out) {
      // Left as it was: so it stays, unless the file that was judged is another one by now.
      if (atomic_file::identify(path_) == attempt.old_identity) return attempt.outcome;
      return run(0, &log);
    }
    if (put_in_place(attempt)) return attempt.outcome;
    return run(1, &log);
  }

 private:
  std::string input_path_;
  std::string path_;
  std::shared_ptr<const relation_record_plan> plan_;
  bool keep_annotations_;
  record_fill fill_;
};

// The markers of a file's signals. Where the signals go depends on the tree alone: it is found
// once, at the first fill, and the markers are filled anew each time the carry-over starts again.
class signal_fill {
 public:
  signal_fill(std::shared_ptr<const rs3_signal_set> signals,
              std::shared_ptr<const relation_record_plan> plan, bool warnings)
      : signals_(std::move(signals)), plan_(std::move(plan)), warnings_(warnings) {}

  void operator()(std::vector<record_fields>& records, conversion_log* log) {
    if (!placement_) {
      placement_ = place_signals(*signals_, records, plan_->spans);
      if (warnings_ && log != nullptr) log_unfit_signals(*placement_, *signals_, *log);
    }
    fill_signal_markers(*placement_, *signals_, records, plan_->spans);
  }

 private:
  std::shared_ptr<const rs3_signal_set> signals_;
  std::shared_ptr<const relation_record_plan> plan_;
  bool warnings_;
  std::optional<signal_placement> placement_;
};

}  // namespace

relation_record_outcome write_relation_records(const std::string& input_path, const node_tree* node,
                                               bool keep_annotations) {
  auto plan = std::make_shared<const relation_record_plan>(plan_relation_records(input_path, node));
  return record_file_step(input_path, plan, keep_annotations, nullptr).run(0, nullptr);
}

void write_relation_record_file(tessmark_state& state, conversion_log& log,
                                const conversion_options& options, const std::string& path) {
  auto plan =
      std::make_shared<const relation_record_plan>(plan_relation_records(path, state.root.get()));
  record_fill fill;
  if (state.file_signals) {
    auto signals = std::make_shared<signal_fill>(state.file_signals, plan, state.warnings_enabled);
    fill = [signals](std::vector<record_fields>& records, conversion_log* to) {
      (*signals)(records, to);
    };
  }
  auto step = std::make_shared<const record_file_step>(path, plan, !options.discard_annotations,
                                                       std::move(fill));
  file_commit* staged = staged_commit();
  if (staged == nullptr) {
    report_carried_annotations(log, step->path(), step->run(0, &log));
    return;
  }
  auto attempt = std::make_shared<record_file_step::made>(step->make(&log));
  std::shared_future<void> finished;
  if (attempt->out) finished = staged->finish(attempt->out);
  staged->add_action([step, attempt, finished](conversion_log& run_log) {
    if (finished.valid()) finished.get();
    report_carried_annotations(run_log, step->path(),
                               step->put_in_place_or_again(*attempt, run_log));
  });
}

}  // namespace tessmark
