// The window's side of Lorvan's user-interface port: modal message boxes, and what the two
// reports ask for the file to write (save_dialog.h). Tests put scripted answers in their place.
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

// Asks for the name of a file to write; none when the user cancels.
class save_file_chooser {
 public:
  virtual ~save_file_chooser() = default;
  virtual std::optional<std::string> choose_save_file() = 0;
};

}  // namespace lorvan::ui
