// What Tessmark's window needs from outside itself: modal message boxes, the file-open dialog
// and ending the program. The program uses the Qt dialogs; tests answer them without waiting.
#pragma once

#include <QString>
#include <filesystem>
#include <optional>
#include <string>

class QWidget;

namespace tessmark {

// The window's modal interactions, kept behind one seam so they can be scripted.
class form_host {
 public:
  virtual ~form_host() = default;
  // A modal message box with an OK button; returns when it is closed.
  virtual void show_message(QWidget* parent, const QString& text) = 0;
  // The file-open dialog, on `folder`; the chosen file's full path as the bytes it is, or
  // nothing when cancelled.
  virtual std::optional<std::string> choose_file(QWidget* parent,
                                                 const std::filesystem::path& folder) = 0;
  // Ends the program with the given status after a fatal error.
  virtual void end_program(int status) = 0;
};

// The real dialogs.
class qt_form_host : public form_host {
 public:
  void show_message(QWidget* parent, const QString& text) override;
  std::optional<std::string> choose_file(QWidget* parent,
                                         const std::filesystem::path& folder) override;
  void end_program(int status) override;
};

}  // namespace tessmark
