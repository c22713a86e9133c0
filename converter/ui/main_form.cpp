#include "converter/ui/main_form.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QStyle>
#include <QTreeWidget>
#include <algorithm>
#include <cmath>
#include <tuple>

#include "common/qt/byte_names.h"
#include "common/version.h"
#include "converter/ui/form_host.h"

namespace tessmark {

namespace {

constexpr int form_width = 504;
constexpr int form_height = 600;
constexpr int path_role = Qt::UserRole;

const char* const multinuc_list_name = "multinuclear_relations_vindel.txt";

// The reference layout's places for the source radio buttons (left, width), three a line.
struct slot {
  int left;
  int width;
};
constexpr slot source_slots[] = {{8, 169}, {192, 129}, {336, 145}};
constexpr int line_height = 16;

// The output check boxes keep the object names they have always had; later rows are numbered
// on from CheckBox7.
const char* legacy_box_name(const std::string& option) {
  static const std::pair<const char*, const char*> names[] = {
      {"logical-structure", "CheckBox1"}, {"relation-records", "CheckBox2"},
      {"tree-statistics", "CheckBox6"},   {"xml", "CheckBox5"},
      {"dis-harvest", "CheckBox4"},
  };
  for (const auto& [name, object] : names) {
    if (option == name) return object;
  }
  return nullptr;
}

// So do the controls of the sub-options: the "on" control, then the "off" radio button of a
// choice; later ones are named SubOption1, SubOption2, ...
std::pair<const char*, const char*> legacy_sub_option_names(const std::string& option) {
  static const std::tuple<const char*, const char*, const char*> names[] = {
      {"spans-in-structure", "RadioButton1", "RadioButton2"},
      {"signals", "CheckBoxSignals", nullptr},
  };
  for (const auto& [name, on, off] : names) {
    if (option == name) return {on, off};
  }
  return {nullptr, nullptr};
}

// The first output stands at the top of the left column; the lines under it, which the
// other outputs leave free, hold its sub-options, indented, to the end of the column.
constexpr QRect first_output_place(8, 18, 209, 17);
constexpr int left_column_end = 249;

// Where an output check box goes in the actions box, but the first: down the right column,
// then the free place under the first output's sub-options, then both columns on further lines
// as the box grows.
QRect output_place(std::size_t other_index) {
  constexpr int right_widths[] = {217, 209, 209, 177};
  if (other_index < 4) {
    return QRect(256, 18 + line_height * int(other_index), right_widths[other_index], 17);
  }
  if (other_index == 4) return QRect(8, 66, 209, 17);
  const int extra = int(other_index) - 5;
  return QRect(extra % 2 == 0 ? 8 : 256, 82 + line_height * (extra / 2), 209, 17);
}

// The directory list shows one open chain and its subdirectories: nothing to fold, so no
// branch marks, and opening is done by activating an entry.
class directory_tree : public QTreeWidget {
 protected:
  void drawBranches(QPainter*, const QRect&, const QModelIndex&) const override {}
};

std::string to_path_bytes(const QString& path) { return QFile::encodeName(path).toStdString(); }

// A path or a log line as the window shows it: its bytes may be ISO-8859-1 (a folder's name).
QString shown(const std::string& bytes) { return byte_names::shown(bytes); }

// The caption with the version after the program's name, which the idle window shows.
QString window_title(const std::string& caption) {
  return caption == "Tessmark" ? shown(caption + " " + common::program_version) : shown(caption);
}

}  // namespace

TMainForm::TMainForm(form_host& host, QWidget* parent) : QWidget(parent), host_(host) {
  setObjectName(QStringLiteral("MainForm"));
  setWindowTitle(window_title("Tessmark"));
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
  create_controls();
  set_tab_order();
  apply_scale(fitting_scale());
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    move(screen->availableGeometry().center() - rect().center());
  }
  connect_rules();
  FormCreate();
}

TMainForm::~TMainForm() = default;

template <typename W>
W* TMainForm::place(W* widget, QWidget* parent, const char* name, int left, int top, int width,
                    int height) {
  widget->setParent(parent);
  widget->setObjectName(QString::fromLatin1(name));
  placements_.push_back({widget, QRect(left, top, width, height)});
  return widget;
}

void TMainForm::create_controls() {
  GroupBox1 =
      place(new QGroupBox(QStringLiteral(" Select the files ")), this, "GroupBox1", 8, 8, 489, 241);
  DriveComboBox1 = place(new QComboBox, GroupBox1, "DriveComboBox1", 8, 24, 233, 19);
  DirectoryListBox1 = place(new directory_tree, GroupBox1, "DirectoryListBox1", 8, 48, 233, 185);
  FileListBox1 = place(new QListWidget, GroupBox1, "FileListBox1", 248, 24, 233, 185);
  FilterComboBox1 = place(new QComboBox, GroupBox1, "FilterComboBox1", 248, 212, 233, 21);

  const std::vector<source_format>& source_rows = sources();
  const int source_lines =
      int((source_rows.size() + std::size(source_slots) - 1) / std::size(source_slots));
  int below = line_height * std::max(0, source_lines - 1);  // how far the lower boxes move
  GroupBox4 = place(new QGroupBox(QStringLiteral(" The selected files come from ")), this,
                    "GroupBox4", 8, 256, 489, 49 + below);
  for (std::size_t i = 0; i < source_rows.size(); ++i) {
    const slot& at = source_slots[i % std::size(source_slots)];
    const std::string name = "RadioButton" + std::to_string(3 + i);
    source_buttons_.push_back(
        place(new QRadioButton(QString::fromUtf8(source_rows[i].label)), GroupBox4, name.c_str(),
              at.left, 24 + line_height * int(i / std::size(source_slots)), at.width, 17));
  }
  RadioButton3 = source_buttons_.at(0);
  RadioButton4 = source_buttons_.at(1);
  RadioButton5 = source_buttons_.at(2);

  GroupBox3 = place(new QGroupBox(QStringLiteral(
                        " Multinuclear relations are listed in the file (one relation per line) ")),
                    this, "GroupBox3", 8, 312 + below, 489, 49);
  Edit1 = place(new QLineEdit, GroupBox3, "Edit1", 8, 20, 409, 21);
  Button1 = place(new QPushButton(QStringLiteral("Open")), GroupBox3, "Button1", 424, 18, 59, 25);

  const std::vector<output_format>& output_rows = outputs();
  std::vector<QRect> output_places;
  std::vector<std::vector<QRect>> sub_places;  // per output, one line per control
  std::size_t others = 0;
  int actions_bottom = 89;
  bool annotation_rows = false;
  for (const output_format& row : output_rows) {
    if (!row.in_window) {
      output_places.emplace_back();
      sub_places.emplace_back();
      continue;
    }
    // The outputs of the annotation as read stand together, from the start of a line under
    // the others.
    if (row.input == output_input::annotation && !annotation_rows) {
      annotation_rows = true;
      if (others >= 5 && (others - 5) % 2 == 1) ++others;
    }
    const bool first = output_places.empty();
    output_places.push_back(first ? first_output_place : output_place(others++));
    actions_bottom = std::max(actions_bottom, output_places.back().bottom() + 1 + 6);
    // Each sub-option control takes a line under its output's box, indented.
    std::vector<QRect>& lines = sub_places.emplace_back();
    for (const sub_option& sub : row.sub_options) {
      for (int k = sub.off_caption.empty() ? 1 : 2; k > 0; --k) {
        const int indent = first_output_place.left() + 24;
        const int top = first_output_place.top() + line_height * int(lines.size() + 1);
        lines.push_back(first ? QRect(indent, top, left_column_end - indent, 17)
                              : output_place(others++).adjusted(24, 0, 0, 0));
        actions_bottom = std::max(actions_bottom, lines.back().bottom() + 1 + 6);
      }
    }
  }
  GroupBox2 = place(new QGroupBox(QStringLiteral(" Actions to perform on the selected files ")),
                    this, "GroupBox2", 8, 368 + below, 489, actions_bottom);
  int next_number = 7;
  for (std::size_t i = 0; i < output_rows.size(); ++i) {
    const char* legacy = legacy_box_name(output_rows[i].option);
    const std::string name = legacy ? legacy : "CheckBox" + std::to_string(next_number++);
    const QRect& r = output_places[i];
    output_boxes_.push_back(place(new QCheckBox(QString::fromUtf8(output_rows[i].caption)),
                                  GroupBox2, name.c_str(), r.left(), r.top(), r.width(),
                                  r.height()));
    // A box that is never shown keeps the rows and the boxes at the same index.
    if (!output_rows[i].in_window) output_boxes_.back()->hide();
  }
  auto box_for = [this, &output_rows](const char* option) {
    for (std::size_t i = 0; i < output_rows.size(); ++i) {
      if (output_rows[i].option == option) return output_boxes_[i];
    }
    return static_cast<QCheckBox*>(nullptr);
  };
  CheckBox1 = box_for("logical-structure");
  CheckBox2 = box_for("relation-records");
  CheckBox6 = box_for("tree-statistics");
  CheckBox5 = box_for("xml");
  CheckBox4 = box_for("dis-harvest");
  create_sub_option_controls(sub_places);
  below += actions_bottom - 89;
  form_height_ = form_height + below;

  Button2 =
      place(new QPushButton(QStringLiteral("Go!")), this, "Button2", 215, 464 + below, 75, 25);
  CheckBox3 = place(new QCheckBox(QStringLiteral("Activate warnings")), this, "CheckBox3", 8,
                    488 + below, 113, 17);
  Memo1 = place(new QPlainTextEdit, this, "Memo1", 8, 504 + below, 489, 89);

  // Separate choices: the source tool, and the two ways of each sub-option that is one.
  auto* source_group = new QButtonGroup(this);
  for (QRadioButton* button : source_buttons_) source_group->addButton(button);
  CheckBox2->setChecked(true);

  locations_ = list_locations();
  for (const location& place : locations_)
    DriveComboBox1->addItem(place.label, byte_names::to_qbytes(place.path.native()));

  DirectoryListBox1->setHeaderHidden(true);
  DirectoryListBox1->setRootIsDecorated(false);
  DirectoryListBox1->setItemsExpandable(false);
  DirectoryListBox1->setIndentation(12);

  FileListBox1->setSelectionMode(QAbstractItemView::ExtendedSelection);

  FilterComboBox1->addItem(QStringLiteral("All files"), QStringLiteral("*.*"));
  for (const source_format& row : source_rows) {
    for (const file_filter& filter : row.filters) {
      FilterComboBox1->addItem(QString::fromUtf8(filter.label), QString::fromUtf8(filter.pattern));
    }
  }

  Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
  Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  Memo1->setTabChangesFocus(true);
  // Log lines indent with a tab; a stop of eight characters, as in a plain edit box.
  Memo1->setTabStopDistance(8 * Memo1->fontMetrics().averageCharWidth());
  QPalette memo_palette = Memo1->palette();
  memo_palette.setColor(QPalette::Base, memo_palette.color(QPalette::Button));
  Memo1->setPalette(memo_palette);

  // The current directory as the bytes it is: its name may not be valid UTF-8.
  std::error_code error;
  set_directory(std::filesystem::current_path(error));
}

void TMainForm::create_sub_option_controls(const std::vector<std::vector<QRect>>& places) {
  const std::vector<output_format>& output_rows = outputs();
  int next_number = 1;
  for (std::size_t i = 0; i < output_rows.size(); ++i) {
    if (!output_rows[i].in_window) continue;
    std::size_t line = 0;
    for (const sub_option& sub : output_rows[i].sub_options) {
      const auto [on_name, off_name] = legacy_sub_option_names(sub.option);
      auto placed = [&](auto* widget, const char* legacy) {
        const std::string name =
            legacy ? std::string(legacy) : "SubOption" + std::to_string(next_number++);
        const QRect& r = places[i][line++];
        return place(widget, GroupBox2, name.c_str(), r.left(), r.top(), r.width(), r.height());
      };
      sub_option_control control{i, &sub, nullptr, nullptr};
      if (sub.off_caption.empty()) {
        control.on = placed(new QCheckBox(QString::fromUtf8(sub.caption)), on_name);
      } else {
        control.off = placed(new QRadioButton(QString::fromUtf8(sub.off_caption)), off_name);
        control.on = placed(new QRadioButton(QString::fromUtf8(sub.caption)), on_name);
        auto* group = new QButtonGroup(this);
        group->addButton(control.off);
        group->addButton(control.on);
        control.off->setChecked(true);
      }
      sub_controls_.push_back(control);
    }
  }
  RadioButton1 = findChild<QRadioButton*>(QStringLiteral("RadioButton1"));
  RadioButton2 = findChild<QRadioButton*>(QStringLiteral("RadioButton2"));
  CheckBoxSignals = findChild<QCheckBox*>(QStringLiteral("CheckBoxSignals"));
}

void TMainForm::connect_rules() {
  for (std::size_t i = 0; i < source_buttons_.size(); ++i) {
    connect(source_buttons_[i], &QRadioButton::toggled, this, [this, i](bool on) {
      if (on) source_chosen(i);
    });
  }
  for (std::size_t i = 0; i < output_boxes_.size(); ++i) {
    connect(output_boxes_[i], &QCheckBox::toggled, this, [this, i] { output_toggled(i); });
  }
  // A sub-option counts with its output, from the sources that allow it.
  for (QCheckBox* box : output_boxes_) {
    connect(box, &QCheckBox::toggled, this, &TMainForm::update_sub_options);
  }
  for (QRadioButton* button : source_buttons_) {
    connect(button, &QRadioButton::toggled, this, &TMainForm::update_sub_options);
  }
  connect(Button1, &QPushButton::clicked, this, &TMainForm::Button1Click);
  connect(Button2, &QPushButton::clicked, this, &TMainForm::Button2Click);

  connect(DriveComboBox1, &QComboBox::currentIndexChanged, this, &TMainForm::location_chosen);
  connect(DirectoryListBox1, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* item) {
    const std::filesystem::path path(
        byte_names::from_qbytes(item->data(0, path_role).toByteArray()));
    if (!set_directory(path))
      host_.show_message(this, QStringLiteral("Cannot open %1").arg(shown(path.native())));
  });
  connect(FilterComboBox1, &QComboBox::currentIndexChanged, this, &TMainForm::fill_file_list);
}

void TMainForm::set_tab_order() {
  const QWidget* order[] = {
      Button2,   DriveComboBox1, DirectoryListBox1, FileListBox1, FilterComboBox1,
      CheckBox1, CheckBox2,      CheckBoxSignals,   RadioButton1, RadioButton2,
      CheckBox4, CheckBox5,      CheckBox6,         CheckBox3,    Memo1,
      Edit1,     Button1,        RadioButton3,      RadioButton4};
  std::vector<QWidget*> chain;
  for (const QWidget* widget : order) {
    chain.push_back(const_cast<QWidget*>(widget));
    // Later outputs follow the last of the first five, each with its sub-options, and so do
    // later sub-options of the first five; later sources follow the first two.
    if (widget == CheckBox6) {
      for (std::size_t i = 0; i < output_boxes_.size(); ++i) {
        if (legacy_box_name(outputs()[i].option) == nullptr) chain.push_back(output_boxes_[i]);
        for (const sub_option_control& control : sub_controls_) {
          if (control.output != i || legacy_sub_option_names(control.sub->option).first) continue;
          if (control.off != nullptr) chain.push_back(control.off);
          chain.push_back(control.on);
        }
      }
    }
  }
  for (std::size_t i = 2; i < source_buttons_.size(); ++i) chain.push_back(source_buttons_[i]);
  for (std::size_t i = 1; i < chain.size(); ++i) setTabOrder(chain[i - 1], chain[i]);
}

double TMainForm::fitting_scale() const {
  // The reference layout was drawn for a small bitmap font; grow it as a whole until every
  // caption fits the font in use, so the arrangement stays the same.
  double scale = 1.0;
  auto need = [&scale](int needed, int reference) {
    if (reference > 0) scale = std::max(scale, double(needed) / reference);
  };
  const QFontMetrics metrics = fontMetrics();
  // Children of a group box start 18 pixels below its top: room for the title line.
  need(metrics.height() + 4, 18);
  for (const placement& p : placements_) {
    const QRect& r = p.reference;
    if (auto* box = qobject_cast<QGroupBox*>(p.widget)) {
      need(metrics.horizontalAdvance(box->title()) + 2 * metrics.averageCharWidth() + 8, r.width());
    } else if (auto* push = qobject_cast<QPushButton*>(p.widget)) {
      need(metrics.horizontalAdvance(push->text()) + 2 * metrics.averageCharWidth(), r.width());
      need(metrics.height() + 6, r.height());
    } else if (auto* button = qobject_cast<QAbstractButton*>(p.widget)) {
      need(button->sizeHint().width(), r.width());
      need(button->sizeHint().height(), r.height() - 1);  // rows are one pixel closer than tall
    } else if (qobject_cast<QComboBox*>(p.widget) || qobject_cast<QLineEdit*>(p.widget)) {
      need(p.widget->sizeHint().height(), r.height());
    }
  }
  return scale;
}

void TMainForm::apply_scale(double scale) {
  scale_ = scale;
  auto scaled = [scale](int value) { return static_cast<int>(std::lround(value * scale)); };
  for (const placement& p : placements_) {
    const QRect& r = p.reference;
    p.widget->setGeometry(scaled(r.left()), scaled(r.top()), scaled(r.width()), scaled(r.height()));
  }
  setFixedSize(scaled(form_width), scaled(form_height_));
}

QString TMainForm::directory() const { return shown(directory_.native()); }

bool TMainForm::set_directory(const QString& path) {
  return set_directory(std::filesystem::path(to_path_bytes(path)));
}

bool TMainForm::set_directory(const std::filesystem::path& path) {
  std::error_code error;
  std::filesystem::path target = std::filesystem::absolute(path, error).lexically_normal();
  if (error || path.empty()) return false;
  if (target.has_relative_path() && !target.has_filename()) target = target.parent_path();
  if (!std::filesystem::is_directory(target, error)) return false;
  // The process's current directory stays where it was: the folder is handed to each run as
  // its run directory instead.
  directory_ = target;
  const int current = DriveComboBox1->currentIndex();
  if (current < 0 || !path_is_under(directory_, locations_[current].path)) {
    const QSignalBlocker quiet(DriveComboBox1);
    DriveComboBox1->setCurrentIndex(best_location(locations_, directory_));
  }
  fill_directory_list();
  fill_file_list();
  return true;
}

void TMainForm::location_chosen(int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= locations_.size()) return;
  const std::filesystem::path path = locations_[index].path;
  if (set_directory(path)) return;
  const QSignalBlocker quiet(DriveComboBox1);
  DriveComboBox1->setCurrentIndex(best_location(locations_, directory_));
  host_.show_message(this, QStringLiteral("Cannot open %1").arg(shown(path.native())));
}

void TMainForm::fill_directory_list() {
  // Items keep their paths as bytes, so that a folder named in ISO-8859-1 opens as well.
  DirectoryListBox1->clear();
  const std::filesystem::path& base = locations_[DriveComboBox1->currentIndex()].path;
  const QIcon open_icon = style()->standardIcon(QStyle::SP_DirOpenIcon);
  const QIcon closed_icon = style()->standardIcon(QStyle::SP_DirIcon);
  QTreeWidgetItem* parent = nullptr;
  for (const std::filesystem::path& step : directory_chain(base, directory_)) {
    const std::string name = parent == nullptr ? step.native() : step.filename().native();
    auto* item =
        parent == nullptr ? new QTreeWidgetItem(DirectoryListBox1) : new QTreeWidgetItem(parent);
    item->setText(0, shown(name));
    item->setIcon(0, open_icon);
    item->setData(0, path_role, byte_names::to_qbytes(step.native()));
    parent = item;
  }
  for (const std::string& name : subdirectories(directory_)) {
    auto* item = new QTreeWidgetItem(parent);
    item->setText(0, shown(name));
    item->setIcon(0, closed_icon);
    item->setData(0, path_role, byte_names::to_qbytes((directory_ / name).native()));
  }
  DirectoryListBox1->expandAll();
  DirectoryListBox1->setCurrentItem(parent);
  DirectoryListBox1->scrollToItem(parent);
}

void TMainForm::fill_file_list() {
  FileListBox1->clear();
  const QString pattern = FilterComboBox1->currentData().toString();
  if (pattern.isEmpty()) return;
  std::vector<std::string> suffixes;
  for (const output_format& row : outputs()) {
    if (!row.file_suffix.empty()) suffixes.push_back(row.file_suffix);
  }
  for (const std::string& name : matching_files(directory_, pattern, suffixes)) {
    auto* item = new QListWidgetItem(shown(name), FileListBox1);
    item->setData(path_role, byte_names::to_qbytes(name));
  }
}

void TMainForm::FormCreate() {
  RadioButton3->setChecked(true);
  update_sub_options();
  std::error_code error;
  set_multinuc_list((std::filesystem::current_path(error) / multinuc_list_name).native());
}

void TMainForm::set_multinuc_list(const std::string& path) {
  multinuc_list_ = path;
  Edit1->setText(shown(path));
}

std::string TMainForm::multinuc_list_path() const {
  // The path as set keeps its bytes while the box shows it unchanged; a typed path is UTF-8.
  const QString text = Edit1->text();
  return text == shown(multinuc_list_) ? multinuc_list_ : to_path_bytes(text);
}

void TMainForm::source_chosen(std::size_t index) {
  const source_format& row = sources()[index];
  Edit1->setEnabled(row.uses_multinuc_list);
  Button1->setEnabled(row.uses_multinuc_list);
  // The file list follows the source: a source that picks its filter shows its files, and so
  // does any source while another source's files are shown, so that they are not left
  // selected and read as this source's. "All files" stays as chosen.
  if (row.filters.empty()) return;
  const QString shown_pattern = FilterComboBox1->currentData().toString();
  bool own = false;
  for (const file_filter& filter : row.filters)
    own = own || shown_pattern == QString::fromUtf8(filter.pattern);
  if (row.selects_filter || (!own && shown_pattern != QStringLiteral("*.*"))) {
    const int entry = FilterComboBox1->findData(QString::fromUtf8(row.filters.front().pattern));
    if (entry >= 0) FilterComboBox1->setCurrentIndex(entry);
  }
}

void TMainForm::update_sub_options() {
  std::string source;
  for (std::size_t i = 0; i < source_buttons_.size(); ++i) {
    if (source_buttons_[i]->isChecked()) source = sources()[i].name;
  }
  for (const sub_option_control& control : sub_controls_) {
    const bool counts = output_boxes_[control.output]->isChecked() && control.sub->allows(source);
    control.on->setEnabled(counts);
    if (control.off != nullptr) control.off->setEnabled(counts);
  }
}

void TMainForm::output_toggled(std::size_t index) {
  const std::vector<output_format>& rows = outputs();
  const output_format& row = rows[index];
  const bool ticked = output_boxes_[index]->isChecked();
  // A file of its own beside each input needs the files converted, and an output that reads
  // none only runs when no file is converted: ticking one unticks the other kind.
  const bool own_file = row.reads_files() && !row.file_suffix.empty();
  if (ticked) {
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const bool other_own_file = rows[i].reads_files() && !rows[i].file_suffix.empty();
      if ((own_file && !rows[i].reads_files()) || (!row.reads_files() && other_own_file)) {
        output_boxes_[i]->setChecked(false);
      }
    }
  }
  if (!row.reads_files()) {
    // Outputs without a tree read the files whatever the source tool.
    for (QRadioButton* button : source_buttons_) button->setEnabled(!ticked);
    Edit1->setEnabled(!ticked);
    Button1->setEnabled(!ticked);
  }
}

void TMainForm::Button1Click() {
  if (const std::optional<std::string> path =
          host_.choose_file(this, std::filesystem::path(multinuc_list_path()).parent_path()))
    set_multinuc_list(*path);
}

conversion_options TMainForm::options() const {
  conversion_options result;
  for (int i = 0; i < FileListBox1->count(); ++i) {
    const QListWidgetItem* entry = FileListBox1->item(i);
    if (entry->isSelected()) {
      const std::string name = byte_names::from_qbytes(entry->data(path_role).toByteArray());
      result.files.push_back((directory_ / name).string());
    }
  }
  for (std::size_t i = 0; i < source_buttons_.size(); ++i) {
    if (source_buttons_[i]->isChecked()) result.source = sources()[i].name;
  }
  result.multinuc_list_path = multinuc_list_path();
  // RST_log.txt, statistics.pl and dis_relations.txt land in the folder shown.
  result.run_directory = directory_;
  for (std::size_t i = 0; i < output_boxes_.size(); ++i) {
    if (output_boxes_[i]->isChecked()) result.outputs.insert(outputs()[i].option);
  }
  result.warnings = CheckBox3->isChecked();
  // A choice between two ways is read as it stands; a check box counts while enabled.
  for (const sub_option_control& control : sub_controls_) {
    const bool counts = control.off != nullptr || control.on->isEnabled();
    if (counts && control.on->isChecked()) control.sub->take(result, control.sub->window_argument);
  }
  return result;
}

void TMainForm::Button2Click() {
  conversion_log log(*this);
  try {
    run_conversion(state_, log, options());
  } catch (const fatal_stop&) {
    // The core has shown the message already; the program ends here, and nothing more may be
    // started from this window meanwhile.
    setEnabled(false);
    host_.end_program(3);
    show_idle();  // reached only when the host keeps the program alive (tests)
  } catch (const std::exception& failure) {
    // A file that cannot be read or written ends the run, not the program.
    show_idle();
    host_.show_message(this, shown(failure.what()));
  }
}

void TMainForm::show_idle() {
  set_busy(false);
  set_caption("Tessmark");
}

void TMainForm::show_message(const std::string& text) { host_.show_message(this, shown(text)); }

void TMainForm::set_caption(const std::string& text) {
  setWindowTitle(window_title(text));
  // The run holds the event loop; paint now so the progress shows.
  repaint();
  QCoreApplication::processEvents();
}

void TMainForm::set_busy(bool busy) {
  busy_ = busy;
  Button2->setText(busy ? QStringLiteral("Wait...") : QStringLiteral("Go!"));
  setEnabled(!busy);
  repaint();
}

void TMainForm::log_cleared() { Memo1->clear(); }

void TMainForm::log_added(const std::string& line) { Memo1->appendPlainText(shown(line)); }

void TMainForm::closeEvent(QCloseEvent* event) {
  // Closing mid-run would leave the run writing for a window that is gone.
  if (busy_) {
    event->ignore();
    return;
  }
  event->accept();
}

}  // namespace tessmark
