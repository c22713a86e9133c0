// Tessmark's one window: pick the directory and files, the tool that made them, the list of
// multinuclear relations and the actions, then "Go!" runs the conversion and shows its log.
#pragma once

#include <QWidget>
#include <filesystem>
#include <string>
#include <vector>

#include "converter/formats.h"
#include "converter/model.h"
#include "converter/run.h"
#include "converter/ui/file_selection.h"

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTreeWidget;

namespace tessmark {

class form_host;

// The main window. Controls are public, as the window's own parts, so tests can drive them.
class TMainForm : public QWidget, public run_ui {
  Q_OBJECT

 public:
  explicit TMainForm(form_host& host, QWidget* parent = nullptr);
  ~TMainForm() override;

  QGroupBox* GroupBox1;
  QComboBox* DriveComboBox1;
  QTreeWidget* DirectoryListBox1;
  QListWidget* FileListBox1;
  QComboBox* FilterComboBox1;
  QGroupBox* GroupBox4;
  QRadioButton* RadioButton3;
  QRadioButton* RadioButton4;
  QRadioButton* RadioButton5;
  QGroupBox* GroupBox3;
  QLineEdit* Edit1;
  QPushButton* Button1;
  QGroupBox* GroupBox2;
  QCheckBox* CheckBox1;
  // Under CheckBox1: where the segment texts go (--spans-in-structure).
  QRadioButton* RadioButton2;
  QRadioButton* RadioButton1;
  QCheckBox* CheckBox2;
  // Under CheckBox2: markers from the files' dm signals (--signals dm); counts only for RS3 files.
  QCheckBox* CheckBoxSignals;
  QCheckBox* CheckBox6;
  QCheckBox* CheckBox5;
  QCheckBox* CheckBox4;
  QPushButton* Button2;
  QCheckBox* CheckBox3;
  QPlainTextEdit* Memo1;

  // The directory the file controls show, as shown and as the bytes of its path.
  QString directory() const;
  const std::filesystem::path& directory_path() const { return directory_; }
  // Shows `path` in the file controls; false if it cannot. The current directory stays.
  bool set_directory(const QString& path);
  bool set_directory(const std::filesystem::path& path);
  // The multinuclear list's path as bytes: as set (the default or "Open") while Edit1 shows
  // it unchanged, else as typed.
  std::string multinuc_list_path() const;
  // The options "Go!" would run with now.
  conversion_options options() const;
  // Multiplier applied to the reference layout so the captions fit the font in use.
  double layout_scale() const { return scale_; }

  void FormCreate();
  void Button1Click();
  void Button2Click();

  // The controls of one sub-option of an output row: a check box, or two radio buttons.
  struct sub_option_control {
    std::size_t output;  // the row's index in the outputs table
    const sub_option* sub;
    QAbstractButton* on;
    QRadioButton* off;  // of a choice between two ways; null for a check box
  };

  // One radio button per row of the sources table, one check box per row of the outputs
  // table, and the controls of their sub-options, in table order; the named controls above
  // point into these.
  const std::vector<QRadioButton*>& source_buttons() const { return source_buttons_; }
  const std::vector<QCheckBox*>& output_boxes() const { return output_boxes_; }
  const std::vector<sub_option_control>& sub_option_controls() const { return sub_controls_; }

  // run_ui
  void show_message(const std::string& text) override;
  void set_caption(const std::string& text) override;
  void set_busy(bool busy) override;
  void log_cleared() override;
  void log_added(const std::string& line) override;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  struct placement {
    QWidget* widget;
    QRect reference;
  };

  template <typename W>
  W* place(W* widget, QWidget* parent, const char* name, int left, int top, int width, int height);
  void create_controls();
  void create_sub_option_controls(const std::vector<std::vector<QRect>>& places);
  void connect_rules();
  void set_tab_order();
  double fitting_scale() const;
  void apply_scale(double scale);
  void fill_directory_list();
  void fill_file_list();
  void location_chosen(int index);
  void source_chosen(std::size_t index);
  void output_toggled(std::size_t index);
  void show_idle();
  void set_multinuc_list(const std::string& path);
  void update_sub_options();

  form_host& host_;
  tessmark_state state_;
  std::vector<location> locations_;
  std::filesystem::path directory_;
  std::string multinuc_list_;  // the list's path as set, as bytes
  std::vector<placement> placements_;
  std::vector<QRadioButton*> source_buttons_;
  std::vector<QCheckBox*> output_boxes_;
  std::vector<sub_option_control> sub_controls_;
  int form_height_ = 0;  // of the reference layout, grown for rows beyond the usual
  double scale_ = 1.0;
  bool busy_ = false;
};

}  // namespace tessmark
