// Time of the Tree window on the largest text of the given relation record files: the text's
// records read and rebuilt into a tree, the picture drawn, loaded by Qt's SVG renderer and
// painted into the visible part of the window. Prints the median of each step and of the
// whole, for a record at the start, the middle and the end of the text. Not a test.
//
//   lorvan_tree_bench FILE.lorvan...   (bench/tree_view.sh makes them from gum-rs3)
#include <QApplication>
#include <QPixmap>
#include <QScrollArea>
#include <QSvgRenderer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "database/import.h"
#include "database/lorvan_state.h"
#include "database/text_tree.h"
#include "database/ui/tree_view.h"

namespace fs = std::filesystem;
using clock_type = std::chrono::steady_clock;

namespace {

class quiet_ui : public lorvan::lorvan_ui {
 public:
  void show_message(const std::string& text) override {
    std::fprintf(stderr, "%s\n", text.c_str());
  }
  bool ask_yes_no(const std::string&, const std::string&) override { return false; }
  bool ask_ok_cancel(const std::string&, const std::string&) override { return false; }
  void set_caption(const std::string&) override {}
};

double median_ms(int runs, const std::function<void()>& work) {
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    const auto t = clock_type::now();
    work();
    times.push_back(std::chrono::duration<double, std::milli>(clock_type::now() - t).count());
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: lorvan_tree_bench FILE.lorvan...\n");
    return 2;
  }
  const fs::path dir =
      fs::temp_directory_path() / ("lorvan_tree_bench_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  lorvan::lorvan_state state;
  state.table = std::make_unique<lorvan::relation_table>(dir / "Lorvan.db");
  quiet_ui ui;
  for (int i = 1; i < argc; ++i) lorvan::ImportRecordFile(state, ui, argv[i]);

  // The text with the most records, and its first, middle and last record.
  std::map<std::string, std::vector<std::int32_t>> texts;
  state.table->scan([&](const lorvan::record_values& values) {
    texts[std::get<std::string>(values[12])].push_back(std::get<std::int32_t>(values[0]));
    return true;
  });
  auto largest = std::max_element(texts.begin(), texts.end(), [](const auto& a, const auto& b) {
    return a.second.size() < b.second.size();
  });
  if (largest == texts.end()) return 1;
  const std::vector<std::int32_t>& ids = largest->second;
  std::printf("%s: %zu records, %zu texts in the table\n", largest->first.c_str(), ids.size(),
              texts.size());

  lorvan::ui::tree_view view(state);
  view.resize(1000, 600);
  view.show();
  QCoreApplication::processEvents();
  const int runs = 21;
  for (const auto& [where, id] : {std::pair<const char*, std::int32_t>{"first", ids.front()},
                                  {"middle", ids[ids.size() / 2]},
                                  {"last", ids.back()}}) {
    state.table->go_to(id);
    lorvan::text_tree rebuilt;
    const double rebuild =
        median_ms(runs, [&] { rebuilt = lorvan::current_text_tree(*state.table); });
    if (!rebuilt.tree) {
      std::printf("%s: %s\n", where, rebuilt.problem.c_str());
      continue;
    }
    tree_picture::picture picture;
    const double draw = median_ms(runs, [&] { picture = tree_picture::draw_tree(*rebuilt.tree); });
    const double load = median_ms(runs, [&] {
      QSvgRenderer renderer(QByteArray(picture.svg.data(), qsizetype(picture.svg.size())));
    });
    // The whole step as the window takes it after a movement, painted before it returns.
    const double whole = median_ms(runs, [&] {
      view.follow();
      view.scroll_area()->viewport()->repaint();
    });
    std::printf(
        "%-6s record %6d  rebuild %6.2f ms  draw SVG %6.2f ms (%zu KB, %.0f x %.0f)  Qt load "
        "%6.2f ms  follow + paint %6.2f ms  (target: at most 100 ms)\n",
        where, id, rebuild, draw, picture.svg.size() / 1024, picture.layout.width,
        picture.layout.height, load, whole);
  }
  state.table.reset();
  fs::remove_all(dir);
  return 0;
}
