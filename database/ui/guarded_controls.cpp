/*
 * Blocks the ways a read-only combo box could still change its value, handing the remaining input
 * to QComboBox.
 */
#include "database/ui/guarded_controls.h"

#include <QAbstractScrollArea>
#include <QKeyEvent>
#include <QLineEdit>
#include <QWheelEvent>

namespace lorvan::ui {

void record_box::setReadOnly(bool read_only) {
  read_only_ = read_only;
  // A box that is not editable has no line edit, so setEditable must come first.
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
    // Ignored, the event goes on to the parent widget.
    event->ignore();
    return;
  }
  QComboBox::wheelEvent(event);
}

}  // namespace lorvan::ui
