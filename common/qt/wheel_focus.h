// A control that changes its value only when the user means to: the mouse wheel does not pick
// another item of a box the pointer merely passes over.
#pragma once

class QWidget;

namespace qt_common {

// From now on the control takes wheel events only while it has keyboard focus; otherwise
// they go on to whatever holds it, which may scroll or ignore them. The wheel no longer
// gives the control focus either.
void take_wheel_only_with_focus(QWidget* control);

}  // namespace qt_common
