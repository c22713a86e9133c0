/*
 * Runs a modal TSaveDialog for saving or opening; both choosers share one remembered folder.
 */
#include "database/ui/save_dialog.h"

#include <system_error>

#include "common/qt/folder_browser.h"

namespace lorvan::ui {

namespace fs = std::filesystem;

namespace {

std::optional<std::string> choose(QWidget* owner, TSaveDialog::purpose use, fs::path& folder) {
  TSaveDialog dialog(owner, use);
  std::error_code error;
  // An empty or unusable remembered folder falls back to the current one.
  if (folder.empty() || !dialog.browser().change_folder(folder))
    dialog.browser().change_folder(fs::current_path(error));
  const int result = dialog.exec();
  // Read before the result is checked, so cancelling also updates the remembered folder.
  folder = dialog.browser().folder_path();
  if (result != QDialog::Accepted) return {};
  return dialog.chosen();
}

}  // namespace

std::optional<std::string> file_dialogs::choose_save_file() {
  return choose(owner_, TSaveDialog::purpose::save, last_folder_);
}

std::optional<std::string> file_dialogs::choose_table_file() {
  return choose(owner_, TSaveDialog::purpose::open, last_folder_);
}

}  // namespace lorvan::ui
