// Folder and file names as both windows list them. The system keeps a name as bytes, UTF-8
// today and ISO-8859-1 in older folders; Qt's own listing drops or garbles a name that is not
// valid UTF-8, and such a folder could be neither shown nor opened. Here names stay bytes, are
// shown in whichever of the two encodings their bytes are, and come back unchanged.
#pragma once

#include <QByteArray>
#include <QString>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace byte_names {

// The bytes as text: UTF-8 when they are valid UTF-8, ISO-8859-1 otherwise.
QString shown(std::string_view bytes);

// Bytes kept in a QByteArray (an item's data, say) and back, unchanged.
QByteArray to_qbytes(std::string_view bytes);
std::string from_qbytes(const QByteArray& bytes);

enum class kind { folders, files };

// The names of the folders (hidden ones left out) or of the regular files in `folder`, as
// bytes, in the order of their shown names. Entries that cannot be read are left out.
std::vector<std::string> names_in(const std::filesystem::path& folder, kind what,
                                  Qt::CaseSensitivity order = Qt::CaseSensitive);

}  // namespace byte_names
