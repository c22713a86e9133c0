/*
 * Lists what a user can browse when picking files: starting locations, the folders leading down to
 * a directory, and the subfolders and matching files inside it. No state is kept between calls, so
 * a location index holds only for the list it was computed from. Paths and names stay in their
 * file system form; Qt strings serve for labels and for matching masks.
 */
#include "converter/ui/file_selection.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStorageInfo>
#include <algorithm>
#include <set>

#include "common/qt/byte_names.h"

namespace tessmark {

namespace fs = std::filesystem;

namespace {

// Mounts of the system itself rather than places where a user keeps files.
bool is_system_mount(const fs::path& root) {
  static const char* const prefixes[] = {"/proc", "/sys",     "/dev", "/run", "/snap",
                                         "/boot", "/var/lib", "/etc", "/usr"};
  // Has to precede the loop: /run/media/u/disk lies under "/run" and would be dropped as a system
  // mount. /run/media itself still falls through and is dropped.
  if (path_is_under(root, "/run/media") && root != "/run/media") return false;
  for (const char* prefix : prefixes) {
    if (path_is_under(root, prefix)) return true;
  }
  return false;
}

fs::path from_qt(const QString& path) {
  return fs::path(byte_names::from_qbytes(QFile::encodeName(path)));
}

}  // namespace

// Compares text only, so both paths should be normalised first. The added slash keeps /usrlocal
// from counting as under /usr; a base of "/" already ends in one.
bool path_is_under(const fs::path& directory, const fs::path& base) {
  const std::string& d = directory.native();
  std::string b = base.native();
  if (d == b) return true;
  if (!b.ends_with('/')) b += '/';
  return d.starts_with(b);
}

std::vector<location> list_locations() {
  std::vector<location> result;
  auto add = [&result](const QString& label, const fs::path& path) {
    // The first label for a path wins, so the root volume met again among the mounts does not add
    // a second "/".
    for (const location& known : result) {
      if (known.path == path) return;
    }
    result.push_back({label, path});
  };
  add(QStringLiteral("/"), from_qt(QDir::rootPath()));
  add(QStringLiteral("Home (%1)").arg(QDir::homePath()), from_qt(QDir::homePath()));
  for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
    const QString root = volume.rootPath();
    if (!volume.isValid() || !volume.isReady() || is_system_mount(from_qt(root))) continue;
    if (!QFileInfo(root).isDir()) continue;
    const QString name = volume.displayName();
    add(name == root ? root : QStringLiteral("%1 (%2)").arg(name, root), from_qt(root));
  }
  return result;
}

// The longest containing path wins: for /home/u/docs, "/home/u" beats "/". Index 0 is also the
// result when nothing matches or the list is empty.
int best_location(const std::vector<location>& locations, const fs::path& directory) {
  int best = 0;
  std::size_t best_length = 0;
  bool found = false;
  for (std::size_t i = 0; i < locations.size(); ++i) {
    const fs::path& path = locations[i].path;
    if (path_is_under(directory, path) && (!found || path.native().size() > best_length)) {
      best = static_cast<int>(i);
      best_length = path.native().size();
      found = true;
    }
  }
  return best;
}

// Outermost first: base /home and directory /home/u/docs give /home, /home/u, /home/u/docs. A base
// that is not an ancestor gives the chain from the root.
std::vector<fs::path> directory_chain(const fs::path& base, const fs::path& directory) {
  std::vector<fs::path> chain;
  fs::path current = directory.lexically_normal();
  // Normalising keeps a trailing slash, and the parent of "/home/u/" is "/home/u", which would
  // list that folder twice.
  if (current.has_relative_path() && !current.has_filename()) current = current.parent_path();
  const fs::path top = base.lexically_normal();
  while (true) {
    chain.insert(chain.begin(), current);
    if (current == top) break;
    const fs::path parent = current.parent_path();
    if (parent == current) break;  // reached the root without meeting the base
    current = parent;
  }
  return chain;
}

std::vector<std::string> subdirectories(const fs::path& directory) {
  return byte_names::names_in(directory, byte_names::kind::folders, Qt::CaseInsensitive);
}

std::vector<std::string> matching_files(const fs::path& directory, const QString& pattern,
                                        const std::vector<std::string>& output_suffixes) {
  std::vector<QRegularExpression> masks;
  // Masks are alternatives; a blank pattern yields none, so no file matches.
  for (const QString& mask : pattern.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
    masks.push_back(QRegularExpression::fromWildcard(
        mask == QStringLiteral("*.*") ? QStringLiteral("*") : mask, Qt::CaseInsensitive));
  }
  const std::vector<std::string> all =
      byte_names::names_in(directory, byte_names::kind::files, Qt::CaseInsensitive);
  const std::set<std::string> present(all.begin(), all.end());
  // Hidden only while its input is present: with suffix ".x", "a.rs3.x" is left out if "a.rs3"
  // exists.
  auto is_output = [&](const std::string& name) {
    for (const std::string& suffix : output_suffixes) {
      if (name.size() > suffix.size() && name.ends_with(suffix) &&
          present.contains(name.substr(0, name.size() - suffix.size())))
        return true;
    }
    return false;
  };
  std::vector<std::string> names;
  for (const std::string& name : all) {
    if (name.starts_with('.') || is_output(name)) continue;
    const QString shown = byte_names::shown(name);
    if (std::any_of(masks.begin(), masks.end(), [&shown](const QRegularExpression& mask) {
          return mask.match(shown).hasMatch();
        }))
      names.push_back(name);
  }
  return names;
}

}  // namespace tessmark
