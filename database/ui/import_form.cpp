#include "database/ui/import_form.h"

#include <QComboBox>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>
#include <algorithm>
#include <exception>
#include <filesystem>
#include <functional>
#include <system_error>
#include <vector>

#include "common/qt/folder_browser.h"
#include "database/import.h"  // run_import
#include "database/ui/form_scale.h"
#include "database/ui/text_encoding.h"

namespace lorvan::ui {

namespace {

constexpr auto dialog_caption = "Select files to import";

namespace fs = std::filesystem;

}  // namespace

TImportForm::TImportForm(lorvan_state& state, lorvan_ui& ui, fs::path& last_folder, QWidget* parent)
    : QDialog(parent), state_(state), ui_(ui), last_folder_(last_folder) {
  setObjectName(QStringLiteral("ImportForm"));
  setWindowTitle(QString::fromLatin1(dialog_caption));
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint |
                 Qt::MSWindowsFixedSizeDialogHint);

  // The import itself refuses names without ".lorvan" in lower case, and says so.
  browser_ = new folder_browser(this,
                                {{QStringLiteral("Lorvan files"), QStringLiteral("*.lorvan")},
                                 {QStringLiteral("All files"), QStringLiteral("*.*")}},
                                281);
  browser_->files()->setSelectionMode(QAbstractItemView::ExtendedSelection);
  import_ = new QPushButton(QStringLiteral("Import"), this);
  import_->setObjectName(QStringLiteral("Button1"));
  place(import_, 142, 328, 75, 25);
  // Beside the buttons, shown only once an import runs long enough to report its progress.
  progress_ = new QProgressBar(this);
  progress_->setObjectName(QStringLiteral("ProgressBar1"));
  progress_->setRange(0, 1000);
  progress_->setTextVisible(false);
  place(progress_, 8, 332, 126, 17);
  progress_->hide();
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
  cancel->setObjectName(QStringLiteral("Button2"));
  place(cancel, 224, 328, 75, 25);
  // Enter in the file list should not start an import by accident.
  import_->setAutoDefault(false);
  cancel->setAutoDefault(false);

  connect(import_, &QPushButton::clicked, this, [this] { Button1Click(); });
  connect(cancel, &QPushButton::clicked, this, [this] { Button2Click(); });

  setTabOrder(browser_->locations(), browser_->folders());
  setTabOrder(browser_->folders(), browser_->files());
  setTabOrder(browser_->files(), browser_->filters());
  setTabOrder(browser_->filters(), import_);
  setTabOrder(import_, cancel);

  std::error_code error;
  change_folder(fs::current_path(error));
  // The current folder stays where the program started: the database and the texts may be
  // named relative to it. A folder chosen here is only remembered for the other dialogs.
  browser_->accept_folder = [this](const fs::path& folder) {
    last_folder_ = folder;
    return true;
  };
  setFixedSize(scaled(440), scaled(360));
}

bool TImportForm::change_folder(const QString& path) { return browser_->change_folder(path); }

bool TImportForm::change_folder(const fs::path& path) { return browser_->change_folder(path); }

const fs::path& TImportForm::folder_path() const { return browser_->folder_path(); }

QString TImportForm::folder() const { return browser_->folder(); }

void TImportForm::reload_files() { browser_->reload_files(); }

void TImportForm::showEvent(QShowEvent* event) {
  // Folders and files may have appeared or gone since the last showing (a new conversion),
  // so the folder is read again; the selected names stay selected. A folder that has gone
  // gives way to the one the program started in.
  std::vector<QByteArray> selected;
  for (const QListWidgetItem* item : browser_->files()->selectedItems())
    selected.push_back(item->data(Qt::UserRole).toByteArray());
  const std::function<bool(const fs::path&)> remember = std::move(browser_->accept_folder);
  std::error_code error;
  if (!change_folder(folder_path())) change_folder(fs::current_path(error));
  browser_->accept_folder = remember;
  for (int row = 0; row < browser_->files()->count(); ++row) {
    QListWidgetItem* item = browser_->files()->item(row);
    const QByteArray name = item->data(Qt::UserRole).toByteArray();
    item->setSelected(std::find(selected.begin(), selected.end(), name) != selected.end());
  }
  QDialog::showEvent(event);
}

void TImportForm::Button1Click() {
  last_folder_ = folder_path();
  setEnabled(false);
  import_->setText(QStringLiteral("Wait..."));
  import_->repaint();
  std::vector<std::filesystem::path> files;
  for (int row = 0; row < browser_->files()->count(); ++row) {
    const QListWidgetItem* item = browser_->files()->item(row);
    if (!item->isSelected()) continue;
    files.emplace_back(folder_browser::name_of(item));
  }
  // The same run as `lorvan import`: each failing file ends with its message and the other
  // selected files still come in; the search lists are refilled and "Done!" is shown.
  try {
    // Named as the list shows them, and opened in the dialog's folder: the current folder is
    // not the dialog's.
    run_import(
        state_, ui_, files,
        [this](const std::string& caption) {
          setWindowTitle(decode_field(caption));
          repaint();
        },
        [this](const import_progress& p) {
          const double in_file = p.records ? double(p.records_done) / double(p.records) : 1.0;
          if (!progress_->isVisible()) progress_->show();
          progress_->setValue(int(1000.0 * (double(p.file) + in_file) / double(p.files)));
          progress_->repaint();
        },
        folder_path());
  } catch (const std::exception& error) {
    ui_.show_message(error.what());
  }
  progress_->hide();
  progress_->setValue(0);
  import_->setText(QStringLiteral("Import"));
  import_->repaint();
  setWindowTitle(QString::fromLatin1(dialog_caption));
  setEnabled(true);
}

void TImportForm::Button2Click() { reject(); }

}  // namespace lorvan::ui
