// The three windows over a real database file: start, layout contract, navigation, edits
// that reach the table and the record files, searches, import, closing and the reports.
#include <signal.h>
#include <sys/resource.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

#include "common/version.h"
#include "database/ui/about_form.h"
#include "database/ui/import_form.h"
#include "windows_fixture.h"

namespace lorvan::ui::testing {
namespace {

// A copy of the current record with the next Id and another From.
record_values to_record_with_from(relation_table& table, const std::string& from) {
  record_values r;
  r[0] = static_cast<std::int32_t>(table.last_id() + 1);
  for (std::size_t i = 1; i < table_field_count; ++i) r[i] = table.value(table_fields[i]);
  r[12] = from;
  return r;
}

std::vector<record_line> three_relations() {
  record_line a, b, c;
  a.relation = "Contrast";
  b.relation = "Cause";
  b.marker2 = "because";
  c.relation = "contrast";
  c.marker1 = "but then";
  return {a, b, c};
}

// Which navigator buttons are enabled, in the order first, prior, next, last.
std::string navigator_state(TMainForm& form) {
  std::string s;
  for (const char* name : {"First", "Prior", "Next", "Last"}) {
    auto* b = form.findChild<QWidget*>(QStringLiteral("DBNavigator1"))
                  ->findChild<QToolButton*>(QString::fromLatin1(name));
    s += b && b->isEnabled() ? '1' : '0';
  }
  return s;
}

// Where Tab goes from a control: the next widget in the focus chain that takes Tab and is
// not a part of the control itself (a memo's viewport, a drop-down box's edit).
QWidget* next_tab_stop(QWidget* from) {
  for (QWidget* w = from->nextInFocusChain(); w != from; w = w->nextInFocusChain()) {
    if (from->isAncestorOf(w)) continue;
    if (w->focusPolicy() & Qt::TabFocus) return w;
  }
  return nullptr;
}

void click_navigator(TMainForm& form, const char* name) {
  auto* b = form.findChild<QWidget*>(QStringLiteral("DBNavigator1"))
                ->findChild<QToolButton*>(QString::fromLatin1(name));
  ASSERT_NE(b, nullptr);
  QTest::mouseClick(b, Qt::LeftButton);
}

TEST_F(windows_test, StartsOnEmptyTableWithBlankRecordAndNoMessage) {
  TMainForm& form = start();
  EXPECT_EQ(form.windowTitle(), "Velmora 2");
  EXPECT_TRUE(ui_.messages.empty());
  EXPECT_EQ(shown("DBEdit1"), "");
  EXPECT_EQ(shown("DBMemo1"), "");
  EXPECT_EQ(control<QComboBox>("ComboBox1")->count(), 0);
  EXPECT_EQ(control<QComboBox>("ComboBox4")->count(), 0);
  EXPECT_EQ(navigator_state(form), "0000");
  // Nowhere to put typing in an empty table.
  EXPECT_TRUE(control<QLineEdit>("DBEdit11")->isReadOnly());
}

TEST_F(windows_test, StartsOnFirstRecordWithListsInOrderOfFirstAppearance) {
  const fs::path one = write_records("one.rs3.lorvan", three_relations());
  const fs::path two = write_records("two.rs3.lorvan", {record_line{}});
  fill({one, two});
  TMainForm& form = start();
  EXPECT_EQ(shown("DBEdit1"), "1");
  EXPECT_EQ(shown("DBEdit2"), "Contrast");
  EXPECT_EQ(shown("DBMemo4"), QString::fromStdString(one.string()));
  EXPECT_EQ(shown("DBMemo1"), "first span");
  EXPECT_EQ(shown("DBEdit7"), "1");
  auto items = [](QComboBox* box) {
    QStringList list;
    for (int i = 0; i < box->count(); ++i) list << box->itemText(i);
    return list.join('|');
  };
  EXPECT_EQ(items(control<QComboBox>("ComboBox1")), "Contrast|Cause|contrast|Elaboration");
  EXPECT_EQ(items(control<QComboBox>("ComboBox4")),
            QString::fromStdString(one.string() + "|" + two.string()));
  EXPECT_EQ(navigator_state(form), "0011");
}

TEST_F(windows_test, ControlsCarryTheirNamesHintsReadOnlyStateAndTabOrder) {
  struct expected {
    const char* name;
    bool read_only;
    const char* hint;
  };
  // Record group and comments memo, in tab order.
  const expected record[] = {
      {"DBMemo4", true, ""},
      {"DBEdit1", true, "Unique number for the record"},
      {"DBEdit2", false, "Elaboration"},  // the full relation name, once there is one
      {"DBEdit3", false, "Whether the relation is volitional or not"},
      {"DBEdit4", false, "Order between spans in the text"},
      {"DBEdit5", false, "Wheter any of the propositions is formed by more than 1 segment"},
      {"DBEdit6", false, "Whether the relation is embedded"},
      {"DBEdit14", true, "Number of segments between Span1 and Span2"},
      {"DBEdit7", true, "Span1 inferior segment number"},
      {"DBEdit8", true, "Span1 superior segment number"},
      {"DBEdit9", true, "Span2 inferior segment number"},
      {"DBEdit10", true, "Span2 superior segment number"},
      {"DBMemo1", true, ""},
      {"DBMemo2", true, ""},
      {"DBEdit11", false, ""},
      {"DBComboBox1", false, "Position of marker in Span1"},
      {"DBEdit13", false, ""},
      {"DBComboBox2", false, "Position of marker in Span2"},
  };
  // Read-only state is checked on a filled table (an empty one locks every control).
  fill({write_records("a.lorvan", {record_line{}})});
  start();
  TMainForm& filled = *program_->main_form;
  QWidget* previous = nullptr;
  for (const expected& e : record) {
    QWidget* w = filled.findChild<QWidget*>(QString::fromLatin1(e.name));
    ASSERT_NE(w, nullptr) << e.name;
    EXPECT_EQ(w->parentWidget()->objectName(), "GroupBox3") << e.name;
    EXPECT_EQ(w->toolTip(), QString::fromLatin1(e.hint)) << e.name;
    bool read_only = false;
    if (auto* edit = qobject_cast<QLineEdit*>(w)) read_only = edit->isReadOnly();
    if (auto* memo = qobject_cast<QPlainTextEdit*>(w)) read_only = memo->isReadOnly();
    if (auto* box = qobject_cast<QComboBox*>(w)) read_only = box->lineEdit()->isReadOnly();
    EXPECT_EQ(read_only, e.read_only) << e.name;
    if (previous) {
      EXPECT_EQ(next_tab_stop(previous), w) << e.name;
    }
    previous = w;
  }
  // On along the buttons, to the comments memo and through the search group.
  for (const char* name :
       {"Button2", "First", "Prior", "Next", "Last", "Button5", "DBMemo3", "RadioButton1",
        "RadioButton2", "ComboBox1", "Button1", "ComboBox4", "Button4", "Edit3", "Button3"}) {
    QWidget* w = filled.findChild<QWidget*>(QString::fromLatin1(name));
    ASSERT_NE(w, nullptr) << name;
    EXPECT_EQ(next_tab_stop(previous), w) << name;
    previous = w;
  }
  EXPECT_EQ(control<QComboBox>("DBComboBox1")->itemText(3), "Multiple");
  EXPECT_EQ(control<QPushButton>("Button2")->text(), "Previous text");
  EXPECT_EQ(control<QPushButton>("Button5")->text(), "Next text");
  EXPECT_EQ(control<QPlainTextEdit>("DBMemo3")->toolTip(), "Add any comments for this record");
  EXPECT_EQ(control<QLabel>("Label22")->text(), "Comments for this record");
  EXPECT_TRUE(control<QRadioButton>("RadioButton1")->isChecked());
  EXPECT_EQ(control<QGroupBox>("GroupBox1")->title(), " Search database ");
  EXPECT_EQ(control<QLineEdit>("Edit3")->toolTip(), "Enter the marker you want to look for");
  // The navigator holds exactly the four moving buttons.
  EXPECT_EQ(control<QWidget>("DBNavigator1")->findChildren<QToolButton*>().size(), 4);

  // The menu and its items.
  const char* items[][2] = {
      {"Importnewdiscoursestructures1", "Import discourse(s) structure(s)"},
      {"Emptydatabase1", "Empty database"},
      {"Computestatisticsforthedatabase1", "Compute statistics for the database"},
      {"Savedatabasecontentas1", "Save data in a txt file"},
      {"Comparewithanothertable1", "Compare with another table..."},
      {"About1", "About"},
      {"Close2", "Close"}};
  EXPECT_NE(filled.findChild<QMenuBar*>(QStringLiteral("MainMenu1")), nullptr);
  EXPECT_EQ(filled.findChild<QMenu*>(QStringLiteral("Database1"))->title(), "Database");
  for (const auto& item : items) {
    auto* action = filled.findChild<QAction*>(QString::fromLatin1(item[0]));
    ASSERT_NE(action, nullptr) << item[0];
    EXPECT_EQ(action->text(), QString::fromLatin1(item[1]));
  }
  EXPECT_TRUE(filled.findChild<QAction*>(QStringLiteral("N1"))->isSeparator());
  // Fixed size.
  EXPECT_EQ(filled.minimumSize(), filled.maximumSize());
}

// Under whatever font the platform gives, every caption fits its control, no control
// sticks out of its window or group, and no two controls of one parent overlap.
TEST_F(windows_test, NothingIsClippedOrOverlapping) {
  TMainForm& form = start();
  form.import_form().show();
  form.about_form().show();
  for (QWidget* window : {static_cast<QWidget*>(&form), static_cast<QWidget*>(&form.import_form()),
                          static_cast<QWidget*>(&form.about_form())}) {
    for (QWidget* w : window->findChildren<QWidget*>()) {
      const QString name =
          w->objectName().isEmpty() ? w->metaObject()->className() : w->objectName();
      if (qobject_cast<QLabel*>(w)) {
        EXPECT_GE(w->width(), w->minimumSizeHint().width()) << name.toStdString();
        EXPECT_GE(w->height(), w->minimumSizeHint().height()) << name.toStdString();
      }
      // A button's caption with room for its frame (the style's minimum width for push
      // buttons is a preference, not a clip).
      if (auto* button = qobject_cast<QAbstractButton*>(w); button && !button->text().isEmpty()) {
        const int indicator = qobject_cast<QRadioButton*>(w) ? w->height() : 0;
        EXPECT_GE(w->width(), w->fontMetrics().horizontalAdvance(button->text()) + 8 + indicator)
            << name.toStdString();
        EXPECT_GE(w->height(), w->fontMetrics().height()) << name.toStdString();
      }
      if (qobject_cast<QLineEdit*>(w) && !qobject_cast<QComboBox*>(w->parentWidget())) {
        EXPECT_GE(w->height(), w->minimumSizeHint().height()) << name.toStdString();
      }
      // Controls that the forms place themselves, in their own windows and groups.
      QWidget* parent = w->parentWidget();
      const bool placed = parent == form.centralWidget() || qobject_cast<QGroupBox*>(parent) ||
                          parent == &form.import_form() || parent == &form.about_form() ||
                          parent->objectName() == "Panel1";
      if (!placed) continue;
      EXPECT_TRUE(parent->rect().contains(w->geometry())) << name.toStdString();
      for (QWidget* other : parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (other != w && other->isVisibleTo(parent) && w->isVisibleTo(parent)) {
          // The arrangement lets neighbours share one pixel (the radio buttons, the search
          // buttons); more than that hides part of a control.
          const QRect shared = w->geometry().intersected(other->geometry());
          EXPECT_TRUE(shared.isEmpty() || std::min(shared.width(), shared.height()) <= 2)
              << name.toStdString() << " overlaps " << other->objectName().toStdString();
        }
      }
    }
  }
  form.import_form().hide();
  form.about_form().hide();
}

TEST_F(windows_test, NavigatorFollowsBeginningAndEndFlags) {
  fill({write_records("a.lorvan", three_relations())});
  TMainForm& form = start();
  EXPECT_EQ(navigator_state(form), "0011");  // first: BOF
  click_navigator(form, "Next");
  EXPECT_EQ(shown("DBEdit1"), "2");
  EXPECT_EQ(navigator_state(form), "1111");
  click_navigator(form, "Last");
  EXPECT_EQ(shown("DBEdit1"), "3");
  EXPECT_EQ(navigator_state(form), "1100");  // last: EOF
  click_navigator(form, "Prior");
  EXPECT_EQ(shown("DBEdit1"), "2");
  click_navigator(form, "First");
  EXPECT_EQ(shown("DBEdit1"), "1");
  EXPECT_EQ(navigator_state(form), "0011");
}

TEST_F(windows_test, TypedMarkerIsStoredWhenTheCursorMoves) {
  fill({write_records("a.lorvan", three_relations())});
  TMainForm& form = start();
  QTest::keyClicks(control<QLineEdit>("DBEdit11"), "however");
  QComboBox* position = control<QComboBox>("DBComboBox1");
  QTest::keyClicks(position->lineEdit(), "Anywhere");  // a value typed by hand
  EXPECT_TRUE(table().editing());
  click_navigator(form, "Next");
  EXPECT_FALSE(table().editing());
  EXPECT_EQ(shown("DBEdit13"), "because");
  EXPECT_EQ(shown("DBEdit11"), "");
  click_navigator(form, "Prior");
  EXPECT_EQ(table().text("Marker1"), "however");
  EXPECT_EQ(table().text("Position1"), "Anywhere");
  EXPECT_EQ(shown("DBEdit11"), "however");
  // Picking a listed position is an edit too.
  position->activated(1);
  form.Button5Click();  // next text: a cursor movement
  form.binding().load();
  table().first();
  EXPECT_EQ(table().text("Position1"), "Middle");
}

TEST_F(windows_test, CommentTypedBeforeClosingWithYesReachesTheRecordFile) {
  const fs::path file = write_records("a.rs3.lorvan", three_relations());
  fill({file});
  TMainForm& form = start();
  click_navigator(form, "Next");
  QPlainTextEdit* comments = control<QPlainTextEdit>("DBMemo3");
  comments->setFocus();
  QTest::keyClicks(comments, "check # later");
  ui_.answers = {true};
  EXPECT_TRUE(form.close());
  ASSERT_EQ(ui_.questions.size(), 1u);
  EXPECT_EQ(ui_.questions[0],
            "Save modifications: Do you want to save the modifications in the database?");
  const std::string content = read_file(file);
  const std::vector<record_format::record_line> lines = record_format::record_lines(content);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(record_format::split_record(lines[1].text)[17], "check _ later");
  EXPECT_EQ(record_format::split_record(lines[0].text)[17], "");
}

TEST_F(windows_test, ClosingWithNoWritesNothingAndAFailingStoreKeepsTheWindowOpen) {
  const fs::path file = write_records("a.rs3.lorvan", three_relations());
  fill({file});
  const std::string before = read_file(file);
  {
    TMainForm& form = start();
    QTest::keyClicks(control<QLineEdit>("DBEdit13"), "so");
    ui_.answers = {false};
    EXPECT_TRUE(form.close());
    EXPECT_EQ(read_file(file), before);
    program_.reset();
  }
  // The table kept the edit; now its file cannot be written.
  TMainForm& form = start();
  EXPECT_EQ(shown("DBEdit13"), "so");
  form.show();
  ui_.answers = {true};
  ui_.messages.clear();
  const fs::path moved = dir_.string() + "_moved";
  fs::rename(dir_, moved);  // the folder of the text is gone: the store must fail
  const bool closed = form.close();
  fs::rename(moved, dir_);
  EXPECT_FALSE(closed);
  EXPECT_TRUE(form.isVisible());
  EXPECT_FALSE(ui_.messages.empty());  // the failure was reported
  EXPECT_EQ(form.windowTitle().left(7), "Velmora");
}

TEST_F(windows_test, AnErrorWhileClosingKeepsTheWindowOpen) {
  // A failure inside the close handler ends the command, not the program.
  struct failing_ui : scripted_ui {
    bool ask_yes_no(const std::string&, const std::string&) override {
      throw std::runtime_error("disk I/O error");
    }
  } failing;
  fill({write_records("a.lorvan", three_relations())});
  program_ = start_lorvan(db(), &failing, &chooser_);
  TMainForm& form = *program_->main_form;
  form.show();
  EXPECT_FALSE(form.close());
  EXPECT_TRUE(form.isVisible());
  EXPECT_EQ(failing.messages, std::vector<std::string>{"disk I/O error"});
  form.hide();
  program_.reset();
}

TEST_F(windows_test, SearchesMoveToTheMatchOrReportNotFound) {
  fill({write_records("one.lorvan", three_relations()),
        write_records("two.lorvan", {record_line{}})});
  TMainForm& form = start();
  QComboBox* relations = control<QComboBox>("ComboBox1");
  relations->setCurrentIndex(relations->findText("contrast"));
  QTest::mouseClick(control<QPushButton>("Button1"), Qt::LeftButton);
  EXPECT_EQ(shown("DBEdit1"), "3");
  EXPECT_TRUE(ui_.messages.empty());
  // Typed text is searched too; nothing after record 3 is a Cause.
  relations->setEditText("Cause");
  QTest::mouseClick(control<QPushButton>("Button1"), Qt::LeftButton);
  EXPECT_EQ(ui_.messages, std::vector<std::string>{"Relation not found!"});
  EXPECT_EQ(shown("DBEdit1"), "4");
  EXPECT_EQ(navigator_state(form), "1100");
  // Backward from the end, by marker substring.
  QTest::mouseClick(control<QRadioButton>("RadioButton2"), Qt::LeftButton);
  QTest::keyClicks(control<QLineEdit>("Edit3"), "caus");
  QTest::mouseClick(control<QPushButton>("Button3"), Qt::LeftButton);
  EXPECT_EQ(shown("DBEdit1"), "2");
  // The text steps.
  form.Button5Click();
  EXPECT_EQ(shown("DBEdit1"), "4");
  form.Button2Click();
  EXPECT_EQ(shown("DBEdit1"), "1");
}

TEST_F(windows_test, ImportThroughTheDialogAddsRecordsAndRefreshesTheWindow) {
  write_records("one.rs3.lorvan", three_relations());
  write_records("two.rs3.lorvan", {record_line{}});
  write_records("LOUD.LORVAN", {record_line{}});
  write_records("notes.txt", {record_line{}});
  TMainForm& form = start();
  const QString start_folder = QDir::currentPath();
  std::string seen_caption;
  bool was_enabled = true;
  form.show_modal = [&](QDialog& dialog) {
    auto& import = dynamic_cast<TImportForm&>(dialog);
    ASSERT_EQ(import.windowTitle(), "Select files to import");
    ASSERT_TRUE(import.change_folder(QString::fromStdString(dir_.string())));
    EXPECT_EQ(QDir::currentPath(), start_folder) << "the window never moves the current folder";
    auto* files = import.findChild<QListWidget*>(QStringLiteral("FileListBox1"));
    // The Lorvan filter hides the text file; the mask ignores letter case.
    QStringList names;
    for (int i = 0; i < files->count(); ++i) names << files->item(i)->text();
    EXPECT_EQ(names.join('|'), "LOUD.LORVAN|one.rs3.lorvan|two.rs3.lorvan");
    for (int i = 0; i < files->count(); ++i) files->item(i)->setSelected(true);
    // What the dialog looks like while a file is read.
    ui_.messages.clear();
    import.Button1Click();
    was_enabled = import.isEnabled();
    seen_caption = import.windowTitle().toStdString();
    EXPECT_EQ(import.findChild<QPushButton*>(QStringLiteral("Button1"))->text(), "Import");
    import.Button2Click();
  };
  form.Importnewdiscoursestructures1Click();
  EXPECT_TRUE(was_enabled);
  EXPECT_EQ(seen_caption, "Select files to import");
  ASSERT_EQ(ui_.messages.size(), 2u);
  EXPECT_EQ(ui_.messages[0],
            "Error: the file LOUD.LORVANis not a valid Lorvan file! Use "
            "Tessmark to generate the Lorvan file.");
  EXPECT_EQ(ui_.messages[1], "Done!");
  EXPECT_EQ(table().last_id(), 4);
  EXPECT_EQ(shown("DBEdit1"), "1");
  EXPECT_EQ(control<QComboBox>("ComboBox4")->count(), 2);
  EXPECT_EQ(control<QComboBox>("ComboBox1")->count(), 4);

  // The dialog keeps folder and selection for the next showing.
  TImportForm& import = form.import_form();
  import.show();
  EXPECT_EQ(import.folder(), QString::fromStdString(dir_.string()));
  EXPECT_EQ(import.findChild<QListWidget*>(QStringLiteral("FileListBox1"))->selectedItems().size(),
            3);
  import.hide();
}

TEST_F(windows_test, EmptyingAndReportsGoThroughTheirQuestionsAndTheSaveDialog) {
  fill({write_records("a.lorvan", three_relations())});
  TMainForm& form = start();
  // Export: n + 3 lines.
  chooser_.answer = (dir_ / "export.txt").string();
  form.Savedatabasecontentas1Click();
  const std::string exported = read_file(dir_ / "export.txt");
  EXPECT_EQ(std::count(exported.begin(), exported.end(), '\n'), 6);
  EXPECT_TRUE(ui_.messages.empty());
  // Statistics: a cancelled dialog writes nothing and says nothing; "Done!" tells of a file.
  chooser_.answer.reset();
  form.Computestatisticsforthedatabase1Click();
  EXPECT_TRUE(ui_.messages.empty());
  chooser_.answer = (dir_ / "stats.txt").string();
  form.Computestatisticsforthedatabase1Click();
  EXPECT_EQ(ui_.messages, std::vector<std::string>{"Done!"});
  EXPECT_EQ(read_file(dir_ / "stats.txt").rfind("*** Relations and their frequency", 0), 0u);
  // Emptying: OK, then No to saving.
  ui_.messages.clear();
  ui_.answers = {true, false};
  form.Emptydatabase1Click();
  EXPECT_EQ(ui_.messages, std::vector<std::string>{"Database is empty!"});
  EXPECT_TRUE(table().is_empty());
  EXPECT_EQ(control<QComboBox>("ComboBox1")->count(), 0);
  EXPECT_EQ(shown("DBEdit2"), "");
  EXPECT_EQ(navigator_state(form), "0000");
}

// The window writes its reports through the same function as the command line: never over
// the database.
TEST_F(windows_test, ReportsFromTheWindowNeverOverwriteTheDatabase) {
  fill({write_records("a.lorvan", three_relations())});
  TMainForm& form = start();
  const std::string before = read_file(db());
  chooser_.answer = db().string();
  form.Savedatabasecontentas1Click();
  form.Computestatisticsforthedatabase1Click();
  EXPECT_EQ(read_file(db()), before);
  ASSERT_EQ(ui_.messages.size(), 2u);
  EXPECT_NE(ui_.messages[0].find("it is the database"), std::string::npos) << ui_.messages[0];
  EXPECT_EQ(ui_.messages[1], ui_.messages[0]);
  EXPECT_EQ(table().last_id(), 3);
}

// A disk that fills up while the window posts an edit: the user is told, the window stays
// on the record with the edit shown, and the next movement with room again stores it.
TEST_F(windows_test, AFailedPostKeepsTheEditsAndTheRecord) {
  fill({write_records("a.lorvan", three_relations())});
  TMainForm& form = start();
  QTest::keyClicks(control<QLineEdit>("DBEdit11"), "however");
  // Many short lines: one long line takes the memo ages to lay out.
  control<QPlainTextEdit>("DBMemo3")->setPlainText(
      QString(QStringLiteral("%1\n").arg(QString(79, QLatin1Char('c')))).repeated(2048));
  struct rlimit old_limit;
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old_limit), 0);
  auto old_handler = ::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = old_limit;
  small.rlim_cur = fs::file_size(db());
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  click_navigator(form, "Next");
  ::setrlimit(RLIMIT_FSIZE, &old_limit);
  ::signal(SIGXFSZ, old_handler);
  ASSERT_EQ(ui_.messages.size(), 1u);
  EXPECT_EQ(shown("DBEdit1"), "1");
  EXPECT_EQ(shown("DBEdit11"), "however");
  EXPECT_TRUE(table().editing());
  click_navigator(form, "Next");
  EXPECT_EQ(shown("DBEdit1"), "2");
  table().first();
  EXPECT_EQ(table().text("Marker1"), "however");
  EXPECT_EQ(table().text("Comments").size(), 80u * 2048u);
}

// Emptying after a save that left texts out asks again, naming them, with No the default.
TEST_F(windows_test, EmptyingAsksAgainForTextsThatWereNotStored) {
  fs::create_directories(dir_ / "gone.lorvan");
  fill({write_records("a.lorvan", three_relations())});
  {
    // A text whose file is a folder cannot be stored.
    lorvan_state state;
    state.table = std::make_unique<relation_table>(db());
    state.table->go_to(3);
    state.table->insert(to_record_with_from(*state.table, (dir_ / "gone.lorvan").string()));
  }
  TMainForm& form = start();
  ui_.answers = {true, true, false};
  form.Emptydatabase1Click();
  ASSERT_EQ(ui_.questions.size(), 3u);
  EXPECT_EQ(ui_.questions[2],
            "(No) Empty database: These texts were not stored, and their annotations exist only "
            "in the database:\n" +
                (dir_ / "gone.lorvan").string() + "\nEmpty the database anyway?");
  EXPECT_FALSE(table().is_empty());
  EXPECT_EQ(ui_.messages.back(), "The database was not emptied.");
}

// A long import shows its progress; the bar is gone when the import ends.
TEST_F(windows_test, ALongImportShowsItsProgress) {
  write_records("long.lorvan", std::vector<record_line>(10000));
  TMainForm& form = start();
  int largest = 0;
  bool shown_while_running = false;
  form.show_modal = [&](QDialog& dialog) {
    auto& import = dynamic_cast<TImportForm&>(dialog);
    ASSERT_TRUE(import.change_folder(QString::fromStdString(dir_.string())));
    auto* bar = import.findChild<QProgressBar*>(QStringLiteral("ProgressBar1"));
    ASSERT_NE(bar, nullptr);
    EXPECT_FALSE(bar->isVisible());
    QObject::connect(bar, &QProgressBar::valueChanged, [&](int value) {
      if (value > largest && !shown_while_running && value > 300) {
        shown_while_running = true;
        import.grab().save(QStringLiteral(SCREENSHOT_DIR) + "/import_progress.png");
      }
      largest = std::max(largest, value);
    });
    auto* files = import.findChild<QListWidget*>(QStringLiteral("FileListBox1"));
    files->item(0)->setSelected(true);
    import.Button1Click();
    EXPECT_FALSE(bar->isVisible());
    import.Button2Click();
  };
  form.Importnewdiscoursestructures1Click();
  EXPECT_TRUE(shown_while_running);
  EXPECT_EQ(largest, 1000);
  EXPECT_EQ(table().last_id(), 10000);
  EXPECT_EQ(ui_.messages, std::vector<std::string>{"Done!"});
}

TEST_F(windows_test, AboutBoxClosesWithEnter) {
  TMainForm& form = start();
  bool shown_name = false;
  form.show_modal = [&](QDialog& dialog) {
    dialog.show();
    auto* name = dialog.findChild<QLabel*>(QStringLiteral("ProductName"));
    shown_name = name && name->text() == "VELMORA 2";
    auto* version = dialog.findChild<QLabel*>(QStringLiteral("Version"));
    EXPECT_TRUE(version && version->text() == QStringLiteral("Version ") +
                                                  QString::fromLatin1(common::program_version));
    EXPECT_GT(version->geometry().top(), name->geometry().bottom()) << "under the name";
    dialog.grab().save(QStringLiteral(SCREENSHOT_DIR) + "/about_box.png");
    auto* ok = dialog.findChild<QPushButton*>(QStringLiteral("OKButton"));
    EXPECT_TRUE(ok && ok->isDefault());
    QTest::keyClick(&dialog, Qt::Key_Return);
    EXPECT_FALSE(dialog.isVisible());
  };
  form.About1Click();
  EXPECT_TRUE(shown_name);
}

TEST_F(windows_test, DatabaseThatCannotBeOpenedIsReported) {
  {
    std::ofstream junk(db(), std::ios::binary);
    junk << "this is not a database, only some text that is long enough to be a header...";
  }
  EXPECT_THROW(start_lorvan(db(), &ui_, &chooser_), table_error);
  // A table that another copy holds open.
  fs::remove(db());
  relation_table other(db());
  EXPECT_THROW(start_lorvan(db(), &ui_, &chooser_), table_error);
}

TEST(gui_arguments, AcceptsOnlyTheDatabaseOption) {
  EXPECT_EQ(parse_gui_arguments({"--db", "x.db"}).database, "x.db");
  EXPECT_EQ(parse_gui_arguments({"--db=y.db"}).database, "y.db");
  EXPECT_FALSE(parse_gui_arguments({}).database.has_value());
  EXPECT_FALSE(parse_gui_arguments({"--db"}).error.empty());
  EXPECT_FALSE(parse_gui_arguments({"other"}).error.empty());
}

}  // namespace
}  // namespace lorvan::ui::testing

int main(int argc, char** argv) {
  // Never a real screen, also when the program only lists its tests.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Lorvan"));
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
