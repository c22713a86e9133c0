#include "common/qt/form_scale.h"

#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace qt_common {

namespace {

// 8-point "MS Sans Serif" at 96 dots per inch: text height and average character width.
constexpr double reference_text_height = 13.0;
constexpr double reference_char_width = 5.0;
// Reference heights of an edit, a drop-down box and a push button.
constexpr double reference_edit_height = 21.0;
constexpr double reference_button_height = 25.0;

double compute_scale() {
  const QFontMetrics metrics(QApplication::font());
  double factor = 1.0;
  factor = std::max(factor, metrics.height() / reference_text_height);
  factor = std::max(factor, metrics.averageCharWidth() / reference_char_width);
  QLineEdit edit;
  factor = std::max(factor, edit.sizeHint().height() / reference_edit_height);
  QComboBox combo;
  combo.setEditable(true);
  factor = std::max(factor, combo.minimumSizeHint().height() / reference_edit_height);
  QPushButton button(QStringLiteral("Search"));
  factor = std::max(factor, button.minimumSizeHint().height() / reference_button_height);
  // Steps of 1/20 keep lines and gaps even.
  return std::ceil(factor * 20.0) / 20.0;
}

}  // namespace

double form_scale() {
  static const double factor = compute_scale();
  return factor;
}

int scaled(int length) { return static_cast<int>(std::lround(length * form_scale())); }

void place(QWidget* widget, int left, int top, int width, int height) {
  // Scaling the edges rather than the sizes keeps neighbours from overlapping by rounding.
  const int x = scaled(left);
  const int y = scaled(top);
  widget->setGeometry(x, y, scaled(left + width) - x, scaled(top + height) - y);
}

void place_at(QWidget* widget, int left, int top) {
  widget->adjustSize();
  widget->move(scaled(left), scaled(top));
}

}  // namespace qt_common
