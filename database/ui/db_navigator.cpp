/*
 * Shows four tool buttons with painted icons and passes a click on one of them to a single
 * handler. The widget moves no cursor itself: its owner does that in the handler and then calls
 * follow to enable or disable the buttons.
 */
#include "database/ui/db_navigator.h"

#include <QIcon>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QToolButton>

namespace lorvan::ui {

namespace {

// Draws the classic glyphs (bar and triangle) so they show whatever icon theme is present.
QIcon glyph(db_navigator::button which) {
  const int size = 16;
  QPixmap pixmap(size, size);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(Qt::black);
  const bool left = which == db_navigator::button::first || which == db_navigator::button::prior;
  const bool bar = which == db_navigator::button::first || which == db_navigator::button::last;
  QPainterPath triangle;
  if (left) {
    triangle.moveTo(11, 3);
    triangle.lineTo(11, 13);
    triangle.lineTo(5, 8);
  } else {
    triangle.moveTo(5, 3);
    triangle.lineTo(5, 13);
    triangle.lineTo(11, 8);
  }
  triangle.closeSubpath();
  painter.drawPath(triangle);
  // The bar touches the triangle's tip, at x = 5 when it points left and at x = 11 when it points
  // right.
  if (bar) painter.drawRect(left ? QRectF(3, 3, 2, 10) : QRectF(11, 3, 2, 10));
  // Painting must end before the pixmap is handed to the icon.
  painter.end();
  return QIcon(pixmap);
}

}  // namespace

db_navigator::db_navigator(QWidget* parent) : QWidget(parent) {
  static const char* const names[4] = {"First", "Prior", "Next", "Last"};
  static const char* const hints[4] = {"First record", "Prior record", "Next record",
                                       "Last record"};
  for (int i = 0; i < 4; ++i) {
    auto* b = new QToolButton(this);
    // The names, the hints and buttons_ all rely on the enum's order, first to last.
    const auto which = static_cast<button>(i);
    b->setObjectName(QString::fromLatin1(names[i]));
    b->setToolTip(QString::fromLatin1(hints[i]));
    b->setIcon(glyph(which));
    // A click leaves the keyboard focus where it was; Tab still reaches the button.
    b->setFocusPolicy(Qt::TabFocus);
    // handler_ is read at click time, so it may be set later; without one a click does nothing.
    connect(b, &QToolButton::clicked, this, [this, which] {
      if (handler_) handler_(which);
    });
    buttons_[i] = b;
  }
  setFocusProxy(buttons_[0]);
}

QToolButton* db_navigator::button_for(button which) const {
  return buttons_[static_cast<int>(which)];
}

void db_navigator::follow(bool bof, bool eof) {
  button_for(button::first)->setEnabled(!bof);
  button_for(button::prior)->setEnabled(!bof);
  button_for(button::next)->setEnabled(!eof);
  button_for(button::last)->setEnabled(!eof);
}

void db_navigator::resizeEvent(QResizeEvent*) {
  // Four equal buttons across the whole width, like the original control.
  const int w = width();
  for (int i = 0; i < 4; ++i) {
    // Computing both edges from the full width spreads the rounding without gaps: a width of 226
    // gives edges 0, 56, 113, 169 and 226.
    const int x0 = w * i / 4;
    const int x1 = w * (i + 1) / 4;
    buttons_[i]->setGeometry(x0, 0, x1 - x0, height());
  }
}

}  // namespace lorvan::ui
