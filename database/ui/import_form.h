// The import dialog: a location, a folder and the relation record files in it, of which the
// annotator selects any number and imports them. The files are opened in the chosen folder,
// which is remembered for the other dialogs; the current directory never changes. Paths are bytes:
// a folder or file whose name is not valid UTF-8 is listed (shown as ISO-8859-1) and imported as
// well.
#pragma once

#include <QDialog>
#include <QString>
#include <filesystem>

#include "database/lorvan_state.h"
#include "database/ui_port.h"

class QProgressBar;
class QPushButton;

namespace qt_common {
class folder_browser;
}

namespace lorvan::ui {

using qt_common::folder_browser;

class TImportForm : public QDialog {
 public:
  // `last_folder` is set to each folder the user chooses here.
  TImportForm(lorvan_state& state, lorvan_ui& ui, std::filesystem::path& last_folder,
              QWidget* parent = nullptr);

  // Shows this folder; false when it is no folder.
  bool change_folder(const std::filesystem::path& path);
  bool change_folder(const QString& path);
  const std::filesystem::path& folder_path() const;
  QString folder() const;
  // Lists the folder's files again, keeping the selected names selected.
  void reload_files();

  // "Import": imports the selected files in list order through the core's import run, with
  // a progress bar on long imports; then refills the search lists.
  void Button1Click();
  // "Cancel": closes the dialog.
  void Button2Click();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  lorvan_state& state_;
  lorvan_ui& ui_;
  folder_browser* browser_;  // DriveComboBox1, DirectoryListBox1, FileListBox1, FilterComboBox1
  QPushButton* import_;      // Button1
  QProgressBar* progress_;
  std::filesystem::path& last_folder_;
};

}  // namespace lorvan::ui
