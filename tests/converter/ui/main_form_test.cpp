// Tessmark's window: its start state, the rules between its controls, how it fills the run's
// options, and how it carries runs that finish, stop at their checks or fail.
#include "converter/ui/main_form.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "common/qt/folder_browser.h"
#include "common/qt/save_dialog.h"
#include "common/version.h"
#include "converter/ui/form_host.h"

// Readable failure messages.
void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace tessmark {
namespace {

// The idle window's title: the program's name and its version.
QString idle_title() {
  return QStringLiteral("Tessmark ") + QString::fromLatin1(common::program_version);
}

// Answers the window's boxes and dialogs at once and remembers what was asked.
struct scripted_host : form_host {
  QStringList messages;
  std::deque<std::optional<std::string>> file_answers;
  std::optional<int> ended_with;

  void show_message(QWidget*, const QString& text) override { messages << text; }
  std::optional<std::string> choose_file(QWidget*, const std::filesystem::path&) override {
    std::optional<std::string> answer = file_answers.front();
    file_answers.pop_front();
    return answer;
  }
  void end_program(int status) override { ended_with = status; }
};

QString fixture(const char* name) {
  return QStringLiteral(TEST_SOURCE_DIR "/fixtures/") + QString::fromLatin1(name);
}

std::string read_bytes(const QString& path) {
  std::ifstream in(QFile::encodeName(path).toStdString(), std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Saves a screenshot when TESSMARK_SCREENSHOTS names a folder, for a person to look at.
void screenshot(QWidget& window, const char* name) {
  const QString folder = qEnvironmentVariable("TESSMARK_SCREENSHOTS");
  if (!folder.isEmpty()) window.grab().save(folder + QLatin1Char('/') + QLatin1String(name));
}

// Each test works in its own directory, as the window makes the chosen directory current.
class MainFormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(work.isValid());
    saved_directory = QDir::currentPath();
    // The window shows the directory as the system resolves it.
    root = QDir(work.path()).canonicalPath();
    QDir::setCurrent(root);
  }
  void TearDown() override {
    QDir::setCurrent(saved_directory);
    // QTemporaryDir cannot remove a name that is not valid UTF-8.
    if (!latin1.empty()) std::filesystem::remove_all(latin1);
  }

  // A folder in the work directory whose name is ISO-8859-1 bytes ("Gr\xFCn").
  std::filesystem::path latin1_folder() {
    latin1 = std::filesystem::path(QFile::encodeName(root).toStdString()) / "Gr\xFCn";
    std::filesystem::create_directories(latin1);
    return latin1;
  }

  void copy_fixtures(std::initializer_list<const char*> names) {
    for (const char* name : names) {
      ASSERT_TRUE(QFile::copy(fixture(name), in_work(QString::fromLatin1(name))));
    }
  }
  void select_files(TMainForm& form, std::initializer_list<const char*> names) {
    for (const char* name : names) {
      const auto found = form.FileListBox1->findItems(QString::fromLatin1(name), Qt::MatchExactly);
      ASSERT_EQ(found.size(), 1) << name;
      found.front()->setSelected(true);
    }
  }

  QString in_work(const QString& name) const { return root + QLatin1Char('/') + name; }

  QTemporaryDir work;
  QString root;
  QString saved_directory;
  scripted_host host;
  std::filesystem::path latin1;
};

TEST_F(MainFormTest, StartsWithTheDefaultsAndEveryControlNamed) {
  TMainForm form(host);
  form.show();
  screenshot(form, "tessmark_start.png");

  EXPECT_EQ(form.objectName(), "MainForm");
  EXPECT_STREQ(form.metaObject()->className(), "tessmark::TMainForm");
  EXPECT_EQ(form.windowTitle(), idle_title());
  EXPECT_EQ(form.minimumSize(), form.maximumSize()) << "the window is not resizable";
  EXPECT_FALSE(form.windowFlags() & Qt::WindowMaximizeButtonHint);
  EXPECT_TRUE(form.windowFlags() & Qt::WindowMinimizeButtonHint);

  struct caption_case {
    const char* name;
    const char* caption;
  };
  const caption_case captions[] = {
      {"GroupBox1", " Select the files "},
      {"GroupBox4", " The selected files come from "},
      {"RadioButton3", "RST Annotation Tool (Halvek)"},
      {"RadioButton4", "RSTTool (Fenwar)"},
      {"RadioButton5", "RST Discourse Treebank (.dis)"},
      {"GroupBox3", " Multinuclear relations are listed in the file (one relation per line) "},
      {"Button1", "Open"},
      {"GroupBox2", " Actions to perform on the selected files "},
      {"CheckBox1", "Produce Vindel logical structure"},
      {"RadioButton2", "Store text spans in an independent file"},
      {"RadioButton1", "Include text spans in the structure"},
      {"CheckBox2", "Produce Velmora input data"},
      {"CheckBoxSignals", "Fill markers from signals (dm)"},
      {"CheckBox6", "Extract tree structure statistics"},
      {"CheckBox5", "Produce XML file (Tavrin format)"},
      {"CheckBox4", "Retrieve relations from DIS files"},
      {"Button2", "Go!"},
      {"CheckBox3", "Activate warnings"},
  };
  for (const caption_case& c : captions) {
    QWidget* control = form.findChild<QWidget*>(QString::fromLatin1(c.name));
    ASSERT_NE(control, nullptr) << c.name;
    if (auto* box = qobject_cast<QGroupBox*>(control)) {
      EXPECT_EQ(box->title(), c.caption) << c.name;
      EXPECT_LT(box->fontMetrics().horizontalAdvance(box->title()), box->width()) << c.name;
    } else {
      auto* button = qobject_cast<QAbstractButton*>(control);
      ASSERT_NE(button, nullptr) << c.name;
      EXPECT_EQ(button->text(), c.caption) << c.name;
      // No caption is clipped in the font in use.
      EXPECT_LE(button->fontMetrics().horizontalAdvance(button->text()), button->width()) << c.name;
    }
  }
  for (const char* name : {"DriveComboBox1", "DirectoryListBox1", "FileListBox1", "FilterComboBox1",
                           "Edit1", "Memo1"}) {
    EXPECT_NE(form.findChild<QWidget*>(QString::fromLatin1(name)), nullptr) << name;
  }

  EXPECT_TRUE(form.CheckBox2->isChecked());
  for (QCheckBox* box :
       {form.CheckBox1, form.CheckBox3, form.CheckBox4, form.CheckBox5, form.CheckBox6}) {
    EXPECT_FALSE(box->isChecked()) << box->objectName().toStdString();
  }
  EXPECT_TRUE(form.RadioButton2->isChecked());
  EXPECT_FALSE(form.RadioButton2->isEnabled());
  EXPECT_FALSE(form.RadioButton1->isEnabled());
  EXPECT_TRUE(form.RadioButton3->isChecked());
  EXPECT_TRUE(form.Edit1->isEnabled());
  EXPECT_TRUE(form.Button1->isEnabled());
  EXPECT_EQ(form.Edit1->text(), QDir::currentPath() + "/multinuclear_relations_vindel.txt");
  EXPECT_EQ(form.directory(), QDir::currentPath());
  EXPECT_TRUE(form.Memo1->toPlainText().isEmpty());
  EXPECT_TRUE(form.FileListBox1->selectedItems().isEmpty());

  QStringList filters;
  for (int i = 0; i < form.FilterComboBox1->count(); ++i) {
    filters << form.FilterComboBox1->itemText(i) + " " +
                   form.FilterComboBox1->itemData(i).toString();
  }
  EXPECT_EQ(filters,
            QStringList({"All files *.*", "SGML name *.sgml.name", "SGML bravik *.sgml.bravik",
                         "SGML halvek *.sgml.halvek", "RS3 *.rs3 *.rs4", "DIS *.dis"}));
  EXPECT_EQ(form.FilterComboBox1->currentText(), "All files");

  // Tab order, from "Go!" on, among the controls that take focus.
  const QStringList expected_order = {
      "Button2",   "DriveComboBox1", "DirectoryListBox1", "FileListBox1", "FilterComboBox1",
      "CheckBox1", "CheckBox2",      "CheckBoxSignals",   "RadioButton1", "RadioButton2",
      "CheckBox4", "CheckBox5",      "CheckBox6",         "CheckBox3",    "Memo1",
      "Edit1",     "Button1",        "RadioButton3",      "RadioButton4", "RadioButton5"};
  QStringList order;
  QWidget* step = form.Button2;
  do {
    if (expected_order.contains(step->objectName())) order << step->objectName();
    step = step->nextInFocusChain();
  } while (step != form.Button2);
  EXPECT_EQ(order, expected_order);
}

// One user action after another, then the state of the controls that the rules touch.
struct rule_case {
  const char* title;
  std::vector<const char*> clicks;
  const char* ticked;    // ticked check boxes and chosen radio buttons, in a fixed order
  const char* disabled;  // disabled controls among those the rules touch
};

std::string ticked_of(TMainForm& form) {
  std::string result;
  for (QAbstractButton* b : std::initializer_list<QAbstractButton*>{
           form.CheckBox1, form.CheckBox2, form.CheckBox4, form.CheckBox5, form.CheckBox6,
           form.RadioButton1, form.RadioButton2, form.RadioButton3, form.RadioButton4,
           form.RadioButton5}) {
    if (b->isChecked()) result += (result.empty() ? "" : " ") + b->objectName().toStdString();
  }
  return result;
}

std::string disabled_of(TMainForm& form) {
  std::string result;
  for (QWidget* w : std::initializer_list<QWidget*>{form.RadioButton1, form.RadioButton2,
                                                    form.RadioButton3, form.RadioButton4,
                                                    form.RadioButton5, form.Edit1, form.Button1}) {
    if (!w->isEnabled()) result += (result.empty() ? "" : " ") + w->objectName().toStdString();
  }
  return result;
}

TEST_F(MainFormTest, RulesBetweenControls) {
  const rule_case cases[] = {
      {"start", {}, "CheckBox2 RadioButton2 RadioButton3", "RadioButton1 RadioButton2"},
      {"RSTTool disables the list file",
       {"RadioButton4"},
       "CheckBox2 RadioButton2 RadioButton4",
       "RadioButton1 RadioButton2 Edit1 Button1"},
      {"the annotation tool enables it again",
       {"RadioButton4", "RadioButton3"},
       "CheckBox2 RadioButton2 RadioButton3",
       "RadioButton1 RadioButton2"},
      {"the logical structure enables the span choice, keeping it",
       {"CheckBox1"},
       "CheckBox1 CheckBox2 RadioButton2 RadioButton3",
       ""},
      {"unticking the logical structure disables the span choice again",
       {"CheckBox1", "RadioButton1", "CheckBox1"},
       "CheckBox2 RadioButton1 RadioButton3",
       "RadioButton1 RadioButton2"},
      {"DIS harvest unticks the tree outputs but not statistics",
       {"CheckBox5", "CheckBox6", "CheckBox4"},
       "CheckBox4 CheckBox6 RadioButton2 RadioButton3",
       "RadioButton1 RadioButton2 RadioButton3 RadioButton4 RadioButton5 Edit1 Button1"},
      {"DIS harvest with the logical structure ticked disables the span choice",
       {"CheckBox1", "CheckBox4"},
       "CheckBox4 RadioButton2 RadioButton3",
       "RadioButton1 RadioButton2 RadioButton3 RadioButton4 RadioButton5 Edit1 Button1"},
      {"unticking DIS harvest enables the sources and the list file",
       {"CheckBox4", "CheckBox4"},
       "RadioButton2 RadioButton3",
       "RadioButton1 RadioButton2"},
      {"Velmora data unticks DIS harvest",
       {"CheckBox4", "CheckBox2"},
       "CheckBox2 RadioButton2 RadioButton3",
       "RadioButton1 RadioButton2"},
      {"XML unticks DIS harvest",
       {"CheckBox4", "CheckBox5"},
       "CheckBox5 RadioButton2 RadioButton3",
       "RadioButton1 RadioButton2"},
      {".dis trees disable the list file, as RSTTool does",
       {"RadioButton5"},
       "CheckBox2 RadioButton2 RadioButton5",
       "RadioButton1 RadioButton2 Edit1 Button1"},
      {"the annotation tool after .dis trees enables it again",
       {"RadioButton5", "RadioButton3"},
       "CheckBox2 RadioButton2 RadioButton3",
       "RadioButton1 RadioButton2"},
      {"the logical structure after DIS harvest enables the list file whatever the tool",
       {"RadioButton4", "CheckBox4", "CheckBox1"},
       "CheckBox1 RadioButton2 RadioButton4",
       ""},
  };
  for (const rule_case& c : cases) {
    TMainForm form(host);
    for (const char* name : c.clicks) {
      auto* control = form.findChild<QAbstractButton*>(QString::fromLatin1(name));
      ASSERT_NE(control, nullptr) << name;
      // Rules run on every change, so a change made by code counts like a click.
      if (qobject_cast<QRadioButton*>(control)) {
        control->setChecked(true);
      } else {
        control->setChecked(!control->isChecked());
      }
    }
    EXPECT_EQ(ticked_of(form), c.ticked) << c.title;
    EXPECT_EQ(disabled_of(form), c.disabled) << c.title;
  }
}

// The signal box counts only where its markers can land: relation records of RS3 files.
TEST_F(MainFormTest, SignalBoxNeedsVelmoraDataFromRs3Files) {
  struct signal_case {
    const char* title;
    std::vector<const char*> clicks;
    bool enabled;
  };
  const signal_case cases[] = {
      {"at start the annotation tool is chosen", {}, false},
      {"RSTTool with Velmora data", {"RadioButton4"}, true},
      {"RSTTool without Velmora data", {"RadioButton4", "CheckBox2"}, false},
      {"back to the annotation tool", {"RadioButton4", "RadioButton3"}, false},
      {"DIS harvest unticks Velmora data", {"RadioButton4", "CheckBox4"}, false},
      {"Velmora data ticked again", {"RadioButton4", "CheckBox4", "CheckBox2"}, true},
  };
  for (const signal_case& c : cases) {
    TMainForm form(host);
    form.CheckBoxSignals->setChecked(true);
    for (const char* name : c.clicks) {
      auto* control = form.findChild<QAbstractButton*>(QString::fromLatin1(name));
      ASSERT_NE(control, nullptr) << name;
      control->setChecked(qobject_cast<QRadioButton*>(control) ? true : !control->isChecked());
    }
    EXPECT_EQ(form.CheckBoxSignals->isEnabled(), c.enabled) << c.title;
    // A ticked box that does not count asks for no signals.
    EXPECT_EQ(form.options().signal_types,
              c.enabled ? std::vector<std::string>{"dm"} : std::vector<std::string>{})
        << c.title;
  }
}

// Every sub-option of the outputs table has its control, drawn from its row: a check box, or
// two radio buttons for a choice between two ways; it counts with its output ticked and its
// source allowed, and fills the options as the command line's option would.
TEST_F(MainFormTest, SubOptionControlsComeFromTheirRows) {
  TMainForm form(host);
  std::size_t rows = 0;
  for (std::size_t i = 0; i < outputs().size(); ++i) {
    const output_format& output = outputs()[i];
    // An output for the command line only has neither a box nor controls in the window.
    EXPECT_EQ(form.output_boxes()[i]->isVisibleTo(&form), output.in_window) << output.option;
    if (output.in_window) rows += output.sub_options.size();
  }
  ASSERT_EQ(form.sub_option_controls().size(), rows);
  for (const TMainForm::sub_option_control& control : form.sub_option_controls()) {
    const sub_option& sub = *control.sub;
    SCOPED_TRACE(sub.option);
    const std::vector<sub_option>& of_output = outputs()[control.output].sub_options;
    EXPECT_TRUE(std::any_of(of_output.begin(), of_output.end(),
                            [&sub](const sub_option& row) { return &row == &sub; }));
    EXPECT_EQ(control.on->text().toStdString(), sub.caption);
    EXPECT_EQ(control.off != nullptr, !sub.off_caption.empty());
    if (control.off != nullptr) {
      EXPECT_EQ(control.off->text().toStdString(), sub.off_caption);
    }
    QCheckBox* box = form.output_boxes()[control.output];
    for (std::size_t s = 0; s < sources().size(); ++s) {
      form.source_buttons()[s]->setChecked(true);
      for (bool ticked : {false, true}) {
        box->setChecked(ticked);
        const bool counts = ticked && sub.allows(sources()[s].name);
        EXPECT_EQ(control.on->isEnabled(), counts) << sources()[s].name << ticked;
        control.on->setChecked(true);
        // A choice is read as it stands; a check box only while it counts.
        EXPECT_EQ(sub.given(form.options()), counts || control.off != nullptr)
            << sources()[s].name << ticked;
        if (control.off != nullptr) {
          control.off->setChecked(true);
        } else {
          control.on->setChecked(false);
        }
        EXPECT_FALSE(sub.given(form.options()));
      }
    }
  }
}

TEST_F(MainFormTest, SignalBoxFillsTheMarkersOfTheRecords) {
  ASSERT_TRUE(QFile::copy(QStringLiteral(TEST_SOURCE_DIR "/../../golden/rs4_signals/positions.rs4"),
                          in_work("positions.rs4")));
  TMainForm form(host);
  form.show();
  form.RadioButton4->setChecked(true);
  form.CheckBoxSignals->setChecked(true);
  form.FileListBox1->findItems("positions.rs4", Qt::MatchExactly).front()->setSelected(true);
  screenshot(form, "tessmark_signals.png");
  form.Button2->click();
  EXPECT_EQ(host.messages, QStringList({"Done!"}));
  const std::string records = read_bytes(in_work("positions.rs4.lorvan"));
  EXPECT_NE(records.find("#If#Beginning####\r\n"), std::string::npos) << records;
  EXPECT_NE(records.find("###then#End##\r\n"), std::string::npos) << records;
}

TEST_F(MainFormTest, OpenSetsTheListPathUnlessCancelled) {
  TMainForm form(host);
  const QString before = form.Edit1->text();
  host.file_answers = {std::nullopt, "/data/lists/multinuc.txt"};
  form.Button1->click();
  EXPECT_EQ(form.Edit1->text(), before);
  form.Button1->click();
  EXPECT_EQ(form.Edit1->text(), "/data/lists/multinuc.txt");
}

TEST_F(MainFormTest, FileListFollowsDirectoryAndFilter) {
  copy_fixtures({"t01.rs3", "t02.rs3"});
  for (const char* name : {"b.dis", "a.sgml.halvek", "README", "Z.RS3"}) {
    QFile file(in_work(QString::fromLatin1(name)));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }
  QDir(root).mkdir(QStringLiteral("sub"));
  TMainForm form(host);
  form.show();

  auto listed = [&form] {
    QStringList names;
    for (int i = 0; i < form.FileListBox1->count(); ++i)
      names << form.FileListBox1->item(i)->text();
    return names;
  };
  // "All files" lists names without a dot too; the list is sorted by name.
  EXPECT_EQ(listed(),
            QStringList({"a.sgml.halvek", "b.dis", "README", "t01.rs3", "t02.rs3", "Z.RS3"}));
  form.FilterComboBox1->setCurrentIndex(form.FilterComboBox1->findText("RS3"));
  EXPECT_EQ(listed(), QStringList({"t01.rs3", "t02.rs3", "Z.RS3"}));
  form.FilterComboBox1->setCurrentIndex(form.FilterComboBox1->findText("SGML halvek"));
  EXPECT_EQ(listed(), QStringList({"a.sgml.halvek"}));
  // Choosing .dis trees shows the .dis files; the older sources leave the filter alone.
  form.RadioButton5->setChecked(true);
  EXPECT_EQ(form.FilterComboBox1->currentText(), "DIS");
  EXPECT_EQ(listed(), QStringList({"b.dis"}));
  EXPECT_FALSE(form.Edit1->isEnabled());
  screenshot(form, "tessmark_dis_source.png");
  // Back to RSTTool, the list follows: the .dis files are no longer listed nor selected.
  select_files(form, {"b.dis"});
  form.RadioButton4->setChecked(true);
  EXPECT_EQ(form.FilterComboBox1->currentText(), "RS3");
  EXPECT_EQ(listed(), QStringList({"t01.rs3", "t02.rs3", "Z.RS3"}));
  EXPECT_TRUE(form.options().files.empty());
  // "All files" stays as chosen when the source changes.
  form.FilterComboBox1->setCurrentIndex(0);
  form.RadioButton3->setChecked(true);
  EXPECT_EQ(form.FilterComboBox1->currentText(), "All files");

  // The directory list ends in the current directory, its subdirectories below it.
  QTreeWidgetItem* current = form.DirectoryListBox1->currentItem();
  ASSERT_NE(current, nullptr);
  ASSERT_EQ(current->childCount(), 1);
  EXPECT_EQ(current->child(0)->text(0), "sub");
  EXPECT_FALSE(form.DirectoryListBox1->visualItemRect(current->child(0)).isEmpty())
      << "every level of the chain is shown open";

  // Opening a subdirectory shows it and empties the file list; the process's current directory
  // stays where it was.
  const QString started_in = QDir::currentPath();
  emit form.DirectoryListBox1->itemActivated(current->child(0), 0);
  EXPECT_EQ(QDir::currentPath(), started_in);
  EXPECT_EQ(form.directory(), in_work("sub"));
  EXPECT_TRUE(listed().isEmpty());
  // And its parent, shown above it, goes back.
  emit form.DirectoryListBox1->itemActivated(form.DirectoryListBox1->currentItem()->parent(), 0);
  EXPECT_EQ(form.directory(), root);
}

// A folder whose name is ISO-8859-1 bytes ("Gr\xFCn") is listed as Lorvan's import dialog
// lists it, opens, and its files convert into records that name it by its bytes.
TEST_F(MainFormTest, FolderNamedInLatin1IsListedOpenedAndConverted) {
  const std::filesystem::path folder = latin1_folder();
  std::filesystem::copy_file(QFile::encodeName(fixture("t01.rs3")).toStdString(),
                             folder / "t01.rs3");
  TMainForm form(host);
  form.show();
  QTreeWidgetItem* current = form.DirectoryListBox1->currentItem();
  ASSERT_NE(current, nullptr);
  ASSERT_EQ(current->childCount(), 1);
  const QString shown_name = QString::fromUtf8("Gr\xC3\xBCn");
  EXPECT_EQ(current->child(0)->text(0), shown_name);
  emit form.DirectoryListBox1->itemActivated(current->child(0), 0);
  EXPECT_EQ(form.directory_path(), folder);
  EXPECT_EQ(form.directory(), root + QLatin1Char('/') + shown_name);
  EXPECT_EQ(form.DirectoryListBox1->currentItem()->text(0), shown_name);

  form.RadioButton4->setChecked(true);
  select_files(form, {"t01.rs3"});
  screenshot(form, "tessmark_latin1_folder.png");
  form.Button2->click();
  EXPECT_EQ(host.messages, QStringList({"Done!"}));
  std::ifstream in(folder / "t01.rs3.lorvan", std::ios::binary);
  const std::string written(std::istreambuf_iterator<char>(in), {});
  EXPECT_NE(written.find("#" + (folder / "t01.rs3.lorvan").string() + "#"), std::string::npos)
      << written;
  EXPECT_EQ(form.Memo1->toPlainText(), "[" + form.directory() + "/t01.rs3]");
}

// The RS3 type lists the RS4 files of the current GUM release too; files that are another
// file's name plus an output's suffix are that file's outputs and are not listed, so they are
// not converted again.
TEST_F(MainFormTest, FileListShowsRs4AndLeavesOutOutputs) {
  for (const char* name : {"a.rs3", "a.rs3.lorvan", "a.rs3.xml", "a.rs3.dis", "a.rs3.binary.dis",
                           "a.rs3.svg", "g.rs4", "g.rs4.rsd", "lone.dis", "lone.xml"}) {
    QFile file(in_work(QString::fromLatin1(name)));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }
  TMainForm form(host);
  auto listed = [&form] {
    QStringList names;
    for (int i = 0; i < form.FileListBox1->count(); ++i)
      names << form.FileListBox1->item(i)->text();
    return names;
  };
  EXPECT_EQ(listed(), QStringList({"a.rs3", "g.rs4", "lone.dis", "lone.xml"}));
  form.RadioButton4->setChecked(true);
  form.FilterComboBox1->setCurrentIndex(form.FilterComboBox1->findText("RS3"));
  EXPECT_EQ(listed(), QStringList({"a.rs3", "g.rs4"}));
  form.RadioButton5->setChecked(true);
  EXPECT_EQ(listed(), QStringList({"lone.dis"}));
}

// Started inside a folder whose name is ISO-8859-1 bytes, the window shows that folder and its
// files, and the default multinuclear list and one chosen with "Open" keep their bytes, so an
// SGML file there converts.
TEST_F(MainFormTest, StartedInLatin1FolderKeepsItsBytes) {
  const std::filesystem::path folder = latin1_folder();
  const std::filesystem::path base = folder.parent_path();
  const std::filesystem::path golden(TEST_SOURCE_DIR "/../../golden/sgml_all");
  std::filesystem::copy_file(golden / "s01.sgml", folder / "s01.sgml");
  std::filesystem::copy_file(golden / "multinuclear_relations_vindel.txt",
                             folder / "multinuclear_relations_vindel.txt");
  std::filesystem::current_path(folder);
  TMainForm form(host);
  form.show();
  const QString shown_name = QString::fromUtf8("Gr\xC3\xBCn");
  ASSERT_NE(form.DirectoryListBox1->currentItem(), nullptr);
  EXPECT_EQ(form.DirectoryListBox1->currentItem()->text(0), shown_name);
  EXPECT_EQ(form.directory_path(), folder);
  EXPECT_NE(form.FileListBox1->findItems("s01.sgml", Qt::MatchExactly).size(), 0);
  EXPECT_EQ(form.Edit1->text(), root + "/" + shown_name + "/multinuclear_relations_vindel.txt");
  EXPECT_EQ(form.options().multinuc_list_path,
            (folder / "multinuclear_relations_vindel.txt").native());
  screenshot(form, "tessmark_started_in_latin1_folder.png");

  select_files(form, {"s01.sgml"});
  form.CheckBox2->setChecked(true);
  form.Button2->click();
  EXPECT_EQ(host.messages, QStringList({"Done!"}));
  EXPECT_TRUE(std::filesystem::exists(folder / "s01.sgml.lorvan"));

  // The real "Open" dialog lists the folder among its parent's folders, opens it, and gives
  // the chosen list back as its bytes.
  qt_form_host real;
  QTimer::singleShot(0, [&] {
    auto* dialog = dynamic_cast<qt_common::TSaveDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    QTreeWidgetItem* at = dialog->browser().folders()->currentItem();
    QTreeWidgetItem* child = nullptr;
    for (int i = 0; i < at->childCount(); ++i) {
      if (at->child(i)->text(0) == shown_name) child = at->child(i);
    }
    if (child == nullptr) {
      ADD_FAILURE() << "the folder is not listed";
      dialog->reject();
      return;
    }
    emit dialog->browser().folders()->itemActivated(child, 0);
    QTimer::singleShot(0, [dialog] {
      const auto found = dialog->browser().files()->findItems("multinuclear_relations_vindel.txt",
                                                              Qt::MatchExactly);
      if (found.size() != 1) {
        ADD_FAILURE() << "the list is not listed";
        dialog->reject();
        return;
      }
      dialog->browser().files()->setCurrentItem(found.front());
      screenshot(*dialog, "tessmark_open_dialog_latin1_folder.png");
      dialog->accept();
    });
  });
  EXPECT_EQ(real.choose_file(&form, base), (folder / "multinuclear_relations_vindel.txt").native());

  // A list chosen with "Open" keeps its bytes too; a typed path is read as typed.
  host.file_answers = {(folder / "other.txt").native()};
  form.Button1->click();
  EXPECT_EQ(form.options().multinuc_list_path, (folder / "other.txt").native());
  form.Edit1->setText("/typed/list.txt");
  EXPECT_EQ(form.options().multinuc_list_path, "/typed/list.txt");
}

TEST_F(MainFormTest, GoFillsTheOptionsFromTheControls) {
  copy_fixtures({"t01.rs3", "t02.rs3"});
  TMainForm form(host);
  form.FilterComboBox1->setCurrentIndex(form.FilterComboBox1->findText("RS3"));
  select_files(form, {"t02.rs3", "t01.rs3"});
  form.RadioButton4->setChecked(true);
  form.CheckBox1->setChecked(true);
  form.RadioButton1->setChecked(true);
  form.CheckBox5->setChecked(true);
  form.CheckBox6->setChecked(true);
  form.CheckBox3->setChecked(true);
  form.Edit1->setText("/lists/multi.txt");

  const conversion_options o = form.options();
  const std::string dir = QFile::encodeName(root).toStdString();
  EXPECT_EQ(o.files, (std::vector<std::string>{dir + "/t01.rs3", dir + "/t02.rs3"}));
  EXPECT_EQ(o.source, "rs3");
  EXPECT_EQ(o.multinuc_list_path, "/lists/multi.txt");
  EXPECT_EQ(o.outputs, (std::set<std::string>{"logical-structure", "relation-records", "xml",
                                              "tree-statistics"}));
  EXPECT_TRUE(o.spans_in_structure && o.warnings);

  // Disabled controls are read as they stand.
  form.CheckBox4->setChecked(true);
  const conversion_options harvest = form.options();
  EXPECT_EQ(harvest.outputs, (std::set<std::string>{"dis-harvest", "tree-statistics"}));
  EXPECT_TRUE(harvest.spans_in_structure);
  EXPECT_EQ(harvest.source, "rs3");

  form.CheckBox4->setChecked(false);
  form.RadioButton5->setChecked(true);
  EXPECT_EQ(form.options().source, "dis");
}

// The tree picture is one more row of the outputs table: its box follows the same rules.
TEST_F(MainFormTest, TreePictureBoxChoosesTheSvgOutput) {
  TMainForm form(host);
  auto* svg = form.findChild<QCheckBox*>(QStringLiteral("CheckBox7"));
  ASSERT_NE(svg, nullptr);
  EXPECT_EQ(svg->text(), "Draw the tree (SVG)");
  EXPECT_EQ(svg->parentWidget(), form.GroupBox2);
  EXPECT_TRUE(form.GroupBox2->rect().contains(svg->geometry()));
  EXPECT_FALSE(svg->isChecked());
  svg->setChecked(true);
  EXPECT_EQ(form.options().outputs, (std::set<std::string>{"relation-records", "svg"}));
  form.CheckBox4->setChecked(true);  // harvesting names draws no tree
  EXPECT_FALSE(svg->isChecked());
  svg->setChecked(true);
  EXPECT_FALSE(form.CheckBox4->isChecked());
}

// The exchange formats stand together under the other outputs, one box per row of the
// outputs table; they convert the files, so they and the harvest untick each other.
TEST_F(MainFormTest, ExchangeBoxesStandUnderTheOtherOutputs) {
  copy_fixtures({"t01.rs3"});
  TMainForm form(host);
  form.show();
  const char* const names[] = {"CheckBox8", "CheckBox9", "CheckBox10", "CheckBox11"};
  const char* const captions[] = {
      "Write the tree as .dis (n-ary)", "Write the tree as .dis (binary)",
      "Write RST dependencies (.rsd)", "Write the annotation as RS3 (.rs3)"};
  std::vector<QCheckBox*> boxes;
  for (std::size_t i = 0; i < 4; ++i) {
    auto* box = form.findChild<QCheckBox*>(QString::fromLatin1(names[i]));
    ASSERT_NE(box, nullptr) << names[i];
    EXPECT_EQ(box->text(), captions[i]);
    EXPECT_EQ(box->parentWidget(), form.GroupBox2);
    EXPECT_TRUE(form.GroupBox2->rect().contains(box->geometry())) << names[i];
    for (QCheckBox* older : form.GroupBox2->findChildren<QCheckBox*>()) {
      const std::string older_name = older->objectName().toStdString();
      if (std::find(std::begin(names), std::end(names), older_name) != std::end(names)) continue;
      EXPECT_GE(box->y(), older->geometry().bottom()) << names[i] << " under " << older_name;
    }
    boxes.push_back(box);
  }
  for (QCheckBox* box : boxes) box->setChecked(true);
  EXPECT_EQ(form.options().outputs,
            (std::set<std::string>{"relation-records", "dis", "dis-binary", "rsd", "rs3"}));
  form.CheckBox4->setChecked(true);  // harvesting names converts nothing
  for (QCheckBox* box : boxes) EXPECT_FALSE(box->isChecked());
  boxes[2]->setChecked(true);
  EXPECT_FALSE(form.CheckBox4->isChecked());

  for (QCheckBox* box : boxes) box->setChecked(true);
  form.CheckBox2->setChecked(false);
  form.RadioButton4->setChecked(true);
  select_files(form, {"t01.rs3"});
  form.Button2->click();
  EXPECT_EQ(host.messages, QStringList({"Done!"}));
  for (const char* name : {"t01.rs3.dis", "t01.rs3.binary.dis", "t01.rs3.rsd", "t01.rs3.rs3"}) {
    EXPECT_FALSE(read_bytes(in_work(QString::fromLatin1(name))).empty()) << name;
  }
  screenshot(form, "tessmark_exchange.png");
}

TEST_F(MainFormTest, GoStopsAtItsChecks) {
  copy_fixtures({"t01.rs3"});
  TMainForm form(host);
  form.Memo1->setPlainText("log of an earlier run");
  form.CheckBox2->setChecked(false);
  form.Button2->click();  // no action and no file: only the action is asked for
  form.CheckBox6->setChecked(true);
  form.Button2->click();
  EXPECT_EQ(host.messages, QStringList({"You must select at least one action to perform!",
                                        "You must select at least one SGML file!"}));
  EXPECT_TRUE(form.Memo1->toPlainText().isEmpty());
  EXPECT_TRUE(form.isEnabled());
  EXPECT_FALSE(QFile::exists(in_work("RST_log.txt")));
}

TEST_F(MainFormTest, RunShowsProgressLogAndWritesOutputs) {
  copy_fixtures({"t01.rs3", "t02.rs3"});
  TMainForm form(host);
  form.show();
  QStringList progress;  // the busy state as each file's caption shows
  // The files are converted on several threads, but the window is told only on its own.
  int elsewhere = 0;
  QObject::connect(&form, &QWidget::windowTitleChanged, [&](const QString& title) {
    if (QThread::currentThread() != form.thread()) ++elsewhere;
    if (title != idle_title()) {
      progress << title + " | " + form.Button2->text() + (form.isEnabled() ? " enabled" : "");
    }
  });
  QObject::connect(form.Memo1, &QPlainTextEdit::textChanged, [&] {
    if (QThread::currentThread() != form.thread()) ++elsewhere;
  });
  form.RadioButton4->setChecked(true);
  select_files(form, {"t01.rs3", "t02.rs3"});
  form.Button2->click();

  EXPECT_EQ(host.messages, QStringList({"Done!"}));
  EXPECT_EQ(progress, QStringList({"Processing file t01.rs3 | Wait...",
                                   "Processing file t02.rs3 | Wait..."}));
  EXPECT_EQ(form.windowTitle(), idle_title());
  EXPECT_TRUE(form.isEnabled());
  EXPECT_EQ(form.Button2->text(), "Go!");
  EXPECT_EQ(elsewhere, 0);
  EXPECT_EQ(form.options().jobs, 0u) << "the window converts on every core";

  const QString dir = root;
  const QString log_text = "[" + dir + "/t01.rs3]\n[" + dir + "/t02.rs3]";
  EXPECT_EQ(form.Memo1->toPlainText(), log_text);
  EXPECT_EQ(read_bytes(in_work("RST_log.txt")),
            QString(log_text).replace("\n", "\r\n").toStdString() + "\r\n");
  for (const char* name : {"t01.rs3.lorvan", "t02.rs3.lorvan"}) {
    EXPECT_FALSE(read_bytes(in_work(QString::fromLatin1(name))).empty()) << name;
  }
  screenshot(form, "tessmark_after_run.png");
}

TEST_F(MainFormTest, FailedRunLeavesTheWindowUsable) {
  copy_fixtures({"t01.rs3"});
  TMainForm form(host);
  form.Edit1->setText(in_work("no_such_list.txt"));
  select_files(form, {"t01.rs3"});
  form.Button2->click();  // the annotation tool needs the missing list file

  ASSERT_EQ(host.messages.size(), 1);
  EXPECT_TRUE(host.messages[0].contains("no_such_list.txt")) << host.messages[0].toStdString();
  EXPECT_FALSE(host.ended_with.has_value());
  EXPECT_TRUE(form.isEnabled());
  EXPECT_EQ(form.windowTitle(), idle_title());
  EXPECT_EQ(form.Button2->text(), "Go!");
  EXPECT_FALSE(QFile::exists(in_work("RST_log.txt")));

  // The next run goes through.
  form.RadioButton4->setChecked(true);
  form.Button2->click();
  EXPECT_EQ(host.messages.last(), "Done!");
  EXPECT_TRUE(QFile::exists(in_work("RST_log.txt")));
}

TEST_F(MainFormTest, FatalErrorEndsTheProgramAfterItsBox) {
  copy_fixtures({"t01.rs3", "redeclared.rs3"});
  TMainForm form(host);
  form.RadioButton4->setChecked(true);
  select_files(form, {"redeclared.rs3", "t01.rs3"});
  form.Button2->click();

  EXPECT_EQ(host.messages, QStringList({"Error: node redeclared in RST tree!"}));
  EXPECT_EQ(host.ended_with, 3);
  EXPECT_EQ(form.Memo1->toPlainText(),
            "[" + in_work("redeclared.rs3") + "]\n\tError: node redeclared in RST tree!");
  EXPECT_FALSE(QFile::exists(in_work("RST_log.txt")));
  EXPECT_FALSE(QFile::exists(in_work("t01.rs3.lorvan")));
}

}  // namespace
}  // namespace tessmark

int main(int argc, char** argv) {
  // Test discovery runs the program without the tests' environment.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
