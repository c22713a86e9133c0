#include "database/ui/text_encoding.h"

#include <QList>
#include <algorithm>

namespace lorvan::ui {

QString decode_field(std::string_view bytes) {
  const auto size = static_cast<qsizetype>(bytes.size());
  return is_utf8(bytes) ? QString::fromUtf8(bytes.data(), size)
                        : QString::fromLatin1(bytes.data(), size);
}

std::optional<std::string> encode_field(const QString& text, text_encoding encoding,
                                        std::vector<char32_t>* unencodable) {
  if (encoding == text_encoding::utf8) {
    const QByteArray bytes = text.toUtf8();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
  }
  std::string bytes;
  bool whole = true;
  for (const uint code : text.toUcs4()) {
    const auto c = static_cast<char32_t>(code);
    if (c <= 0xFF) {
      bytes += static_cast<char>(static_cast<unsigned char>(c));
      continue;
    }
    whole = false;
    if (!unencodable) break;
    if (std::find(unencodable->begin(), unencodable->end(), c) == unencodable->end())
      unencodable->push_back(c);
  }
  if (!whole) return std::nullopt;
  return bytes;
}

std::vector<std::string> spellings(const QString& text) {
  std::vector<std::string> out{*encode_field(text, text_encoding::utf8)};
  if (auto latin = encode_field(text, text_encoding::latin1); latin && *latin != out.front())
    out.push_back(std::move(*latin));
  return out;
}

}  // namespace lorvan::ui
