#include "converter/ui/file_selection.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>

namespace tessmark {

namespace {

// Mounts of the system itself rather than places where a user keeps files.
bool is_system_mount(const QString& root) {
  static const char* const prefixes[] = {"/proc", "/sys",     "/dev", "/run", "/snap",
                                         "/boot", "/var/lib", "/etc", "/usr"};
  if (root.startsWith(QStringLiteral("/run/media/"))) return false;
  for (const char* prefix : prefixes) {
    if (path_is_under(root, QString::fromLatin1(prefix))) return true;
  }
  return false;
}

}  // namespace

bool path_is_under(const QString& directory, const QString& base) {
  if (directory == base) return true;
  const QString prefix = base.endsWith(QLatin1Char('/')) ? base : base + QLatin1Char('/');
  return directory.startsWith(prefix);
}

std::vector<location> list_locations() {
  std::vector<location> result;
  auto add = [&result](const QString& label, const QString& path) {
    for (const location& known : result) {
      if (known.path == path) return;
    }
    result.push_back({label, path});
  };
  add(QStringLiteral("/"), QDir::rootPath());
  add(QStringLiteral("Home (%1)").arg(QDir::homePath()), QDir::homePath());
  for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
    const QString root = volume.rootPath();
    if (!volume.isValid() || !volume.isReady() || is_system_mount(root)) continue;
    if (!QFileInfo(root).isDir()) continue;
    const QString name = volume.displayName();
    add(name == root ? root : QStringLiteral("%1 (%2)").arg(name, root), root);
  }
  return result;
}

int best_location(const std::vector<location>& locations, const QString& directory) {
  int best = 0;
  qsizetype best_length = -1;
  for (std::size_t i = 0; i < locations.size(); ++i) {
    const QString& path = locations[i].path;
    if (path_is_under(directory, path) && path.size() > best_length) {
      best = static_cast<int>(i);
      best_length = path.size();
    }
  }
  return best;
}

QStringList directory_chain(const QString& base, const QString& directory) {
  QStringList chain;
  QString current = QDir::cleanPath(directory);
  const QString top = QDir::cleanPath(base);
  while (true) {
    chain.prepend(current);
    if (current == top) break;
    const QString parent = QFileInfo(current).path();
    if (parent == current) break;  // reached the root without meeting the base
    current = parent;
  }
  return chain;
}

QStringList subdirectories(const QString& directory) {
  return QDir(directory).entryList(QDir::Dirs | QDir::NoDotAndDotDot,
                                   QDir::Name | QDir::IgnoreCase);
}

QStringList matching_files(const QString& directory, const QString& pattern) {
  const QString filter = pattern == QStringLiteral("*.*") ? QStringLiteral("*") : pattern;
  return QDir(directory).entryList(QStringList{filter}, QDir::Files, QDir::Name | QDir::IgnoreCase);
}

}  // namespace tessmark
