// The small user-interface port of Lorvan's core: the window implements it with message
// boxes, the command line with standard streams, the tests with scripted answers.
#pragma once

#include <string>

namespace lorvan {

class lorvan_ui {
 public:
  virtual ~lorvan_ui() = default;
  // A modal box with an OK button, titled "Lorvan".
  virtual void show_message(const std::string& text) = 0;
  // Questions in boxes with their own titles; true for Yes, or for OK.
  virtual bool ask_yes_no(const std::string& title, const std::string& question) = 0;
  virtual bool ask_ok_cancel(const std::string& title, const std::string& question) = 0;
  // A question whose Yes loses data: No is the default button. Front ends that cannot ask
  // (the command line) answer No.
  virtual bool ask_yes_no_default_no(const std::string&, const std::string&) { return false; }
  // The main window's caption, repainted at once.
  virtual void set_caption(const std::string& text) = 0;
};

}  // namespace lorvan
