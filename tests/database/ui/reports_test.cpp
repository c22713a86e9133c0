// The reports from the window's Database menu: the comparison with another annotator's table,
// written as the command line writes it, and the rule for an empty table.
#include <sys/wait.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <cstdlib>
#include <set>

#include "common/qt/folder_browser.h"
#include "database/ui/import_form.h"
#include "database/ui/save_dialog.h"
#include "windows_fixture.h"

namespace lorvan::ui::testing {
namespace {

class window_reports : public windows_test {
 protected:
  // This table holds ann's copy of a text, `other` bob's, where bob marked span 1 of the first
  // record and ann did not.
  void two_annotators(const fs::path& other) {
    fs::create_directories(dir_ / "ann");
    fs::create_directories(dir_ / "bob");
    record_line first, marked, second;
    marked.marker1 = "but";
    marked.relation = first.relation = "Contrast";
    second.l1 = second.h1 = 3;
    second.l2 = second.h2 = 4;
    fill({write_records("ann/t.rs3.lorvan", {first, second})});
    lorvan_state state;
    state.table = std::make_unique<relation_table>(other);
    ImportRecordFile(state, ui_, write_records("bob/t.rs3.lorvan", {marked, second}));
    ui_.messages.clear();
  }

  // Runs `lorvan --db <database> ARGS`; the window must have let the table go.
  int lorvan(const std::string& args) {
    const std::string command = "'" + std::string(LORVAN_BIN) + "' --db '" + db().string() + "' " +
                                args + " >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  void close_window() {
    program_->main_form->hide();
    program_.reset();
  }

  QAction* menu_item(const char* name) {
    auto* action = program_->main_form->findChild<QAction*>(QString::fromLatin1(name));
    EXPECT_NE(action, nullptr) << name;
    return action;
  }

  std::set<std::string> entries() const {
    std::set<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(dir_))
      names.insert(entry.path().lexically_relative(dir_).string());
    return names;
  }
};

TEST_F(window_reports, CompareWithAnotherTableAsksForBothFilesAndRefusesWhatTheCommandLineRefuses) {
  const fs::path other = dir_ / "other.db";
  two_annotators(other);
  const std::string other_bytes = read_file(other);
  start();
  chooser_.table_answer = other.string();
  chooser_.answer = (dir_ / "agreement.txt").string();
  menu_item("Comparewithanothertable1")->trigger();
  EXPECT_EQ(chooser_.asked, 2);
  EXPECT_EQ(ui_.messages, std::vector<std::string>{"Done!"});
  const std::string report = read_file(dir_ / "agreement.txt");
  EXPECT_EQ(report.rfind("*** Agreement between two annotators ***\r\n", 0), 0u) << report;
  EXPECT_NE(report.find("records paired: 2\r\n"), std::string::npos) << report;

  struct refusal {
    std::optional<std::string> table, out;
    int asked;
    std::string message;  // empty: nothing is said
  } refusals[] = {
      {db().string(), "x.txt", 1,
       db().string() + " is the table itself; compare needs the other annotator's table"},
      {(dir_ / "none.db").string(), "x.txt", 1, "there is no table " + (dir_ / "none.db").string()},
      {dir_.string(), "x.txt", 1, "not a relation table (not a regular file): " + dir_.string()},
      {other.string(), other.string(), 2,
       "cannot write " + other.string() + ": it is the database file (" + other.string() +
           "); choose another file"},
      {other.string(), other.string() + "-journal", 2,
       "cannot write " + other.string() + "-journal: it is the database journal (" +
           other.string() + "); choose another file"},
      {other.string(), db().string(), 2,
       "cannot write " + db().string() + ": it is the database file (" + db().string() +
           "); choose another file"},
      {std::nullopt, "x.txt", 1, ""},
      {other.string(), std::nullopt, 2, ""},
  };
  const std::set<std::string> before = entries();
  for (const refusal& r : refusals) {
    chooser_.asked = 0;
    chooser_.table_answer = r.table;
    chooser_.answer = r.out ? std::optional<std::string>((dir_ / *r.out).string()) : std::nullopt;
    ui_.messages.clear();
    menu_item("Comparewithanothertable1")->trigger();
    EXPECT_EQ(chooser_.asked, r.asked) << r.message;
    EXPECT_EQ(ui_.messages,
              r.message.empty() ? std::vector<std::string>{} : std::vector<std::string>{r.message});
  }
  EXPECT_EQ(entries(), before);
  EXPECT_EQ(read_file(other), other_bytes) << "the other table is only read";
}

// An empty table: each report says that nothing was written, asks for no file and writes
// none; the command line refuses with exit 1 too.
TEST_F(window_reports, ReportsOfAnEmptyTableWriteNothingAndSaySo) {
  start();
  chooser_.answer = (dir_ / "report.txt").string();
  chooser_.table_answer = db().string();
  const std::set<std::string> before = entries();
  for (const char* item :
       {"Computestatisticsforthedatabase1", "Savedatabasecontentas1", "Comparewithanothertable1"}) {
    ui_.messages.clear();
    menu_item(item)->trigger();
    EXPECT_EQ(ui_.messages, std::vector<std::string>{"the table is empty; nothing was written"})
        << item;
  }
  EXPECT_EQ(chooser_.asked, 0);
  EXPECT_EQ(entries(), before);
  close_window();
  for (const std::string& command :
       {std::string("stats"), std::string("export"), "compare '" + db().string() + "'"})
    EXPECT_EQ(lorvan(command + " '" + (dir_ / "report.txt").string() + "'"), 1) << command;
  EXPECT_FALSE(fs::exists(dir_ / "report.txt"));
}

// Through the window's own dialogs: the other table lies in a folder named in ISO-8859-1, is
// picked in the open dialog, and the report named in the save dialog holds the bytes that
// `lorvan compare` writes.
TEST_F(window_reports, CompareThroughTheDialogsWritesWhatTheCommandLineWrites) {
  const fs::path folder = dir_ / "Gr\xFCn";  // ISO-8859-1
  fs::create_directories(folder);
  two_annotators(folder / "bob.db");
  program_ = start_lorvan(db(), &ui_, nullptr);
  TMainForm& form = *program_->main_form;
  form.show();
  QDir::setCurrent(QFile::decodeName(QByteArray::fromStdString(dir_.string())));
  const QString shots = QString::fromLatin1(SCREENSHOT_DIR);
  QDir().mkpath(shots);

  // Each step acts on the dialog it expects; anything else is closed, so nothing waits.
  int step = 0, ticks = 0;
  QTimer driver;
  QObject::connect(&driver, &QTimer::timeout, [&] {
    auto* dialog = dynamic_cast<TSaveDialog*>(QApplication::activeModalWidget());
    if (!dialog) return;
    if (++ticks > 300) {
      ADD_FAILURE() << "stuck at step " << step << " in " << dialog->objectName().toStdString();
      dialog->reject();
      return;
    }
    const QString name = dialog->objectName();
    auto* files = dialog->findChild<QListWidget*>(QStringLiteral("FileListBox1"));
    if (step == 0 && name == QStringLiteral("OpenDialog1")) {
      auto* tree = dialog->findChild<QTreeWidget*>(QStringLiteral("DirectoryListBox1"));
      const auto items =
          tree->findItems(QString::fromLatin1("Gr\xFCn"), Qt::MatchExactly | Qt::MatchRecursive);
      if (items.size() != 1) return;
      emit tree->itemActivated(items.front(), 0);
      step = 1;
    } else if (step == 1 && name == QStringLiteral("OpenDialog1") &&
               dialog->browser().folder_path() == folder) {
      // Only the table is listed under "*.db".
      if (files->count() != 1 || files->item(0)->text() != QStringLiteral("bob.db")) return;
      files->setCurrentRow(0);
      EXPECT_TRUE(dialog->grab().save(shots + "/open_dialog_latin1_folder.png"));
      dialog->findChild<QPushButton*>(QStringLiteral("OpenButton"))->click();
      step = 2;
    } else if (step == 2 && name == QStringLiteral("SaveDialog1")) {
      EXPECT_TRUE(dialog->grab().save(shots + "/compare_save_dialog.png"));
      dialog->name_edit()->setText(QStringLiteral("agreement"));
      dialog->findChild<QPushButton*>(QStringLiteral("SaveButton"))->click();
      step = 3;
    }
  });
  driver.start(10);
  form.Comparewithanothertable1Click();
  driver.stop();
  EXPECT_EQ(step, 3);
  EXPECT_EQ(ui_.messages, std::vector<std::string>{"Done!"});
  // The save dialog opened where the open dialog ended.
  const std::string report = read_file(folder / "agreement.txt");
  EXPECT_NE(report.find("Other table: " + (folder / "bob.db").string() + "\r\n"), std::string::npos)
      << report;

  close_window();
  ASSERT_EQ(lorvan("compare '" + (folder / "bob.db").string() + "' '" +
                   (dir_ / "command_line.txt").string() + "'"),
            0);
  EXPECT_EQ(read_file(dir_ / "command_line.txt"), report);
}

// Choosing a folder in the import dialog, even one then cancelled, never moves the program's
// current folder: a database named relative to it stays the file that the reports are kept
// off, whatever name the save dialog gives it. The save dialog opens in the folder last
// chosen in the import dialog.
TEST_F(window_reports, AFolderChosenForImportNeverLetsAReportReplaceTheDatabase) {
  fs::create_directories(dir_ / "db");
  fs::create_directories(dir_ / "texts");
  const fs::path texts = dir_ / "texts";
  const fs::path database = dir_ / "db" / "t.db";
  QDir::setCurrent(QString::fromStdString(dir_.string()));
  {
    lorvan_state filling;
    filling.table = std::make_unique<relation_table>(database);
    ImportRecordFile(filling, ui_, write_records("texts/a.lorvan", {record_line{}}));
  }
  program_ = start_lorvan("db/t.db", &ui_, nullptr);
  TMainForm& form = *program_->main_form;
  form.show();
  EXPECT_EQ(table().path(), database);
  const std::string before = read_file(database);
  const QString shots = QString::fromLatin1(SCREENSHOT_DIR);
  QDir().mkpath(shots);

  // The import dialog: choose the texts' folder, then cancel.
  form.show_modal = [&](QDialog& dialog) {
    dialog.show();
    auto* tree = dialog.findChild<QTreeWidget*>(QStringLiteral("DirectoryListBox1"));
    const auto items = tree->findItems(QStringLiteral("texts"), Qt::MatchExactly | Qt::MatchRecursive);
    ASSERT_EQ(items.size(), 1);
    emit tree->itemActivated(items.front(), 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(form.import_form().folder_path(), texts);
    EXPECT_TRUE(dialog.grab().save(shots + "/import_form_folder_chosen.png"));
    dialog.findChild<QPushButton*>(QStringLiteral("Button2"))->click();
  };
  form.Importnewdiscoursestructures1Click();
  EXPECT_EQ(fs::current_path(), dir_);

  // Each report, saved over the database through the save dialog, is refused.
  QTimer driver;
  int dialogs = 0;
  QObject::connect(&driver, &QTimer::timeout, [&] {
    auto* dialog = dynamic_cast<TSaveDialog*>(QApplication::activeModalWidget());
    if (!dialog) return;
    ++dialogs;
    EXPECT_EQ(dialog->browser().folder_path(), texts);
    if (dialogs == 1) {
      EXPECT_TRUE(dialog->grab().save(shots + "/save_dialog_after_import.png"));
    }
    dialog->confirm_replace = [](const QString&) { return true; };
    dialog->name_edit()->setText(QString::fromStdString(database.string()));
    dialog->findChild<QPushButton*>(QStringLiteral("SaveButton"))->click();
  });
  driver.start(10);
  for (const char* item : {"Savedatabasecontentas1", "Computestatisticsforthedatabase1"}) {
    ui_.messages.clear();
    menu_item(item)->trigger();
    ASSERT_EQ(ui_.messages.size(), 1u) << item;
    EXPECT_EQ(ui_.messages[0], "cannot write " + database.string() +
                                   ": it is the database file (" + database.string() +
                                   "); choose another file")
        << item;
  }
  driver.stop();
  EXPECT_EQ(dialogs, 2);
  EXPECT_EQ(read_file(database), before);
  // Still open, and still the table.
  EXPECT_EQ(table().last_id(), 1);
  close_window();
  const std::string show = "'" + std::string(LORVAN_BIN) + "' --db '" + database.string() +
                           "' show 1 >/dev/null 2>&1";
  EXPECT_EQ(std::system(show.c_str()), 0) << "the database is still a relation table";
}

// The open variant chooses only a file that is there, by its own bytes and without adding
// an extension; a missing one is reported and the dialog stays.
TEST_F(window_reports, OpenDialogChoosesOnlyAFileThatIsThere) {
  const fs::path folder = dir_ / "Gr\xFCn";
  fs::create_directories(folder);
  std::ofstream(folder / "b\xF6" "b") << "no extension";
  TSaveDialog dialog(nullptr, TSaveDialog::purpose::open);
  std::vector<QString> missing;
  dialog.report_missing = [&](const QString& name) { missing.push_back(name); };
  ASSERT_TRUE(dialog.browser().change_folder(folder));
  auto* files = dialog.findChild<QListWidget*>(QStringLiteral("FileListBox1"));
  EXPECT_EQ(files->count(), 0) << "only *.db is listed at first";
  dialog.name_edit()->setText(QStringLiteral("none"));
  dialog.accept();
  EXPECT_EQ(dialog.result(), QDialog::Rejected);
  EXPECT_EQ(missing, std::vector<QString>{QStringLiteral("none")});
  dialog.browser().filters()->setCurrentIndex(1);  // "*.*"
  ASSERT_EQ(files->count(), 1);
  files->setCurrentRow(0);
  dialog.accept();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(dialog.chosen(), (folder / "b\xF6" "b").string());
  EXPECT_EQ(missing.size(), 1u);
}

}  // namespace
}  // namespace lorvan::ui::testing
