#include "database/ui/guarded_controls.h"

#include <QAbstractScrollArea>
#include <QKeyEvent>
#include <QLineEdit>
#include <QWheelEvent>

namespace lorvan::ui {

namespace {

class wheel_filter : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Wheel) return false;
    auto* widget = static_cast<QWidget*>(watched);
    // A memo's wheel arrives at its viewport; the memo is what holds focus.
    QWidget* control = widget;
    if (auto* area = qobject_cast<QAbstractScrollArea*>(widget->parentWidget());
        area && area->viewport() == widget) {
      control = area;
    }
    if (control->hasFocus()) return false;
    // Unaccepted and filtered out: the application hands it on to the control's parent.
    event->ignore();
    return true;
  }
};

}  // namespace

void take_wheel_only_with_focus(QWidget* control) {
  if (control->focusPolicy() == Qt::WheelFocus) control->setFocusPolicy(Qt::StrongFocus);
  auto* filter = new wheel_filter(control);
  control->installEventFilter(filter);
  if (auto* area = qobject_cast<QAbstractScrollArea*>(control))
    area->viewport()->installEventFilter(filter);
}

void record_box::setReadOnly(bool read_only) {
  read_only_ = read_only;
  if (QLineEdit* edit = lineEdit()) edit->setReadOnly(read_only);
}

void record_box::showPopup() {
  if (!read_only_) QComboBox::showPopup();
}

void record_box::keyPressEvent(QKeyEvent* event) {
  if (read_only_) {
    switch (event->key()) {
      case Qt::Key_Up:
      case Qt::Key_Down:
      case Qt::Key_PageUp:
      case Qt::Key_PageDown:
        event->accept();  // would step to another item
        return;
      default:
        break;
    }
  }
  QComboBox::keyPressEvent(event);
}

void record_box::wheelEvent(QWheelEvent* event) {
  if (read_only_) {
    event->ignore();
    return;
  }
  QComboBox::wheelEvent(event);
}

}  // namespace lorvan::ui
