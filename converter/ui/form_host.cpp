#include "converter/ui/form_host.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QMessageBox>

namespace tessmark {

void qt_form_host::show_message(QWidget* parent, const QString& text) {
  QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Tessmark"), text, QMessageBox::Ok, parent);
  box.exec();
}

std::optional<QString> qt_form_host::choose_file(QWidget* parent) {
  const QString path = QFileDialog::getOpenFileName(parent);
  if (path.isEmpty()) return std::nullopt;
  return path;
}

void qt_form_host::end_program(int status) {
  // The event loop stops as soon as the click handler returns, handling nothing else: no
  // queued click can start another run, and the window's destructors still run.
  QCoreApplication::exit(status);
}

}  // namespace tessmark
