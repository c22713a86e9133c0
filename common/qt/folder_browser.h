// Choosing a folder and its files by their names as bytes: a list of locations, the chain of
// folders from the root down to the chosen one with its subfolders, and the chosen folder's
// files that match the chosen mask. Qt's own listings drop names that are not valid UTF-8;
// here such a folder or file (say "Grün" named in ISO-8859-1) is listed like any other,
// shown as ISO-8859-1, and kept as the bytes it is. Lorvan's import dialog and the file dialogs
// of both programs choose through it.
#pragma once

#include <QObject>
#include <QString>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

class QComboBox;
class QListWidget;
class QListWidgetItem;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

namespace qt_common {

class folder_browser : public QObject {
 public:
  // A caption and its mask ("*.lorvan"; "*.*" means every file), the first chosen at start.
  using filter = std::pair<QString, QString>;

  // Creates the four controls on `parent`, named DriveComboBox1, DirectoryListBox1,
  // FileListBox1 and FilterComboBox1 and placed as in the import dialog: the locations and
  // folders on the left, the files above the filters on the right, the file list
  // `files_height` reference pixels high.
  folder_browser(QWidget* parent, const std::vector<filter>& filters, int files_height);

  QComboBox* locations() const { return locations_; }
  QTreeWidget* folders() const { return folders_; }
  QListWidget* files() const { return files_; }
  QComboBox* filters() const { return filters_; }

  // Shows this folder; false when it is no folder, or when `accept_folder` refuses it.
  bool change_folder(const std::filesystem::path& path);
  bool change_folder(const QString& path);
  const std::filesystem::path& folder_path() const { return folder_; }
  QString folder() const;
  // Lists the folder's files again, keeping the selected names selected.
  void reload_files();
  // The name of a listed file, as the bytes it is.
  static std::string name_of(const QListWidgetItem* item);

  // Asked with the absolute folder before it is shown: the import dialog makes it the
  // current directory, and refuses a folder that cannot be.
  std::function<bool(const std::filesystem::path&)> accept_folder;

 private:
  void fill_locations();
  void fill_folders();
  void folder_activated(QTreeWidgetItem* item);

  std::filesystem::path folder_;
  QComboBox* locations_;
  QTreeWidget* folders_;
  QListWidget* files_;
  QComboBox* filters_;
};

}  // namespace qt_common
