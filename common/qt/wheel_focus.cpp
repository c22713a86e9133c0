#include "common/qt/wheel_focus.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QWidget>

namespace qt_common {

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

}  // namespace qt_common
