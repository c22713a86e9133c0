#include "database/ui/tree_view.h"

#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QShowEvent>
#include <QSvgRenderer>
#include <QVBoxLayout>
#include <exception>
#include <utility>
#include <vector>

#include "database/text_tree.h"

namespace lorvan::ui {

// Paints the picture at 100%, one picture unit to a pixel; the scroll area shows a part.
// Only the nodes that reach the exposed part are rendered: a long text's picture holds
// thousands of text lines, and rendering them all on every paint would make the window lag.
class tree_canvas : public QWidget {
 public:
  explicit tree_canvas(QWidget* parent) : QWidget(parent), renderer_(new QSvgRenderer(this)) {}

  void load(const tree_picture::picture& picture) {
    renderer_->load(QByteArray(picture.svg.data(), static_cast<qsizetype>(picture.svg.size())));
    elements_.clear();
    auto to_rect = [](const tree_picture::box& b) { return QRectF(b.x, b.y, b.width, b.height); };
    if (picture.layout.highlighted) {
      elements_.push_back({QStringLiteral("highlight"), to_rect(*picture.layout.highlighted)});
    }
    for (std::size_t k = 0; k < picture.layout.node_ids.size(); ++k) {
      if (picture.layout.node_ids[k].empty()) continue;  // not part of the tree
      elements_.push_back({QString::fromStdString(picture.layout.node_ids[k]),
                           to_rect(picture.layout.node_boxes[k])});
    }
    whole_ = elements_.empty();  // a message picture has no node boxes
    setFixedSize(static_cast<int>(picture.layout.width + 0.5),
                 static_cast<int>(picture.layout.height + 0.5));
    update();
  }

 protected:
  void paintEvent(QPaintEvent* event) override {
    QPainter painter(this);
    painter.fillRect(event->rect(), Qt::white);
    painter.setRenderHint(QPainter::Antialiasing);
    if (whole_) {
      renderer_->render(&painter, QRectF(0, 0, width(), height()));
      return;
    }
    const QRectF exposed = event->rect();
    for (const auto& [id, area] : elements_) {
      if (area.intersects(exposed)) renderer_->render(&painter, id, renderer_->boundsOnElement(id));
    }
  }

 private:
  QSvgRenderer* renderer_;
  std::vector<std::pair<QString, QRectF>> elements_;
  bool whole_ = true;
};

tree_view::tree_view(lorvan_state& state, QWidget* parent)
    : QWidget(parent, Qt::Window), state_(state) {
  setObjectName(QStringLiteral("TreeView"));
  setWindowTitle(QStringLiteral("Tree"));
  auto* layout = new QVBoxLayout(this);
  message_ = new QLabel(this);
  message_->setObjectName(QStringLiteral("TreeMessage"));
  message_->setWordWrap(true);
  message_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  message_->setTextFormat(Qt::PlainText);
  message_->hide();
  scroll_ = new QScrollArea(this);
  scroll_->setObjectName(QStringLiteral("TreeScroll"));
  scroll_->setBackgroundRole(QPalette::Base);
  canvas_ = new tree_canvas(scroll_);
  scroll_->setWidget(canvas_);
  layout->addWidget(message_);
  layout->addWidget(scroll_, 1);
  resize(900, 520);
}

tree_view::~tree_view() = default;

void tree_view::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  follow();
}

void tree_view::follow() {
  if (!isVisible()) return;
  highlighted_record_.reset();
  try {
    text_tree rebuilt = current_text_tree(*state_.table);
    if (rebuilt.tree) {
      picture_ = tree_picture::draw_tree(*rebuilt.tree);
      problem_.clear();
      highlighted_record_ = state_.table->current_id();
    } else {
      problem_ = rebuilt.problem;
      picture_ = {};
    }
  } catch (const std::exception& error) {
    // A table that cannot be read leaves the view empty; the main window reports the error.
    problem_ = error.what();
    picture_ = {};
  }
  message_->setText(QString::fromUtf8(tree_picture::to_xml_utf8(problem_)));
  message_->setVisible(!problem_.empty());
  scroll_->setVisible(problem_.empty());
  canvas_->load(picture_);
  scroll_to_highlight();
}

void tree_view::scroll_to_highlight() {
  // A relation can span the whole text; its label is what the eye looks for.
  if (!picture_.layout.focus) return;
  const tree_picture::box& focus = *picture_.layout.focus;
  const QSize view = scroll_->viewport()->size();
  scroll_->horizontalScrollBar()->setValue(
      static_cast<int>(focus.x + focus.width / 2 - view.width() / 2.0));
  scroll_->verticalScrollBar()->setValue(
      static_cast<int>(focus.y + focus.height / 2 - view.height() / 2.0));
}

}  // namespace lorvan::ui
