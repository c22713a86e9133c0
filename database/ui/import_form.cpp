#include "database/ui/import_form.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QStorageInfo>
#include <QStyle>
#include <QTreeWidget>
#include <algorithm>
#include <exception>
#include <filesystem>
#include <system_error>
#include <utility>
#include <vector>

#include "common/qt/byte_names.h"
#include "database/import.h"  // run_import
#include "database/ui/form_scale.h"
#include "database/ui/guarded_controls.h"
#include "database/ui/text_encoding.h"

namespace lorvan::ui {

namespace {

constexpr auto dialog_caption = "Select files to import";

namespace fs = std::filesystem;

// "*.*" means every file, as it does where the mask comes from, with or without a dot.
// Masks match regardless of letter case.
QRegularExpression name_filter(const QString& mask) {
  return QRegularExpression::fromWildcard(
      mask == QStringLiteral("*.*") ? QStringLiteral("*") : mask, Qt::CaseInsensitive);
}

// Names and paths stay bytes, shared with Tessmark's window (common/qt/byte_names.h).
QByteArray as_bytes(const std::string& text) { return byte_names::to_qbytes(text); }
std::string from_bytes(const QByteArray& bytes) { return byte_names::from_qbytes(bytes); }
std::vector<std::string> names_in(const fs::path& folder, bool folders) {
  return byte_names::names_in(folder,
                              folders ? byte_names::kind::folders : byte_names::kind::files);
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
  take_wheel_only_with_focus(locations_);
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
  take_wheel_only_with_focus(filters_);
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
  std::error_code error;
  change_folder(fs::current_path(error));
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
  const QByteArray bytes = QFile::encodeName(path);
  return change_folder(fs::path(from_bytes(bytes)));
}

QString TImportForm::folder() const { return QFile::decodeName(as_bytes(folder_.native())); }

bool TImportForm::change_folder(const fs::path& path) {
  std::error_code error;
  if (path.empty() || !fs::is_directory(path, error)) return false;
  fs::path absolute = fs::absolute(path, error).lexically_normal();
  if (error) return false;
  if (!absolute.has_filename() && absolute != absolute.root_path())
    absolute = absolute.parent_path();
  fs::current_path(absolute, error);
  if (error) return false;
  folder_ = absolute;
  // The location is the longest root that holds the folder.
  const std::string& folder = folder_.native();
  int best = 0;
  std::size_t best_length = 0;
  for (int i = 0; i < locations_->count(); ++i) {
    std::string root = from_bytes(QFile::encodeName(locations_->itemData(i).toString()));
    const std::size_t length = root.size();
    if (!root.ends_with('/')) root += '/';
    const bool holds = folder + '/' == root || folder.starts_with(root);
    if (holds && length > best_length) {
      best = i;
      best_length = length;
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
  // then the chosen folder's subfolders. Items keep their paths as bytes.
  folders_->clear();
  const QIcon open = style()->standardIcon(QStyle::SP_DirOpenIcon);
  const QIcon closed = style()->standardIcon(QStyle::SP_DirClosedIcon);
  std::vector<fs::path> chain;
  for (fs::path p = folder_;; p = p.parent_path()) {
    chain.insert(chain.begin(), p);
    if (p == p.root_path() || !p.has_relative_path()) break;
  }
  QTreeWidgetItem* parent = nullptr;
  for (const fs::path& path : chain) {
    const QString name = decode_field(parent ? path.filename().native() : path.native());
    auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(folders_);
    item->setText(0, name);
    item->setIcon(0, open);
    item->setData(0, Qt::UserRole, as_bytes(path.native()));
    item->setExpanded(true);
    parent = item;
  }
  folders_->setCurrentItem(parent);
  for (const std::string& name : names_in(folder_, true)) {
    auto* item = new QTreeWidgetItem(parent);
    item->setText(0, decode_field(name));
    item->setIcon(0, closed);
    item->setData(0, Qt::UserRole, as_bytes((folder_ / name).native()));
  }
  parent->setExpanded(true);
  folders_->scrollToItem(parent);
}

void TImportForm::folder_activated(QTreeWidgetItem* item) {
  if (!item) return;
  // The change rebuilds the list, so it waits until the list's own signal has returned.
  const fs::path path(from_bytes(item->data(0, Qt::UserRole).toByteArray()));
  QMetaObject::invokeMethod(
      this, [this, path] { change_folder(path); }, Qt::QueuedConnection);
}

void TImportForm::reload_files() {
  QSet<QByteArray> selected;
  for (const QListWidgetItem* item : files_->selectedItems())
    selected.insert(item->data(Qt::UserRole).toByteArray());
  files_->clear();
  // The import itself refuses names without ".lorvan" in lower case, and says so.
  const QRegularExpression mask = name_filter(filters_->currentData().toString());
  for (const std::string& name : names_in(folder_, false)) {
    const QString shown = decode_field(name);
    if (!mask.match(shown).hasMatch()) continue;
    auto* item = new QListWidgetItem(shown, files_);
    item->setData(Qt::UserRole, as_bytes(name));
    item->setSelected(selected.contains(as_bytes(name)));
  }
}

void TImportForm::showEvent(QShowEvent* event) {
  // Files may have appeared since the last showing (a new conversion); the folder is made
  // current again because the save dialog or another program may have moved it.
  std::error_code error;
  fs::current_path(folder_, error);
  if (error) change_folder(fs::current_path(error));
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
    files.emplace_back(from_bytes(item->data(Qt::UserRole).toByteArray()));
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
