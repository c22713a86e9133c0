// The file dialogs of Lorvan's window: the reports' save dialog and the comparison's open
// dialog, both TSaveDialog (common/qt/save_dialog.h).
#pragma once

#include <QPointer>
#include <filesystem>
#include <optional>
#include <string>

#include "common/qt/save_dialog.h"
#include "database/ui/message_boxes.h"

namespace lorvan::ui {

using qt_common::TSaveDialog;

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
