#include "database/ui/import_form.h"

#include <QComboBox>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>
#include <exception>
#include <filesystem>
#include <system_error>
#include <vector>

#include "database/import.h"  // run_import
#include "database/ui/folder_browser.h"
#include "database/ui/form_scale.h"
#include "database/ui/text_encoding.h"

namespace lorvan::ui {

namespace {

constexpr auto dialog_caption = "Select files to import";

namespace fs = std::filesystem;

}  // namespace

TImportForm::TImportForm(lorvan_state& state, lorvan_ui& ui, QWidget* parent)
    : QDialog(parent), state_(state), ui_(ui) {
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
  // The names are imported relative to the folder, as the dialog has always resolved them.
  browser_->accept_folder = [](const fs::path& folder) {
    std::error_code error;
    fs::current_path(folder, error);
    return !error;
  };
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
  setFixedSize(scaled(440), scaled(360));
}

bool TImportForm::change_folder(const QString& path) { return browser_->change_folder(path); }

bool TImportForm::change_folder(const fs::path& path) { return browser_->change_folder(path); }

const fs::path& TImportForm::folder_path() const { return browser_->folder_path(); }

QString TImportForm::folder() const { return browser_->folder(); }

void TImportForm::reload_files() { browser_->reload_files(); }

void TImportForm::showEvent(QShowEvent* event) {
  // Files may have appeared since the last showing (a new conversion); the folder is made
  // current again because the save dialog or another program may have moved it.
  std::error_code error;
  fs::current_path(browser_->folder_path(), error);
  if (error) change_folder(fs::current_path(error));
  reload_files();
  QDialog::showEvent(event);
}

void TImportForm::Button1Click() {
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
        });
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
