#include "database/ui/import_form.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QSet>
#include <QStorageInfo>
#include <QStyle>
#include <QTreeWidget>
#include <exception>
#include <filesystem>
#include <vector>

#include "database/import.h"  // run_import
#include "database/ui/form_scale.h"

namespace lorvan::ui {

namespace {

constexpr auto dialog_caption = "Select files to import";

// "*.*" means every file, as it does where the mask comes from, with or without a dot.
QStringList name_filters(const QString& mask) {
  return mask == QStringLiteral("*.*") ? QStringList{QStringLiteral("*")} : QStringList{mask};
}

}  // namespace

TImportForm::TImportForm(lorvan_state& state, lorvan_ui& ui, QWidget* parent)
    : QDialog(parent), state_(state), ui_(ui) {
  setObjectName(QStringLiteral("ImportForm"));
  setWindowTitle(QString::fromLatin1(dialog_caption));
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint |
                 Qt::MSWindowsFixedSizeDialogHint);

  locations_ = new QComboBox(this);
  locations_->setObjectName(QStringLiteral("DriveComboBox1"));
  place(locations_, 8, 8, 209, 19);
  folders_ = new QTreeWidget(this);
  folders_->setObjectName(QStringLiteral("DirectoryListBox1"));
  folders_->setHeaderHidden(true);
  folders_->setRootIsDecorated(false);
  folders_->setItemsExpandable(false);  // the chain always shows whole
  folders_->setIndentation(scaled(10));
  place(folders_, 8, 32, 209, 281);
  files_ = new QListWidget(this);
  files_->setObjectName(QStringLiteral("FileListBox1"));
  files_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  place(files_, 224, 8, 209, 281);
  filters_ = new QComboBox(this);
  filters_->setObjectName(QStringLiteral("FilterComboBox1"));
  filters_->addItem(QStringLiteral("Lorvan files"), QStringLiteral("*.lorvan"));
  filters_->addItem(QStringLiteral("All files"), QStringLiteral("*.*"));
  place(filters_, 224, 292, 209, 21);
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
  connect(filters_, &QComboBox::currentIndexChanged, this, [this] { reload_files(); });
  connect(folders_, &QTreeWidget::itemActivated, this,
          [this](QTreeWidgetItem* item) { folder_activated(item); });
  connect(locations_, &QComboBox::activated, this,
          [this](int index) { change_folder(locations_->itemData(index).toString()); });

  setTabOrder(locations_, folders_);
  setTabOrder(folders_, files_);
  setTabOrder(files_, filters_);
  setTabOrder(filters_, import_);
  setTabOrder(import_, cancel);

  fill_locations();
  change_folder(QDir::currentPath());
  setFixedSize(scaled(440), scaled(360));
}

void TImportForm::fill_locations() {
  // The places a record file may be under: the root, the home folder, mounted media.
  QStringList roots{QStringLiteral("/"), QDir::homePath()};
  for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
    const QString root = volume.rootPath();
    if (volume.isValid() && volume.isReady() &&
        (root.startsWith(QStringLiteral("/media/")) || root.startsWith(QStringLiteral("/mnt/")) ||
         root.startsWith(QStringLiteral("/run/media/"))) &&
        !roots.contains(root)) {
      roots << root;
    }
  }
  const QIcon icon = style()->standardIcon(QStyle::SP_DriveHDIcon);
  for (const QString& root : roots) locations_->addItem(icon, root, root);
}

bool TImportForm::change_folder(const QString& path) {
  const QDir dir(path);
  if (!dir.exists() || !QDir::setCurrent(dir.absolutePath())) return false;
  folder_ = QDir::cleanPath(dir.absolutePath());
  // The location is the longest root that holds the folder.
  int best = 0, best_length = -1;
  for (int i = 0; i < locations_->count(); ++i) {
    const QString root = locations_->itemData(i).toString();
    const bool holds =
        folder_ == root || folder_.startsWith(root.endsWith('/') ? root : root + '/');
    if (holds && root.size() > best_length) {
      best = i;
      best_length = root.size();
    }
  }
  locations_->setCurrentIndex(best);
  fill_folders();
  files_->clear();
  reload_files();
  return true;
}

void TImportForm::fill_folders() {
  // The chain of folders from the root down to the chosen one, each inside the one before,
  // then the chosen folder's subfolders.
  folders_->clear();
  const QIcon open = style()->standardIcon(QStyle::SP_DirOpenIcon);
  const QIcon closed = style()->standardIcon(QStyle::SP_DirClosedIcon);
  QStringList chain;
  for (QDir dir(folder_);;) {
    chain.prepend(dir.absolutePath());
    if (dir.isRoot() || !dir.cdUp()) break;
  }
  QTreeWidgetItem* parent = nullptr;
  for (const QString& path : chain) {
    const QString name = parent ? QDir(path).dirName() : path;
    auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(folders_);
    item->setText(0, name);
    item->setIcon(0, open);
    item->setData(0, Qt::UserRole, path);
    item->setExpanded(true);
    parent = item;
  }
  folders_->setCurrentItem(parent);
  const QDir dir(folder_);
  for (const QString& name : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
    auto* item = new QTreeWidgetItem(parent);
    item->setText(0, name);
    item->setIcon(0, closed);
    item->setData(0, Qt::UserRole, dir.filePath(name));
  }
  parent->setExpanded(true);
  folders_->scrollToItem(parent);
}

void TImportForm::folder_activated(QTreeWidgetItem* item) {
  if (!item) return;
  // The change rebuilds the list, so it waits until the list's own signal has returned.
  const QString path = item->data(0, Qt::UserRole).toString();
  QMetaObject::invokeMethod(
      this, [this, path] { change_folder(path); }, Qt::QueuedConnection);
}

void TImportForm::reload_files() {
  QSet<QString> selected;
  for (const QListWidgetItem* item : files_->selectedItems()) selected.insert(item->text());
  files_->clear();
  const QString mask = filters_->currentData().toString();
  // Masks match regardless of letter case; the import itself refuses names without
  // ".lorvan" in lower case, and says so.
  const QStringList names =
      QDir(folder_).entryList(name_filters(mask), QDir::Files | QDir::Hidden, QDir::Name);
  for (const QString& name : names) {
    auto* item = new QListWidgetItem(name, files_);
    item->setSelected(selected.contains(name));
  }
}

void TImportForm::showEvent(QShowEvent* event) {
  // Files may have appeared since the last showing (a new conversion); the folder is made
  // current again because the save dialog or another program may have moved it.
  if (!QDir::setCurrent(folder_)) change_folder(QDir::currentPath());
  reload_files();
  QDialog::showEvent(event);
}

void TImportForm::Button1Click() {
  setEnabled(false);
  import_->setText(QStringLiteral("Wait..."));
  import_->repaint();
  std::vector<std::filesystem::path> files;
  for (int row = 0; row < files_->count(); ++row) {
    const QListWidgetItem* item = files_->item(row);
    if (!item->isSelected()) continue;
    const QByteArray name = QFile::encodeName(item->text());
    files.emplace_back(std::string(name.constData(), std::size_t(name.size())));
  }
  // The same run as `lorvan import`: each failing file ends with its message and the other
  // selected files still come in; the search lists are refilled and "Done!" is shown.
  try {
    run_import(
        state_, ui_, files,
        [this](const std::string& caption) {
          setWindowTitle(QFile::decodeName(QByteArray::fromStdString(caption)));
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
