// What Tessmark's window needs from outside itself: modal message boxes, the file-open dialog
// and ending the program. The program uses the Qt dialogs; tests answer them without waiting.
#pragma once

#include <QString>
#include <optional>

class QWidget;

namespace tessmark {

// The window's modal interactions, kept behind one seam so they can be scripted.
class form_host {
 public:
  virtual ~form_host() = default;
  // A modal message box with an OK button; returns when it is closed.
  virtual void show_message(QWidget* parent, const QString& text) = 0;
  // The file-open dialog; the chosen file's full path, or nothing when cancelled.
  virtual std::optional<QString> choose_file(QWidget* parent) = 0;
  // Ends the program with the given status after a fatal error.
  virtual void end_program(int status) = 0;
};

// The real dialogs.
class qt_form_host : public form_host {
 public:
  void show_message(QWidget* parent, const QString& text) override;
  std::optional<QString> choose_file(QWidget* parent) override;
  void end_program(int status) override;
};

}  // namespace tessmark
