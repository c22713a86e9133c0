// Controls that change a value only when the annotator means to: the mouse wheel does not
// pick another item of a box the pointer merely passes over, and a box with nothing to edit
// offers nothing to pick.
#pragma once

#include <QComboBox>

#include "common/qt/wheel_focus.h"

namespace lorvan::ui {

using qt_common::take_wheel_only_with_focus;

// A drop-down box of the record group. Read-only, it shows its value but neither its list
// nor the keys and wheel that step through the list change it.
class record_box : public QComboBox {
 public:
  explicit record_box(QWidget* parent) : QComboBox(parent) {}
  void setReadOnly(bool read_only);
  bool isReadOnly() const { return read_only_; }
  void showPopup() override;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  bool read_only_ = false;
};

}  // namespace lorvan::ui
