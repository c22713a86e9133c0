/*
 * Shows messages and questions in modal boxes that all go through one helper, which waits for the
 * user and gives back the button pressed. Each question turns that button into a bool, so any
 * answer but the accepting one counts as a refusal.
 */
#include "database/ui/message_boxes.h"

#include <QApplication>
#include <QMessageBox>

#include "database/ui/text_encoding.h"

namespace lorvan::ui {

namespace {

QMessageBox::StandardButton ask(
    QWidget* owner, const std::string& title, const std::string& text,
    QMessageBox::StandardButtons buttons,
    QMessageBox::StandardButton default_button = QMessageBox::NoButton) {
  // Over the import dialog while it is open, over the main window otherwise.
  QWidget* modal = QApplication::activeModalWidget();
  QMessageBox box(QMessageBox::NoIcon, decode_field(title), decode_field(text), buttons,
                  modal ? modal : owner);
  // Without an explicit default, Qt itself picks the button that Enter presses.
  if (default_button != QMessageBox::NoButton) box.setDefaultButton(default_button);
  return static_cast<QMessageBox::StandardButton>(box.exec());
}

}  // namespace

void message_boxes::show_message(const std::string& text) {
  ask(owner_, "Lorvan", text, QMessageBox::Ok);
}

bool message_boxes::ask_yes_no(const std::string& title, const std::string& question) {
  return ask(owner_, title, question, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

bool message_boxes::ask_yes_no_default_no(const std::string& title, const std::string& question) {
  // With No as the default, a stray Enter gives false.
  return ask(owner_, title, question, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) ==
         QMessageBox::Yes;
}

bool message_boxes::ask_ok_cancel(const std::string& title, const std::string& question) {
  return ask(owner_, title, question, QMessageBox::Ok | QMessageBox::Cancel) == QMessageBox::Ok;
}

void message_boxes::set_caption(const std::string& text) {
  // The QPointer turns null once the window is destroyed.
  if (!owner_) return;
  owner_->setWindowTitle(decode_field(text));
  // Paints at once instead of waiting for the event loop to turn.
  owner_->repaint();
}

}  // namespace lorvan::ui
