// What the annotator types reaches the table as typed, in the encoding of the record's text,
// and nothing changes a record unless the annotator means it to.
#include <QtTest/qtestspontaneevent.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QCompleter>
#include <QGroupBox>
#include <QListWidget>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QWheelEvent>

#include "database/encoding.h"
#include "common/qt/folder_browser.h"
#include "database/ui/guarded_controls.h"
#include "database/ui/import_form.h"
#include "database/ui/record_binding.h"
#include "database/ui/save_dialog.h"
#include "database/ui/text_encoding.h"
#include "database/ui/tree_view.h"
#include "windows_fixture.h"

namespace lorvan::ui::testing {
namespace {

// A German text saved as ISO-8859-1: the first record has Latin-1 spans and a Latin-1
// marker, the second spans of plain ASCII.
std::vector<record_line> latin1_text() {
  record_line umlauts, ascii;
  umlauts.span1 = "Danke f\xFCr alles";
  umlauts.span2 =
      "sagte er drau\xDF"
      "en";
  umlauts.marker1 = "f\xFCr";
  ascii.span1 = "It rained";
  ascii.span2 = "so we stayed in";
  return {umlauts, ascii};
}

std::vector<record_line> utf8_text() {
  record_line accents, ascii;
  accents.span1 = "a na\xC3\xAFve caf\xC3\xA9";
  accents.marker1 =
      "\xC3\xBC"
      "ber";
  ascii.span1 = "plain words";
  return {accents, ascii};
}

QString u(const char* utf8) { return QString::fromUtf8(utf8); }

// Types text as key presses, each character its own event, as a keyboard would.
void type(QWidget* control, const QString& text) {
  for (const QChar c : text)
    QTest::sendKeyEvent(QTest::Click, control, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// Replaces the whole value of a control by typing over it.
void retype(QWidget* control, const QString& text) {
  QTest::keyClick(control, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(control, Qt::Key_Delete);
  type(control, text);
}

void click_next(TMainForm& form) {
  auto* next = form.findChild<QWidget*>(QStringLiteral("DBNavigator1"))
                   ->findChild<QToolButton*>(QStringLiteral("Next"));
  ASSERT_NE(next, nullptr);
  QTest::mouseClick(next, Qt::LeftButton);
}

// One notch of the wheel as the platform delivers it (spontaneous), so that the
// application propagates what a control leaves unaccepted.
void wheel_over(QWidget* control) {
  const QPointF at(control->width() / 2.0, control->height() / 2.0);
  QWheelEvent wheel(at, control->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  QSpontaneKeyEvent::setSpontaneous(&wheel);
  qApp->notify(control, &wheel);  // sendEvent would clear the spontaneous flag
}

class wheel_counter : public QObject {
 public:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Wheel) ++count;
    return false;
  }
  int count = 0;
};

// The value of a field as stored, pending edits aside.
std::string stored(relation_table& table, std::int32_t id, const char* field) {
  std::string value;
  table.scan_text(table.text("From"), [&](const record_values& record) {
    if (std::get<std::int32_t>(record[0]) != id) return true;
    if (const auto* text = std::get_if<std::string>(&record[field_index(field)])) value = *text;
    return false;
  });
  return value;
}

// How many records contain the marker: the current one, then each forward search.
int markers_found(TMainForm& form, relation_table& table, const QString& marker) {
  table.first();
  form.binding().load();
  const std::string first1 = table.text("Marker1"), first2 = table.text("Marker2");
  int found = 0;
  for (const std::string& spelling : spellings(marker))
    if (first1.find(spelling) != std::string::npos || first2.find(spelling) != std::string::npos)
      ++found;
  form.findChild<QLineEdit*>(QStringLiteral("Edit3"))->setText(marker);
  for (int guard = 0; guard < 100; ++guard) {
    form.Button3Click();
    if (table.eof()) break;  // not found: the cursor ended on the last record
    ++found;
  }
  return found;
}

TEST_F(windows_test, CharactersTheTextCannotHoldAreNamedAndTheEditStaysPending) {
  fill({write_records("preise.lorvan", latin1_text())});
  TMainForm& form = start();
  auto* comments = control<QPlainTextEdit>("DBMemo3");
  const QString typed =
      u("Preis \xE2\x82\xAC"
        "5 \xE2\x80\x93 ok");
  type(comments, typed);
  click_next(form);
  ASSERT_EQ(ui_.messages.size(), 1u);
  const std::string& message = ui_.messages[0];
  EXPECT_NE(message.find("ISO-8859-1"), std::string::npos) << message;
  EXPECT_NE(message.find("\nComments: \xE2\x82\xAC (U+20AC), \xE2\x80\x93 (U+2013)\n"),
            std::string::npos)
      << message;
  // Nothing moved, nothing was stored, and what was typed is still there.
  EXPECT_EQ(table().current_id(), 1);
  EXPECT_EQ(shown("DBEdit1"), "1");
  EXPECT_EQ(stored(table(), 1, "Comments"), "");
  EXPECT_EQ(shown("DBMemo3"), typed);
  // Closing stops at the same place: no question, the window stays.
  ui_.messages.clear();
  EXPECT_FALSE(form.close());
  EXPECT_TRUE(ui_.questions.empty());
  EXPECT_EQ(ui_.messages.size(), 1u);
  EXPECT_TRUE(form.isVisible());

  // With a replacement typed in, the record goes in and the cursor moves on.
  ui_.messages.clear();
  retype(comments, u("Preis EUR5 - ok f\xC3\xBCr dich"));
  click_next(form);
  EXPECT_TRUE(ui_.messages.empty());
  EXPECT_EQ(table().current_id(), 2);
  table().first();
  EXPECT_EQ(table().text("Comments"), "Preis EUR5 - ok f\xFCr dich");
}

// Whatever the annotator chooses while a character the text cannot hold is pending, each
// menu item, button and key stops at the same place: the reason is shown, nothing else
// runs, the program goes on and the edit stays pending in its record.
TEST_F(windows_test, EveryRouteStopsAtAnEditThatCannotBeStored) {
  std::vector<record_line> lines = latin1_text();
  lines.push_back(record_line{});
  fill({write_records("preise.lorvan", lines)});
  TMainForm& form = start();
  int modal = 0;
  form.show_modal = [&](QDialog&) { ++modal; };
  ASSERT_TRUE(table().go_to(2));  // every navigator button enabled
  form.binding().load();
  const QString typed =
      u("Preis \xE2\x82\xAC"
        "5");
  type(control<QPlainTextEdit>("DBMemo3"), typed);

  std::vector<std::pair<std::string, std::function<void()>>> routes;
  for (QAction* action : form.menuBar()->findChildren<QAction*>()) {
    if (action->isSeparator() || action->menu() || action->objectName().isEmpty()) continue;
    routes.emplace_back("menu " + action->objectName().toStdString(),
                        [action] { action->trigger(); });
  }
  for (QAbstractButton* button : form.findChildren<QAbstractButton*>()) {
    // The dialogs' buttons are out of reach while the main window waits; a radio button is
    // a setting, no command; Qt's own buttons (the menu bar's overflow) open a menu.
    if (button->window() != &form || qobject_cast<QRadioButton*>(button) ||
        button->objectName().startsWith(QStringLiteral("qt_")))
      continue;
    routes.emplace_back("button " + button->objectName().toStdString(), [button] {
      ASSERT_TRUE(button->isEnabled()) << button->objectName().toStdString();
      button->click();
    });
  }
  routes.emplace_back("space on Next text", [&] {
    auto* next_text = control<QPushButton>("Button5");
    next_text->setFocus();
    QTest::keyClick(next_text, Qt::Key_Space);
  });
  routes.emplace_back("the window's close box", [&] { EXPECT_FALSE(form.close()); });
  ASSERT_GE(routes.size(), 19u);  // 8 menu items, 9 buttons, 2 more ways

  for (const auto& [route, run] : routes) {
    ui_.messages.clear();
    run();
    ASSERT_EQ(ui_.messages.size(), 1u) << route;
    EXPECT_NE(ui_.messages[0].find("\nComments: \xE2\x82\xAC (U+20AC)\n"), std::string::npos)
        << route;
    EXPECT_EQ(table().current_id(), 2) << route;
    EXPECT_EQ(shown("DBMemo3"), typed) << route;
    EXPECT_EQ(stored(table(), 2, "Comments"), "") << route;
    EXPECT_THROW(form.binding().post(), unstorable_text) << route;
    EXPECT_TRUE(form.isVisible()) << route;
    EXPECT_FALSE(form.tree().isVisible()) << route;
    EXPECT_EQ(modal, 0) << route;
    EXPECT_EQ(chooser_.asked, 0) << route;
    EXPECT_TRUE(ui_.questions.empty()) << route;
  }
}

TEST_F(windows_test, OneTextOneEncodingWhateverTheRecordsSpans) {
  fill({write_records("latin.lorvan", latin1_text()), write_records("utf8.lorvan", utf8_text()),
        write_records("ascii.lorvan", {record_line{}})});
  TMainForm& form = start();
  EXPECT_EQ(encoding_of_text(table(), table().text("From")), text_encoding::latin1);
  // Into the ASCII-spanned record of each text, then into the all-ASCII text.
  struct {
    std::int32_t id;
    std::string stored;
  } cases[] = {{2,
                "\xFC"
                "ber"},
               {4,
                "\xC3\xBC"
                "ber"},
               {5,
                "\xC3\xBC"
                "ber"}};
  for (const auto& c : cases) {
    ASSERT_TRUE(table().go_to(c.id));
    form.binding().load();
    type(control<QLineEdit>("DBEdit13"), u("\xC3\xBC"
                                           "ber"));
    form.Button5Click();  // a movement posts
    ASSERT_TRUE(table().go_to(c.id));
    EXPECT_EQ(table().text("Marker2"), c.stored) << c.id;
  }
  EXPECT_TRUE(ui_.messages.empty());
}

TEST_F(windows_test, SearchesForTypedValuesFindEitherEncoding) {
  const fs::path latin = write_records(
      "Gr\xFC\xDF"
      "e.lorvan",
      latin1_text());
  fill({write_records("utf8.lorvan", utf8_text()), latin});
  TMainForm& form = start();
  // A relation typed on the ASCII-spanned record is not in the (older) relation list.
  ASSERT_TRUE(table().go_to(4));
  form.binding().load();
  retype(control<QLineEdit>("DBEdit2"), u("Begr\xC3\xBCndung"));
  table().first();
  form.binding().load();
  ASSERT_EQ(table().current_id(), 1);

  control<QLineEdit>("Edit3")->setText(u("f\xC3\xBCr"));
  form.Button3Click();
  EXPECT_EQ(table().current_id(), 3);
  control<QRadioButton>("RadioButton2")->setChecked(true);
  control<QLineEdit>("Edit3")->setText(
      u("\xC3\xBC"
        "ber"));
  form.Button3Click();
  EXPECT_EQ(table().current_id(), 1);
  control<QRadioButton>("RadioButton1")->setChecked(true);
  control<QComboBox>("ComboBox1")->setEditText(u("Begr\xC3\xBCndung"));
  form.Button1Click();
  EXPECT_EQ(table().current_id(), 4);
  table().first();
  form.binding().load();
  control<QComboBox>("ComboBox4")->setEditText(decode_field(latin.string()));
  form.Button4Click();
  EXPECT_EQ(table().current_id(), 3);
  EXPECT_TRUE(ui_.messages.empty()) << ui_.messages.front();
}

TEST_F(windows_test, TheWheelChangesOnlyTheBoxThatHasFocus) {
  fill({write_records("a.lorvan", {record_line{}, record_line{}})});
  TMainForm& form = start();
  wheel_counter record_group, search_group;
  control<QGroupBox>("GroupBox3")->installEventFilter(&record_group);
  control<QGroupBox>("GroupBox1")->installEventFilter(&search_group);
  control<QLineEdit>("DBEdit11")->setFocus();
  for (const char* name : {"DBComboBox1", "DBComboBox2", "ComboBox1", "ComboBox4"}) {
    auto* box = control<QComboBox>(name);
    const QString before = box->currentText();
    wheel_over(box);
    EXPECT_EQ(box->currentText(), before) << name;
    EXPECT_FALSE(box->hasFocus()) << name;  // the wheel does not hand out focus either
  }
  // What the boxes let go reaches the groups that hold them.
  EXPECT_EQ(record_group.count, 2);
  EXPECT_EQ(search_group.count, 2);
  click_next(form);
  table().first();
  EXPECT_EQ(table().text("Position1"), "");
  EXPECT_EQ(table().text("Position2"), "");
  // The box the annotator has focused does step with the wheel, and the step is stored.
  form.binding().load();
  form.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  auto* position = control<QComboBox>("DBComboBox2");
  position->setFocus();
  ASSERT_TRUE(position->hasFocus());
  wheel_over(position);
  EXPECT_EQ(position->currentText(), "Middle");
  click_next(form);
  table().first();
  EXPECT_EQ(table().text("Position2"), "Middle");
}

TEST_F(windows_test, SearchBoxesKeepWhatWasTypedAndStillOfferTheirLists) {
  record_line a, b;
  a.relation = "joint-list";
  b.relation = "elaboration-additional";
  fill({write_records("a.lorvan", {a, b, record_line{}})});
  TMainForm& form = start();
  auto* box = control<QComboBox>("ComboBox1");
  struct {
    const char* typed;
    int completions;
  } cases[] = {{"Joint-list", 0}, {"elab", 1}, {"joint-list", 1}};
  for (const auto& c : cases) {
    box->setEditText(QString());
    QTest::keyClicks(box, QString::fromLatin1(c.typed));
    EXPECT_EQ(box->currentText(), c.typed);
    EXPECT_EQ(box->completer()->completionCount(), c.completions) << c.typed;
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(box->currentText(), c.typed);
    if (QAbstractItemView* popup = box->completer()->popup()) popup->hide();
  }
  EXPECT_EQ(box->count(), 3);
  // Only the whole value in its own case is found.
  for (const char* typed : {"Joint-list", "elab"}) {
    table().first();
    form.binding().load();
    ui_.messages.clear();
    box->setEditText(QString::fromLatin1(typed));
    form.Button1Click();
    EXPECT_EQ(ui_.messages, std::vector<std::string>{"Relation not found!"}) << typed;
  }
}

TEST_F(windows_test, NothingTakesAValueWhileThereIsNoRecord) {
  fill({write_records("a.lorvan", {record_line{}})});
  TMainForm& form = start();
  ui_.answers = {true, false};  // empty, without saving
  form.Emptydatabase1Click();
  ASSERT_TRUE(table().is_empty());
  for (const char* name :
       {"DBEdit2", "DBEdit3", "DBEdit4", "DBEdit5", "DBEdit6", "DBEdit11", "DBEdit13"})
    EXPECT_TRUE(control<QLineEdit>(name)->isReadOnly()) << name;
  EXPECT_TRUE(control<QPlainTextEdit>("DBMemo3")->isReadOnly());
  for (const char* name : {"DBComboBox1", "DBComboBox2"}) {
    auto* box = control<QComboBox>(name);
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Down);
    QTest::keyClick(box, Qt::Key_Down, Qt::AltModifier);
    box->showPopup();
    wheel_over(box);
    type(box, QStringLiteral("End"));
    EXPECT_EQ(box->currentText(), "") << name;
    EXPECT_FALSE(box->view()->isVisible()) << name;
    EXPECT_TRUE(box->lineEdit()->isReadOnly()) << name;
  }
  // A record again: the boxes take values.
  write_records("b.lorvan", {record_line{}});
  ImportRecordFile(state(), ui_, dir_ / "b.lorvan");
  form.binding().load();
  auto* box = control<QComboBox>("DBComboBox1");
  QTest::keyClick(box, Qt::Key_Down);
  EXPECT_EQ(box->currentText(), "Middle");
  EXPECT_FALSE(box->lineEdit()->isReadOnly());
}

TEST_F(windows_test, ImportDialogListsAndImportsFoldersWhoseNamesAreNotUtf8) {
  const std::string folder = "\xE4rger";  // ISO-8859-1
  fs::create_directory(dir_ / folder);
  write_records(folder + "/x.lorvan", {record_line{}, record_line{}});
  TMainForm& form = start();
  TImportForm& import = form.import_form();
  const fs::path start_folder = fs::current_path();
  ASSERT_TRUE(import.change_folder(dir_));
  // Showing reads the folder again, so its items are looked up afterwards.
  import.show();
  auto* tree = import.findChild<QTreeWidget*>(QStringLiteral("DirectoryListBox1"));
  const auto items =
      tree->findItems(QString::fromLatin1("\xE4rger"), Qt::MatchExactly | Qt::MatchRecursive);
  ASSERT_EQ(items.size(), 1);
  QDir().mkpath(QString::fromLatin1(SCREENSHOT_DIR));
  import.grab().save(QString::fromLatin1(SCREENSHOT_DIR) + "/import_form_latin1_folder.png");
  import.hide();
  emit tree->itemActivated(items.front(), 0);
  QCoreApplication::processEvents();
  EXPECT_EQ(import.folder_path(), dir_ / folder);
  EXPECT_EQ(fs::current_path(), start_folder) << "the window never moves the current folder";
  auto* files = import.findChild<QListWidget*>(QStringLiteral("FileListBox1"));
  ASSERT_EQ(files->count(), 1);
  EXPECT_EQ(files->item(0)->text(), "x.lorvan");
  files->item(0)->setSelected(true);
  import.Button1Click();
  EXPECT_EQ(ui_.messages.back(), "Done!");
  EXPECT_EQ(table().last_id(), 2);
  table().first();
  EXPECT_EQ(table().text("From"), (dir_ / folder / "x.lorvan").string());
}

// The reports' save dialog lists a folder named in ISO-8859-1 as the import dialog does, and
// a report goes into it.
TEST_F(windows_test, SaveDialogListsAndSavesIntoFoldersWhoseNamesAreNotUtf8) {
  const std::string folder = "Gr\xFCn";  // ISO-8859-1
  fs::create_directory(dir_ / folder);
  fill({write_records("a.lorvan", {record_line{}})});
  program_ = start_lorvan(db(), &ui_, nullptr);  // the window's own save dialog
  TMainForm& form = *program_->main_form;
  form.show();
  QDir::setCurrent(QFile::decodeName(QByteArray::fromStdString(dir_.string())));
  bool saved = false;
  QTimer::singleShot(0, [&] {
    auto* dialog = dynamic_cast<TSaveDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    auto* tree = dialog->findChild<QTreeWidget*>(QStringLiteral("DirectoryListBox1"));
    const auto items =
        tree->findItems(QString::fromLatin1("Gr\xFCn"), Qt::MatchExactly | Qt::MatchRecursive);
    if (items.size() != 1) {
      ADD_FAILURE() << "the folder is not listed";
      dialog->reject();
      return;
    }
    QDir().mkpath(QString::fromLatin1(SCREENSHOT_DIR));
    dialog->grab().save(QString::fromLatin1(SCREENSHOT_DIR) + "/save_dialog_latin1_folder.png");
    emit tree->itemActivated(items.front(), 0);
    QTimer::singleShot(0, [&, dialog] {  // once the folder is open
      dialog->name_edit()->setText(QStringLiteral("stats"));
      dialog->findChild<QPushButton*>(QStringLiteral("SaveButton"))->click();
      saved = !dialog->isVisible();
      if (!saved) dialog->reject();
    });
  });
  form.Computestatisticsforthedatabase1Click();
  EXPECT_TRUE(saved);
  EXPECT_EQ(ui_.messages, std::vector<std::string>{"Done!"});
  EXPECT_NE(read_file(dir_ / folder / "stats.txt").find("Elaboration: 100%"), std::string::npos);
}

// What the save dialog chooses: a listed file by its own bytes once the user agrees to replace
// it, a typed name with ".txt" added, a folder's name opens the folder.
TEST_F(windows_test, SaveDialogChoosesFilesByTheirBytes) {
  const fs::path folder = dir_ / "Gr\xFCn";
  fs::create_directories(folder / "sub");
  std::ofstream(folder / "\xE4lt.txt") << "old";
  TSaveDialog dialog;
  std::vector<QString> asked;
  bool replace = false;
  dialog.confirm_replace = [&](const QString& name) {
    asked.push_back(name);
    return replace;
  };
  ASSERT_TRUE(dialog.browser().change_folder(folder));
  auto* files = dialog.findChild<QListWidget*>(QStringLiteral("FileListBox1"));
  ASSERT_EQ(files->count(), 1);
  files->setCurrentRow(0);
  EXPECT_EQ(dialog.name_edit()->text(), u("\xC3\xA4lt.txt"));
  dialog.accept();  // No to replacing
  EXPECT_EQ(dialog.result(), QDialog::Rejected);
  replace = true;
  dialog.accept();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(dialog.chosen(), (folder / "\xE4lt.txt").string());
  EXPECT_EQ(asked, std::vector<QString>(2, u("\xC3\xA4lt.txt")));

  dialog.name_edit()->setText(QStringLiteral("sub"));
  dialog.accept();
  EXPECT_EQ(dialog.browser().folder_path(), folder / "sub");
  EXPECT_TRUE(dialog.name_edit()->text().isEmpty());
  dialog.name_edit()->setText(QStringLiteral("neu"));
  dialog.accept();
  EXPECT_EQ(dialog.chosen(), (folder / "sub" / "neu.txt").string());
  EXPECT_EQ(asked.size(), 2u);
}

TEST_F(windows_test, TypedMarkersSurviveWriteBackAndReimportInOneEncodingPerFile) {
  const fs::path latin = write_records("latin.lorvan", latin1_text());
  const fs::path utf8 = write_records("utf8.lorvan", utf8_text());
  fill({latin, utf8});
  TMainForm& form = start();
  const QString dass = u("da\xC3\x9F"), ueber =
                                            u("\xC3\xBC"
                                              "ber");
  for (const QString& marker : {dass, dass, ueber, ueber}) {
    retype(control<QLineEdit>("DBEdit11"), marker);
    click_next(form);
  }
  ui_.answers = {true};  // save on close
  EXPECT_TRUE(form.close());
  EXPECT_TRUE(ui_.messages.empty());
  program_.reset();

  const std::string latin_file = read_file(latin), utf8_file = read_file(utf8);
  EXPECT_FALSE(is_utf8(latin_file));
  EXPECT_EQ(latin_file.find("da\xC3\x9F"), std::string::npos);
  EXPECT_TRUE(is_utf8(utf8_file));

  fs::remove(db());
  fill({latin, utf8});
  TMainForm& again = start();
  EXPECT_EQ(markers_found(again, table(), dass), 2);
  EXPECT_EQ(markers_found(again, table(), ueber), 2);
  EXPECT_EQ(ui_.messages, std::vector<std::string>(2, "Marker not found!"));

  // The table holds both encodings: the report reads each value in its text's and is UTF-8.
  chooser_.answer = (dir_ / "stats.txt").string();
  again.Computestatisticsforthedatabase1Click();
  const std::string report = read_file(dir_ / "stats.txt");
  for (const char* pair : {"da\xC3\x9F() - none:\r\n\tElaboration-NS, with 2 occurrence(s)",
                           "\xC3\xBC"
                           "ber() - none:\r\n\tElaboration-NS, with 2 occurrence(s)"})
    EXPECT_NE(report.find(pair), std::string::npos) << pair;
  EXPECT_TRUE(is_utf8(report));
}

// The warning as the annotator sees it, over the record that cannot be stored yet.
TEST_F(windows_test, UnstorableTextWarningScreenshot) {
  fill({write_records("preise.lorvan", latin1_text())});
  program_ = start_lorvan(db(), nullptr, &chooser_);  // real message boxes
  TMainForm& form = *program_->main_form;
  form.show();
  type(control<QPlainTextEdit>("DBMemo3"), u("Preis \xE2\x82\xAC"
                                             "5 \xE2\x80\x93 \xE2\x80\x9Cok\xE2\x80\x9D"));
  const QString out = QString::fromLatin1(SCREENSHOT_DIR);
  QDir().mkpath(out);
  bool grabbed = false;
  QTimer::singleShot(0, [&] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      box->grab().save(out + "/unstorable_text_warning.png");
      form.grab().save(out + "/unstorable_text_form.png");
      grabbed = true;
      box->accept();
    }
  });
  form.Button5Click();
  EXPECT_TRUE(grabbed);
  EXPECT_EQ(stored(table(), 1, "Comments"), "");
}

}  // namespace
}  // namespace lorvan::ui::testing
