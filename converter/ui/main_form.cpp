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

#include "converter/ui/form_host.h"

namespace tessmark {

namespace {

constexpr int form_width = 504;
constexpr int form_height = 616;
constexpr int path_role = Qt::UserRole;

const char* const multinuc_list_name = "multinuclear_relations_vindel.txt";

struct filter_entry {
  const char* label;
  const char* pattern;
};
constexpr filter_entry filters[] = {
    {"All files", "*.*"},
    {"SGML name", "*.sgml.name"},
    {"SGML bravik", "*.sgml.bravik"},
    {"SGML halvek", "*.sgml.halvek"},
    {"RS3", "*.rs3"},
    {"DIS", "*.dis"},
};

// The directory list shows one open chain and its subdirectories: nothing to fold, so no
// branch marks, and opening is done by activating an entry.
class directory_tree : public QTreeWidget {
 protected:
  void drawBranches(QPainter*, const QRect&, const QModelIndex&) const override {}
};

std::string to_path_bytes(const QString& path) { return QFile::encodeName(path).toStdString(); }

}  // namespace

TMainForm::TMainForm(form_host& host, QWidget* parent) : QWidget(parent), host_(host) {
  setObjectName(QStringLiteral("MainForm"));
  setWindowTitle(QStringLiteral("Tessmark"));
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

  GroupBox4 = place(new QGroupBox(QStringLiteral(" The selected files come from ")), this,
                    "GroupBox4", 8, 256, 489, 49);
  RadioButton3 = place(new QRadioButton(QStringLiteral("RST Annotation Tool (Halvek)")), GroupBox4,
                       "RadioButton3", 8, 24, 169, 17);
  RadioButton4 = place(new QRadioButton(QStringLiteral("RSTTool (Fenwar)")), GroupBox4,
                       "RadioButton4", 192, 24, 129, 17);

  GroupBox3 = place(new QGroupBox(QStringLiteral(
                        " Multinuclear relations are listed in the file (one relation per line) ")),
                    this, "GroupBox3", 8, 312, 489, 49);
  Edit1 = place(new QLineEdit, GroupBox3, "Edit1", 8, 20, 409, 21);
  Button1 = place(new QPushButton(QStringLiteral("Open")), GroupBox3, "Button1", 424, 18, 59, 25);

  GroupBox2 = place(new QGroupBox(QStringLiteral(" Actions to perform on the selected files ")),
                    this, "GroupBox2", 8, 368, 489, 105);
  CheckBox1 = place(new QCheckBox(QStringLiteral("Produce Vindel logical structure")), GroupBox2,
                    "CheckBox1", 8, 18, 209, 17);
  RadioButton2 = place(new QRadioButton(QStringLiteral("Store text spans in an independent file")),
                       GroupBox2, "RadioButton2", 32, 34, 217, 17);
  RadioButton1 = place(new QRadioButton(QStringLiteral("Include text spans in the structure")),
                       GroupBox2, "RadioButton1", 32, 50, 217, 17);
  CheckBox2 = place(new QCheckBox(QStringLiteral("Produce Velmora input data")), GroupBox2,
                    "CheckBox2", 256, 18, 217, 17);
  CheckBox7 = place(new QCheckBox(QStringLiteral("Fill markers from signals (dm)")), GroupBox2,
                    "CheckBox7", 280, 34, 201, 17);
  CheckBox6 = place(new QCheckBox(QStringLiteral("Extract tree structure statistics")), GroupBox2,
                    "CheckBox6", 256, 50, 209, 17);
  CheckBox5 = place(new QCheckBox(QStringLiteral("Produce XML file (Tavrin format)")), GroupBox2,
                    "CheckBox5", 256, 66, 209, 17);
  CheckBox4 = place(new QCheckBox(QStringLiteral("Retrieve relations from DIS files")), GroupBox2,
                    "CheckBox4", 256, 82, 177, 17);

  Button2 = place(new QPushButton(QStringLiteral("Go!")), this, "Button2", 215, 480, 75, 25);
  CheckBox3 =
      place(new QCheckBox(QStringLiteral("Activate warnings")), this, "CheckBox3", 8, 504, 113, 17);
  Memo1 = place(new QPlainTextEdit, this, "Memo1", 8, 520, 489, 89);

  // Two separate choices: the source tool, and where the segment texts go.
  auto* source_group = new QButtonGroup(this);
  source_group->addButton(RadioButton3);
  source_group->addButton(RadioButton4);
  auto* spans_group = new QButtonGroup(this);
  spans_group->addButton(RadioButton2);
  spans_group->addButton(RadioButton1);
  RadioButton2->setChecked(true);
  CheckBox2->setChecked(true);

  locations_ = list_locations();
  for (const location& place : locations_) DriveComboBox1->addItem(place.label, place.path);

  DirectoryListBox1->setHeaderHidden(true);
  DirectoryListBox1->setRootIsDecorated(false);
  DirectoryListBox1->setItemsExpandable(false);
  DirectoryListBox1->setIndentation(12);

  FileListBox1->setSelectionMode(QAbstractItemView::ExtendedSelection);

  for (const filter_entry& entry : filters) {
    FilterComboBox1->addItem(QString::fromLatin1(entry.label), QString::fromLatin1(entry.pattern));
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

  set_directory(QDir::currentPath());
}

void TMainForm::connect_rules() {
  connect(RadioButton3, &QRadioButton::toggled, this, [this](bool on) {
    if (on) RadioButton3Click();
  });
  connect(RadioButton4, &QRadioButton::toggled, this, [this](bool on) {
    if (on) RadioButton4Click();
  });
  connect(CheckBox1, &QCheckBox::toggled, this, &TMainForm::CheckBox1Click);
  connect(CheckBox2, &QCheckBox::toggled, this, &TMainForm::CheckBox2Click);
  connect(CheckBox4, &QCheckBox::toggled, this, &TMainForm::CheckBox4Click);
  connect(CheckBox5, &QCheckBox::toggled, this, &TMainForm::CheckBox5Click);
  // Signals come with RS3 files only and fill the relation records.
  connect(CheckBox2, &QCheckBox::toggled, this, &TMainForm::update_signal_box);
  connect(RadioButton4, &QRadioButton::toggled, this, &TMainForm::update_signal_box);
  connect(Button1, &QPushButton::clicked, this, &TMainForm::Button1Click);
  connect(Button2, &QPushButton::clicked, this, &TMainForm::Button2Click);

  connect(DriveComboBox1, &QComboBox::currentIndexChanged, this, &TMainForm::location_chosen);
  connect(DirectoryListBox1, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* item) {
    const QString path = item->data(0, path_role).toString();
    if (!set_directory(path)) host_.show_message(this, QStringLiteral("Cannot open %1").arg(path));
  });
  connect(FilterComboBox1, &QComboBox::currentIndexChanged, this, &TMainForm::fill_file_list);
}

void TMainForm::set_tab_order() {
  const QWidget* order[] = {
      Button2,   DriveComboBox1, DirectoryListBox1, FileListBox1, FilterComboBox1,
      CheckBox1, CheckBox2,      CheckBox7,         RadioButton1, RadioButton2,
      CheckBox4, CheckBox5,      CheckBox6,         CheckBox3,    Memo1,
      Edit1,     Button1,        RadioButton3,      RadioButton4};
  for (std::size_t i = 1; i < std::size(order); ++i) {
    setTabOrder(const_cast<QWidget*>(order[i - 1]), const_cast<QWidget*>(order[i]));
  }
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
  setFixedSize(scaled(form_width), scaled(form_height));
}

bool TMainForm::set_directory(const QString& path) {
  const QString target = QDir::cleanPath(QDir(path).absolutePath());
  if (!QDir(target).exists() || !QDir::setCurrent(target)) return false;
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
  const QString path = locations_[index].path;
  if (set_directory(path)) return;
  const QSignalBlocker quiet(DriveComboBox1);
  DriveComboBox1->setCurrentIndex(best_location(locations_, directory_));
  host_.show_message(this, QStringLiteral("Cannot open %1").arg(path));
}

void TMainForm::fill_directory_list() {
  DirectoryListBox1->clear();
  const QString base = locations_[DriveComboBox1->currentIndex()].path;
  const QIcon open_icon = style()->standardIcon(QStyle::SP_DirOpenIcon);
  const QIcon closed_icon = style()->standardIcon(QStyle::SP_DirIcon);
  QTreeWidgetItem* parent = nullptr;
  for (const QString& step : directory_chain(base, directory_)) {
    const QString name = parent == nullptr ? step : QDir(step).dirName();
    auto* item =
        parent == nullptr ? new QTreeWidgetItem(DirectoryListBox1) : new QTreeWidgetItem(parent);
    item->setText(0, name);
    item->setIcon(0, open_icon);
    item->setData(0, path_role, step);
    parent = item;
  }
  for (const QString& name : subdirectories(directory_)) {
    auto* item = new QTreeWidgetItem(parent);
    item->setText(0, name);
    item->setIcon(0, closed_icon);
    item->setData(0, path_role, QDir(directory_).filePath(name));
  }
  DirectoryListBox1->expandAll();
  DirectoryListBox1->setCurrentItem(parent);
  DirectoryListBox1->scrollToItem(parent);
}

void TMainForm::fill_file_list() {
  FileListBox1->clear();
  const QString pattern = FilterComboBox1->currentData().toString();
  if (pattern.isEmpty()) return;
  FileListBox1->addItems(matching_files(directory_, pattern));
}

void TMainForm::FormCreate() {
  RadioButton1->setEnabled(false);
  RadioButton2->setEnabled(false);
  RadioButton3->setChecked(true);
  update_signal_box();
  Edit1->setText(QDir::currentPath() + QLatin1Char('/') + QLatin1String(multinuc_list_name));
}

void TMainForm::RadioButton3Click() {
  Edit1->setEnabled(true);
  Button1->setEnabled(true);
}

void TMainForm::RadioButton4Click() {
  Edit1->setEnabled(false);
  Button1->setEnabled(false);
}

void TMainForm::CheckBox1Click() {
  const bool ticked = CheckBox1->isChecked();
  RadioButton1->setEnabled(ticked);
  RadioButton2->setEnabled(ticked);
  if (ticked) CheckBox4->setChecked(false);
}

void TMainForm::CheckBox2Click() {
  if (CheckBox2->isChecked()) CheckBox4->setChecked(false);
}

void TMainForm::CheckBox5Click() {
  if (CheckBox5->isChecked()) CheckBox4->setChecked(false);
}

void TMainForm::CheckBox4Click() {
  // Harvesting names needs no tree, and reads .dis files whatever the source tool.
  const bool ticked = CheckBox4->isChecked();
  if (ticked) {
    CheckBox1->setChecked(false);
    CheckBox2->setChecked(false);
    CheckBox5->setChecked(false);
  }
  RadioButton3->setEnabled(!ticked);
  RadioButton4->setEnabled(!ticked);
  Edit1->setEnabled(!ticked);
  Button1->setEnabled(!ticked);
  update_signal_box();
}

void TMainForm::update_signal_box() {
  CheckBox7->setEnabled(CheckBox2->isChecked() && RadioButton4->isChecked() &&
                        RadioButton4->isEnabled());
}

void TMainForm::Button1Click() {
  if (const std::optional<QString> path = host_.choose_file(this)) Edit1->setText(*path);
}

conversion_options TMainForm::options() const {
  conversion_options result;
  for (int i = 0; i < FileListBox1->count(); ++i) {
    const QListWidgetItem* entry = FileListBox1->item(i);
    if (entry->isSelected()) {
      result.files.push_back(to_path_bytes(directory_ + QLatin1Char('/') + entry->text()));
    }
  }
  result.source = RadioButton3->isChecked() ? source_tool::annotation_tool : source_tool::rsttool;
  result.multinuc_list_path = to_path_bytes(Edit1->text());
  result.logical_structure = CheckBox1->isChecked();
  result.spans_in_structure = RadioButton1->isChecked();
  result.relation_records = CheckBox2->isChecked();
  result.dis_harvest = CheckBox4->isChecked();
  result.xml_tree = CheckBox5->isChecked();
  result.tree_statistics = CheckBox6->isChecked();
  result.warnings = CheckBox3->isChecked();
  if (CheckBox7->isEnabled() && CheckBox7->isChecked()) result.signal_types = {"dm"};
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
    host_.show_message(this, QString::fromUtf8(failure.what()));
  }
}

void TMainForm::show_idle() {
  set_busy(false);
  set_caption("Tessmark");
}

void TMainForm::show_message(const std::string& text) {
  host_.show_message(this, QString::fromUtf8(text));
}

void TMainForm::set_caption(const std::string& text) {
  setWindowTitle(QString::fromUtf8(text));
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

void TMainForm::log_added(const std::string& line) {
  Memo1->appendPlainText(QString::fromUtf8(line));
}

void TMainForm::closeEvent(QCloseEvent* event) {
  // Closing mid-run would leave the run writing for a window that is gone.
  if (busy_) {
    event->ignore();
    return;
  }
  event->accept();
}

}  // namespace tessmark
