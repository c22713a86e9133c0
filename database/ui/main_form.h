// Lorvan's main window: the current record of the relation table, the comments memo, the
// search group and the menu. Every command posts an edit in progress first and shows the
// record the cursor ends on afterwards.
#pragma once

#include <QMainWindow>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "database/lorvan_state.h"
#include "database/ui/record_binding.h"
#include "database/ui_port.h"

class QComboBox;
class QDialog;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace lorvan::ui {

class TAboutForm;
class TImportForm;
class db_navigator;
class file_chooser;
class tree_view;

class TMainForm : public QMainWindow {
 public:
  // Messages and questions go to `messages` and file names come from `chooser`; both
  // default to the window's own message boxes and SaveDialog1 (or its open variant). The About box
  // and the import dialog are created here, after the main window, and live as long as it does.
  TMainForm(lorvan_state& state, lorvan_ui* messages = nullptr, file_chooser* chooser = nullptr);
  ~TMainForm() override;

  // Fills the two search lists and shows the first record.
  void FormCreate();

  // How a modal window is shown; tests replace it so that nothing waits for a person.
  std::function<void(QDialog&)> show_modal;

  TAboutForm& about_form() { return *about_form_; }
  TImportForm& import_form() { return *import_form_; }
  // The "Tree" window, which follows the current record while it is shown.
  tree_view& tree() { return *tree_view_; }
  record_binding& binding() { return binding_; }

  // Menu handlers.
  void Importnewdiscoursestructures1Click();
  void Emptydatabase1Click();
  void Computestatisticsforthedatabase1Click();
  void Savedatabasecontentas1Click();
  void Comparewithanothertable1Click();
  void Tree1Click();
  void About1Click();
  void Close2Click();
  // Search and text-step buttons.
  void Button1Click();  // relation search
  void Button4Click();  // text search
  void Button3Click();  // marker search
  void Button2Click();  // previous text
  void Button5Click();  // next text

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  // Sets the caption for the core and forwards everything else to the message port.
  class window_port : public lorvan_ui {
   public:
    window_port(TMainForm& form, lorvan_ui& messages) : form_(form), messages_(messages) {}
    void show_message(const std::string& text) override { messages_.show_message(text); }
    bool ask_yes_no(const std::string& title, const std::string& question) override {
      return messages_.ask_yes_no(title, question);
    }
    bool ask_yes_no_default_no(const std::string& title, const std::string& question) override {
      return messages_.ask_yes_no_default_no(title, question);
    }
    bool ask_ok_cancel(const std::string& title, const std::string& question) override {
      return messages_.ask_ok_cancel(title, question);
    }
    void set_caption(const std::string& text) override;

   private:
    TMainForm& form_;
    lorvan_ui& messages_;
  };

  void build_record_group(QWidget* central);
  void build_search_group(QWidget* central);
  void build_menu();
  // Every menu item, button and key of the window runs its work through here: posts an edit
  // in progress, runs the work, reports an error that ends it, shows the record. False when
  // the edit could not be posted: then the work does not run and the record keeps showing
  // what was typed. Nothing a command throws leaves the window.
  bool run_command(const std::function<void()>& work);
  // Posts an edit in progress; says why and gives false when it cannot.
  bool post_edits();
  // The search lists of the window from the state's lists.
  void show_lists();
  // The bytes to search for: the listed value's own when it was picked, else each encoding.
  std::vector<std::string> search_bytes(QComboBox* box) const;
  bool forward() const;
  // Marks the words of each marker in its span text.
  void show_marker_highlights();

  lorvan_state& state_;
  // The folder last chosen in any of the window's dialogs; empty until one is chosen.
  std::filesystem::path dialog_folder_;
  std::unique_ptr<lorvan_ui> own_messages_;
  std::unique_ptr<file_chooser> own_chooser_;
  file_chooser* chooser_;
  std::unique_ptr<window_port> port_;
  record_binding binding_;
  db_navigator* navigator_ = nullptr;
  QComboBox* relation_box_ = nullptr;  // ComboBox1
  QComboBox* text_box_ = nullptr;      // ComboBox4
  QLineEdit* marker_box_ = nullptr;    // Edit3
  QPlainTextEdit* span1_ = nullptr;    // DBMemo1
  QPlainTextEdit* span2_ = nullptr;    // DBMemo2
  QLineEdit* marker1_ = nullptr;       // DBEdit11
  QLineEdit* marker2_ = nullptr;       // DBEdit13
  QRadioButton* forward_ = nullptr;    // RadioButton1
  tree_view* tree_view_ = nullptr;
  TAboutForm* about_form_ = nullptr;
  TImportForm* import_form_ = nullptr;
};

}  // namespace lorvan::ui
