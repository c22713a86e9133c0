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

#include "database/text_tree.h"

namespace lorvan::ui {

// Paints the picture at 100%, one picture unit to a pixel; the scroll area shows a part.
class tree_canvas : public QWidget {
 public:
  explicit tree_canvas(QWidget* parent) : QWidget(parent), renderer_(new QSvgRenderer(this)) {}

  void load(const std::string& svg, double width, double height) {
    renderer_->load(QByteArray(svg.data(), static_cast<qsizetype>(svg.size())));
    setFixedSize(static_cast<int>(width + 0.5), static_cast<int>(height + 0.5));
    update();
  }

 protected:
  void paintEvent(QPaintEvent* event) override {
    QPainter painter(this);
    painter.setClipRegion(event->region());
    painter.setRenderHint(QPainter::Antialiasing);
    renderer_->render(&painter, QRectF(0, 0, width(), height()));
  }

 private:
  QSvgRenderer* renderer_;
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
  canvas_->load(picture_.svg, picture_.layout.width, picture_.layout.height);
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
