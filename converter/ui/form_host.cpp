#include "converter/ui/form_host.h"

#include <QFileDialog>
#include <QMessageBox>
#include <cstdlib>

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
  // The run was stopped mid-file: nothing more may be written, so leave at once rather than
  // return to the event loop, where a queued click could start another run.
  std::exit(status);
}

}  // namespace tessmark
