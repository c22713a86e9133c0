#include "converter/ui/form_host.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <system_error>

#include "common/qt/folder_browser.h"
#include "common/qt/save_dialog.h"

namespace tessmark {

void qt_form_host::show_message(QWidget* parent, const QString& text) {
  QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Tessmark"), text, QMessageBox::Ok, parent);
  box.exec();
}

std::optional<std::string> qt_form_host::choose_file(QWidget* parent,
                                                     const std::filesystem::path& folder) {
  // Lists folders whose names are not valid UTF-8, and gives the path back as its bytes.
  qt_common::TSaveDialog dialog(parent, qt_common::TSaveDialog::purpose::open,
                                QStringLiteral("*.txt"));
  std::error_code error;
  if (!dialog.browser().change_folder(folder))
    dialog.browser().change_folder(std::filesystem::current_path(error));
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return dialog.chosen();
}

void qt_form_host::end_program(int status) {
  // The event loop stops as soon as the click handler returns, handling nothing else: no
  // queued click can start another run, and the window's destructors still run.
  QCoreApplication::exit(status);
}

}  // namespace tessmark
