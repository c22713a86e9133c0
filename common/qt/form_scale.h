// Both programs' dialogs keep the reference arrangement, given in pixels for 8-point "MS Sans
// Serif". Linux fonts are taller and wider, and Qt's edits need more height, so every position and
// size is multiplied by one factor that makes the current font fit; the arrangement stays.
#pragma once

class QWidget;

namespace qt_common {

// The factor for the application font: 1 when the reference sizes are already enough.
double form_scale();

// Sets the widget's place and size from reference pixels.
void place(QWidget* widget, int left, int top, int width, int height);

// Places a label (or other widget that sizes itself) at reference pixels, at its own size.
void place_at(QWidget* widget, int left, int top);

// One reference length in pixels.
int scaled(int length);

}  // namespace qt_common
