/*
 * Lists a folder's entries as raw name bytes, sorted by the text shown for them, so that a name
 * that is not UTF-8 still leads to its file.
 */
#include "common/qt/byte_names.h"

#include <algorithm>
#include <system_error>
#include <utility>

#include "common/utf8.h"

namespace byte_names {

namespace fs = std::filesystem;

QString shown(std::string_view bytes) {
  const auto size = static_cast<qsizetype>(bytes.size());
  // Latin-1 has a character for every byte: a lone E9 shows as é.
  return utf8::is_utf8(bytes) ? QString::fromUtf8(bytes.data(), size)
                              : QString::fromLatin1(bytes.data(), size);
}

QByteArray to_qbytes(std::string_view bytes) {
  return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

std::string from_qbytes(const QByteArray& bytes) {
  return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

std::vector<std::string> names_in(const fs::path& folder, kind what, Qt::CaseSensitivity order) {
  std::vector<std::pair<QString, std::string>> found;
  std::error_code error;
  // A folder that cannot be opened gives an empty list; an error midway keeps the names found so
  // far.
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    std::string name = it->path().filename().native();
    // Kept apart from `error`, so that an entry whose type cannot be read is skipped without
    // ending the loop.
    std::error_code kind_error;
    if (what == kind::folders) {
      if (name.starts_with('.') || !it->is_directory(kind_error)) continue;
    } else if (!it->is_regular_file(kind_error)) {
      continue;
    }
    found.emplace_back(shown(name), std::move(name));
  }
  std::sort(found.begin(), found.end(), [order](const auto& a, const auto& b) {
    const int by_name = QString::compare(a.first, b.first, order);
    // Ignoring case, "a" and "A" tie; their bytes then put "A" first, whatever order the folder
    // gave.
    return by_name != 0 ? by_name < 0 : a.second < b.second;
  });
  std::vector<std::string> names;
  names.reserve(found.size());
  for (auto& [text, name] : found) names.push_back(std::move(name));
  return names;
}

}  // namespace byte_names
