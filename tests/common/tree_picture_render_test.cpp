// Pictures drawn by Qt's SVG renderer into PNG files: the highlighted node and every relation
// label must land inside the image and show there. The PNGs stay in the build folder for a
// person to look at.
#include <gtest/gtest.h>

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "common/tree_picture.h"
#include "converter/normalise/normalise.h"
#include "converter/readers/readers.h"
#include "converter/run.h"
#include "converter/writers/writers.h"

namespace {

namespace fs = std::filesystem;

QImage render(const tree_picture::picture& p, const char* png_name) {
  QSvgRenderer renderer(QByteArray(p.svg.data(), static_cast<qsizetype>(p.svg.size())));
  EXPECT_TRUE(renderer.isValid());
  // The document's own size: 100%, one unit a pixel.
  EXPECT_EQ(renderer.defaultSize(),
            QSize(static_cast<int>(p.layout.width), static_cast<int>(p.layout.height)));
  QImage image(renderer.defaultSize(), QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  renderer.render(&painter);
  painter.end();
  QDir().mkpath(QStringLiteral(SCREENSHOT_DIR));
  const QString path = QStringLiteral(SCREENSHOT_DIR "/") + QString::fromLatin1(png_name);
  image.save(path);
  // A long text's picture is tens of thousands of pixels wide: its start is easier to view.
  if (image.width() > 1600) image.copy(0, 0, 1600, image.height()).save(path + ".start.png");
  return image;
}

// Pixels inside `b` (clipped to the image) close to `color`.
int pixels_like(const QImage& image, const tree_picture::box& b, QColor color) {
  int n = 0;
  const QRect area = QRect(static_cast<int>(b.x), static_cast<int>(b.y), static_cast<int>(b.width),
                           static_cast<int>(b.height))
                         .intersected(image.rect());
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x) {
      const QColor c = image.pixelColor(x, y);
      if (std::abs(c.red() - color.red()) + std::abs(c.green() - color.green()) +
              std::abs(c.blue() - color.blue()) <
          60)
        ++n;
    }
  return n;
}

bool inside(const QImage& image, const tree_picture::box& b) {
  return b.x >= 0 && b.y >= 0 && b.x + b.width <= image.width() && b.y + b.height <= image.height();
}

// Every label inside the image, with label ink in its box.
void expect_labels_shown(const QImage& image, const tree_picture::picture& p) {
  for (const auto& [name, b] : p.layout.labels) {
    EXPECT_TRUE(inside(image, b)) << name;
    EXPECT_GT(pixels_like(image, b, QColor(0x1f, 0x4e, 0x9a)), 3) << name;
  }
}

class ui_stub : public tessmark::run_ui {
 public:
  void show_message(const std::string&) override {}
  void set_caption(const std::string&) override {}
  void set_busy(bool) override {}
  void log_cleared() override {}
  void log_added(const std::string&) override {}
};

TEST(TreePictureRender, HighlightAndLabelsShowInsideTheImage) {
  tree_picture::picture_tree tree;
  auto seg = [](int id, const char* text) {
    tree_picture::picture_node n;
    n.segment_id = id;
    n.text = text;
    return n;
  };
  auto rel = [](const char* name, const char* order, int l, int r) {
    tree_picture::picture_node n;
    n.is_segment = false;
    n.name = name;
    n.order = order;
    n.left = l;
    n.right = r;
    return n;
  };
  tree.nodes = {rel("concession", "SN", 1, 2),
                seg(1, "Although the forecast promised sunshine for the whole week,"),
                rel("joint", "NN", 3, 4),
                seg(2, "we took umbrellas"),
                rel("elaboration-additional", "NS", 5, 6),
                seg(3, "and warm coats,"),
                seg(4, "which we needed on the second day.")};
  tree.root = 0;
  tree.highlighted = 2;
  const tree_picture::picture p = tree_picture::draw_tree(tree);
  const QImage image = render(p, "small_tree.png");
  ASSERT_TRUE(p.layout.highlighted);
  EXPECT_TRUE(inside(image, *p.layout.highlighted));
  // The highlight's fill shows over most of its area.
  const tree_picture::box& h = *p.layout.highlighted;
  EXPECT_GT(pixels_like(image, h, QColor(0xff, 0xf1, 0xb8)), int(h.width * h.height / 3));
  expect_labels_shown(image, p);
}

TEST(TreePictureRender, RealGumDocumentShowsEveryLabel) {
  const fs::path file = fs::path(CORPUS_DIR) / "gum-rs3" / "GUM_interview_ants.rs3";
  if (!fs::exists(file)) GTEST_SKIP() << file << " is absent";
  ui_stub ui;
  tessmark::conversion_log log(ui);
  auto state = std::make_unique<tessmark::tessmark_state>();
  tessmark::reset_for_file(*state);
  tessmark::read_rs3(*state, log, file.string());
  tessmark::normalise_tree(*state, log);
  std::optional<tree_picture::picture_tree> tree = tessmark::picture_of(state->root.get());
  ASSERT_TRUE(tree);
  // A relation from the middle of the text, as Lorvan would highlight it.
  for (std::size_t k = tree->nodes.size() / 2; k < tree->nodes.size(); ++k) {
    if (!tree->nodes[k].is_segment) {
      tree->highlighted = static_cast<int>(k);
      break;
    }
  }
  const tree_picture::picture p = tree_picture::draw_tree(*tree);
  const QImage image = render(p, "gum_interview_ants.png");
  EXPECT_GT(p.layout.labels.size(), 20u);
  expect_labels_shown(image, p);
}

}  // namespace

int main(int argc, char** argv) {
  // Never a real screen, also when the program only lists its tests.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
