// SaveDialog1, where the two reports ask for the file to write. The folder is chosen through
// the folder browser of the import dialog, so that a folder whose name is not valid UTF-8 is
// listed and chosen like any other; the file is typed or picked from the folder's files.
#pragma once

#include <QDialog>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>
#include <string>

#include "database/ui/message_boxes.h"

class QLineEdit;

namespace lorvan::ui {

class folder_browser;

// Default extension "txt", filters "*.txt" and "*.*".
class TSaveDialog : public QDialog {
 public:
  explicit TSaveDialog(QWidget* parent = nullptr);

  folder_browser& browser() { return *browser_; }
  QLineEdit* name_edit() const { return name_; }
  // The file to write, as the bytes of its path; set when the dialog is accepted.
  const std::optional<std::string>& chosen() const { return chosen_; }

  // Asked, with the file's name as shown, before an existing file is chosen; a message box
  // with Yes and No unless something else is put here.
  std::function<bool(const QString& name)> confirm_replace;

  // "Save": a file name without an extension gets ".txt"; the name of a folder opens that
  // folder instead; an existing file is chosen only once the user agrees to replace it.
  void accept() override;

 private:
  folder_browser* browser_;
  QLineEdit* name_;
  // The file last picked from the list: its name as shown and as the bytes it is.
  QString picked_shown_;
  std::string picked_;
  std::optional<std::string> chosen_;
};

// The window's save_file_chooser: TSaveDialog, opened on the current folder. Returns the
// path in the bytes of file names.
class save_dialog : public save_file_chooser {
 public:
  explicit save_dialog(QWidget* owner) : owner_(owner) {}
  std::optional<std::string> choose_save_file() override;

 private:
  QPointer<QWidget> owner_;
};

}  // namespace lorvan::ui
