// SaveDialog1, where Lorvan's reports ask for the file to write, and its open variant, where
// Lorvan's comparison asks for the other annotator's table and Tessmark for the multinuclear
// list. The folder is chosen through the folder browser, so that a folder whose name is not valid
// UTF-8 is listed and chosen like any other; the file is typed or picked from the folder's files.
#pragma once

#include <QDialog>
#include <QString>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

class QLineEdit;

namespace qt_common {

class folder_browser;

// Saving: default extension "txt", filters "*.txt" and "*.*". Opening (OpenDialog1): filters
// `open_mask` and "*.*", and only an existing file is chosen.
class TSaveDialog : public QDialog {
 public:
  enum class purpose { save, open };
  explicit TSaveDialog(QWidget* parent = nullptr, purpose use = purpose::save,
                       const QString& open_mask = QStringLiteral("*.db"));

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

}  // namespace qt_common
