// The window's side of Lorvan's user-interface port: modal message boxes, and what the reports
// ask for the files they read and write (save_dialog.h). Tests put scripted answers in their
// place.
#pragma once

#include <QPointer>
#include <QWidget>
#include <optional>
#include <string>

#include "database/ui_port.h"

namespace lorvan::ui {

// Messages in a box titled "Lorvan" with an OK button; questions in boxes with their own
// titles and no icon; the caption is the owner window's.
class message_boxes : public lorvan_ui {
 public:
  explicit message_boxes(QWidget* owner) : owner_(owner) {}
  void show_message(const std::string& text) override;
  bool ask_yes_no(const std::string& title, const std::string& question) override;
  bool ask_yes_no_default_no(const std::string& title, const std::string& question) override;
  bool ask_ok_cancel(const std::string& title, const std::string& question) override;
  void set_caption(const std::string& text) override;

 private:
  QPointer<QWidget> owner_;
};

// Asks for the name of a file; none when the user cancels.
class file_chooser {
 public:
  virtual ~file_chooser() = default;
  // A file to write a report into.
  virtual std::optional<std::string> choose_save_file() = 0;
  // Another relation table to read.
  virtual std::optional<std::string> choose_table_file() = 0;
};

}  // namespace lorvan::ui
