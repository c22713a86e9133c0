/*
 * Converts record fields between stored bytes and QString, and lists the byte forms a search must
 * try.
 */
#include "database/ui/text_encoding.h"

#include <QList>

namespace lorvan::ui {

QString decode_field(std::string_view bytes) {
  const auto size = static_cast<qsizetype>(bytes.size());
  return is_utf8(bytes) ? QString::fromUtf8(bytes.data(), size)
                        : QString::fromLatin1(bytes.data(), size);
}

std::optional<std::string> encode_field(const QString& text, text_encoding encoding,
                                        std::vector<char32_t>* unencodable) {
  // Code points, not UTF-16 units, so a surrogate pair counts as one character.
  const QList<uint> codes = text.toUcs4();
  const std::u32string characters(codes.begin(), codes.end());
  return encode_characters(characters, encoding, unencodable);
}

std::vector<std::string> spellings(const QString& text) {
  std::vector<std::string> out{*encode_field(text, text_encoding::utf8)};
  // "é" gives C3 A9, then E9; plain ASCII is identical in both and gives one entry.
  if (auto latin = encode_field(text, text_encoding::latin1); latin && *latin != out.front())
    out.push_back(std::move(*latin));
  return out;
}

}  // namespace lorvan::ui
