/*
 * Keeps a location box, a folder tree, a file list and a mask box in step with one current folder,
 * folder_. A chosen location, an activated folder and a caller's request all end in
 * change_folder(path), which checks the path, sets folder_, selects the matching location and
 * refills both lists. A new mask only lists the files again. Tree and file items carry their path
 * or name as bytes in Qt::UserRole, and that data is read back instead of the text shown. folder_
 * is empty until the first change_folder that succeeds.
 */
#include "common/qt/folder_browser.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QRegularExpression>
#include <QSet>
#include <QStorageInfo>
#include <QStyle>
#include <QTreeWidget>
#include <algorithm>
#include <system_error>

#include "common/qt/byte_names.h"
#include "common/qt/form_scale.h"
#include "common/qt/wheel_focus.h"

namespace qt_common {

namespace {

namespace fs = std::filesystem;

// "*.*" means every file, as it does where the mask comes from, with or without a dot.
// Masks match regardless of letter case.
QRegularExpression name_filter(const QString& mask) {
  // The pattern is anchored at both ends: "*.txt" matches "A.TXT" but not "a.txt.bak".
  return QRegularExpression::fromWildcard(
      mask == QStringLiteral("*.*") ? QStringLiteral("*") : mask, Qt::CaseInsensitive);
}

// Names and paths stay bytes, listed as Tessmark's window lists them.
QByteArray as_bytes(const std::string& text) { return byte_names::to_qbytes(text); }
std::string from_bytes(const QByteArray& bytes) { return byte_names::from_qbytes(bytes); }
std::vector<std::string> names_in(const fs::path& folder, bool folders) {
  return byte_names::names_in(folder,
                              folders ? byte_names::kind::folders : byte_names::kind::files);
}

}  // namespace

folder_browser::folder_browser(QWidget* parent, const std::vector<filter>& filters,
                               int files_height)
    : QObject(parent) {
  locations_ = new QComboBox(parent);
  locations_->setObjectName(QStringLiteral("DriveComboBox1"));
  place(locations_, 8, 8, 209, 19);
  take_wheel_only_with_focus(locations_);
  folders_ = new QTreeWidget(parent);
  folders_->setObjectName(QStringLiteral("DirectoryListBox1"));
  place(folders_, 8, 32, 209, 281);
  folders_->setHeaderHidden(true);
  folders_->setRootIsDecorated(false);
  folders_->setItemsExpandable(false);  // the chain always shows whole
  folders_->setIndentation(scaled(10));
  files_ = new QListWidget(parent);
  files_->setObjectName(QStringLiteral("FileListBox1"));
  place(files_, 224, 8, 209, files_height);
  filters_ = new QComboBox(parent);
  filters_->setObjectName(QStringLiteral("FilterComboBox1"));
  place(filters_, 224, 292, 209, 21);
  for (const auto& [caption, mask] : filters) filters_->addItem(caption, mask);
  take_wheel_only_with_focus(filters_);

  // Connected after the masks are added: adding the first one changes the current index, and
  // reload_files would then run with no folder set.
  connect(filters_, &QComboBox::currentIndexChanged, this, [this] { reload_files(); });
  connect(folders_, &QTreeWidget::itemActivated, this,
          [this](QTreeWidgetItem* item) { folder_activated(item); });
  connect(locations_, &QComboBox::activated, this,
          [this](int index) { change_folder(locations_->itemData(index).toString()); });
  fill_locations();
}

void folder_browser::fill_locations() {
  // The places a file may be under: the root, the home folder, mounted media.
  QStringList roots{QStringLiteral("/"), QDir::homePath()};
  for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
    const QString root = volume.rootPath();
    // A home folder that is itself a mount under /mnt is already in the list and is not added
    // twice.
    if (volume.isValid() && volume.isReady() &&
        (root.startsWith(QStringLiteral("/media/")) || root.startsWith(QStringLiteral("/mnt/")) ||
         root.startsWith(QStringLiteral("/run/media/"))) &&
        !roots.contains(root)) {
      roots << root;
    }
  }
  const QIcon icon = locations_->style()->standardIcon(QStyle::SP_DriveHDIcon);
  for (const QString& root : roots) locations_->addItem(icon, root, root);
}

bool folder_browser::change_folder(const QString& path) {
  const QByteArray bytes = QFile::encodeName(path);
  return change_folder(fs::path(from_bytes(bytes)));
}

QString folder_browser::folder() const { return QFile::decodeName(as_bytes(folder_.native())); }

std::string folder_browser::name_of(const QListWidgetItem* item) {
  return from_bytes(item->data(Qt::UserRole).toByteArray());
}

// folder_ and the lists change only after every check has passed, so a false result leaves them as
// they were. accept_folder is asked last because it may act on the folder, and it gets the
// absolute, normalized path.
bool folder_browser::change_folder(const fs::path& path) {
  std::error_code error;
  if (path.empty() || !fs::is_directory(path, error)) return false;
  fs::path absolute = fs::absolute(path, error).lexically_normal();
  if (error) return false;
  // A trailing slash leaves an empty last component: "/home/a/" becomes "/home/a" here. The root
  // "/" has no file name either, but must stay as it is.
  if (!absolute.has_filename() && absolute != absolute.root_path())
    absolute = absolute.parent_path();
  if (accept_folder && !accept_folder(absolute)) return false;
  folder_ = absolute;
  // The location is the longest root that holds the folder.
  const std::string& folder = folder_.native();
  int best = 0;
  std::size_t best_length = 0;
  for (int i = 0; i < locations_->count(); ++i) {
    std::string root = from_bytes(QFile::encodeName(locations_->itemData(i).toString()));
    const std::size_t length = root.size();
    if (!root.ends_with('/')) root += '/';
    // Both sides are compared with a closing slash, so "/media/usb" holds "/media/usb" and
    // "/media/usb/x" but not "/media/usb2". "/" holds every folder and, being one character long,
    // gives way to any longer root that matches.
    const bool holds = folder + '/' == root || folder.starts_with(root);
    if (holds && length > best_length) {
      best = i;
      best_length = length;
    }
  }
  locations_->setCurrentIndex(best);
  fill_folders();
  // Emptied first, or reload_files would carry the selection over to files of the same name in the
  // new folder.
  files_->clear();
  reload_files();
  return true;
}

void folder_browser::fill_folders() {
  // The chain of folders from the root down to the chosen one, each inside the one before,
  // then the chosen folder's subfolders. Items keep their paths as bytes.
  folders_->clear();
  const QIcon open = folders_->style()->standardIcon(QStyle::SP_DirOpenIcon);
  const QIcon closed = folders_->style()->standardIcon(QStyle::SP_DirClosedIcon);
  std::vector<fs::path> chain;
  // Walks upwards and inserts at the front: "/home/a" gives "/", "/home", "/home/a". The root is
  // its own parent, so the loop must stop there.
  for (fs::path p = folder_;; p = p.parent_path()) {
    chain.insert(chain.begin(), p);
    if (p == p.root_path() || !p.has_relative_path()) break;
  }
  QTreeWidgetItem* parent = nullptr;
  for (const fs::path& path : chain) {
    const QString name = byte_names::shown(parent ? path.filename().native() : path.native());
    auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(folders_);
    item->setText(0, name);
    item->setIcon(0, open);
    item->setData(0, Qt::UserRole, as_bytes(path.native()));
    item->setExpanded(true);
    parent = item;
  }
  // The chain holds at least folder_ itself, so parent is now the chosen folder's item and not
  // null.
  folders_->setCurrentItem(parent);
  for (const std::string& name : names_in(folder_, true)) {
    auto* item = new QTreeWidgetItem(parent);
    item->setText(0, byte_names::shown(name));
    item->setIcon(0, closed);
    item->setData(0, Qt::UserRole, as_bytes((folder_ / name).native()));
  }
  parent->setExpanded(true);
  folders_->scrollToItem(parent);
}

void folder_browser::folder_activated(QTreeWidgetItem* item) {
  if (!item) return;
  // The change rebuilds the list, so it waits until the list's own signal has returned.
  const fs::path path(from_bytes(item->data(0, Qt::UserRole).toByteArray()));
  // The path goes along by value, because fill_folders deletes the item. With `this` as context,
  // the call is dropped if the browser is gone by then.
  QMetaObject::invokeMethod(
      this, [this, path] { change_folder(path); }, Qt::QueuedConnection);
}

void folder_browser::reload_files() {
  // The selected names are copied out before clear() deletes their items, and are compared as
  // bytes, since two different names can be shown alike.
  QSet<QByteArray> selected;
  for (const QListWidgetItem* item : files_->selectedItems())
    selected.insert(item->data(Qt::UserRole).toByteArray());
  files_->clear();
  const QRegularExpression mask = name_filter(filters_->currentData().toString());
  for (const std::string& name : names_in(folder_, false)) {
    const QString shown = byte_names::shown(name);
    if (!mask.match(shown).hasMatch()) continue;
    auto* item = new QListWidgetItem(shown, files_);
    item->setData(Qt::UserRole, as_bytes(name));
    item->setSelected(selected.contains(as_bytes(name)));
  }
}

}  // namespace qt_common
