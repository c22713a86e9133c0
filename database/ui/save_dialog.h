// SaveDialog1, where the reports ask for the file to write, and its open variant, where the
// comparison asks for the other annotator's table. The folder is chosen through the folder
// browser of the import dialog, so that a folder whose name is not valid UTF-8 is listed and
// chosen like any other; the file is typed or picked from the folder's files.
#pragma once

#include <QDialog>
#include <QPointer>
#include <QString>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "database/ui/message_boxes.h"

class QLineEdit;

namespace lorvan::ui {

class folder_browser;

// Saving: default extension "txt", filters "*.txt" and "*.*". Opening (OpenDialog1): filters
// "*.db" and "*.*", and only an existing file is chosen.
class TSaveDialog : public QDialog {
 public:
  enum class purpose { save, open };
  explicit TSaveDialog(QWidget* parent = nullptr, purpose use = purpose::save);

  folder_browser& browser() { return *browser_; }
  QLineEdit* name_edit() const { return name_; }
  // The file to write, as the bytes of its path; set when the dialog is accepted.
  const std::optional<std::string>& chosen() const { return chosen_; }

  // Asked, with the file's name as shown, before an existing file is chosen; a message box
  // with Yes and No unless something else is put here.
  std::function<bool(const QString& name)> confirm_replace;
  // Told, with the file's name as shown, that the file to open is not there; a message box
  // unless something else is put here.
  std::function<void(const QString& name)> report_missing;

  // The name of a folder opens that folder instead. "Save": a file name without an extension
  // gets ".txt"; an existing file is chosen only once the user agrees to replace it. "Open":
  // only an existing file is chosen.
  void accept() override;

 private:
  purpose purpose_;
  folder_browser* browser_;
  QLineEdit* name_;
  // The file last picked from the list: its name as shown and as the bytes it is.
  QString picked_shown_;
  std::string picked_;
  std::optional<std::string> chosen_;
};

// The window's file_chooser: TSaveDialog for saving or opening, on `last_folder` (the current
// folder while it is empty), which then holds the folder the dialog ended in. Returns the
// path in the bytes of file names.
class file_dialogs : public file_chooser {
 public:
  file_dialogs(QWidget* owner, std::filesystem::path& last_folder)
      : owner_(owner), last_folder_(last_folder) {}
  std::optional<std::string> choose_save_file() override;
  std::optional<std::string> choose_table_file() override;

 private:
  QPointer<QWidget> owner_;
  std::filesystem::path& last_folder_;
};

}  // namespace lorvan::ui
