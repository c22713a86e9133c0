/*
 * Converts texts between bytes and code points. The validity check and the decoder both step
 * through a text with the same two helpers, one sizing a sequence by its lead byte and one
 * checking and decoding it, so they agree on what is well-formed. Conversion to ISO-8859-1 builds
 * on the decoder, and conversion from it on the encoder.
 */
#include "common/utf8.h"

#include <cstdint>
#include <cstring>

namespace utf8 {

namespace {

// Length of the sequence starting with lead byte c, 0 for a byte that cannot lead one.
std::size_t sequence_length(unsigned char c) {
  if (c < 0x80) return 1;
  // 0xC0 and 0xC1 are left out because they could only lead overlong forms of ASCII.
  if (c >= 0xC2 && c <= 0xDF) return 2;
  if (c >= 0xE0 && c <= 0xEF) return 3;
  if (c >= 0xF0 && c <= 0xF4) return 4;
  return 0;
}

// Decodes the sequence at bytes[i]; returns false when it is cut off, malformed, overlong,
// a surrogate or past U+10FFFF.
bool decode_at(std::string_view bytes, std::size_t i, std::size_t length, char32_t& code) {
  const auto lead = static_cast<unsigned char>(bytes[i]);
  if (length == 1) {
    code = lead;
    return true;
  }
  // Length 0 must fail here, or the callers' loops would never advance.
  if (length == 0 || i + length > bytes.size()) return false;
  // Keeps the lead's payload bits: E2 82 AC gives 0x2, then 0x82, then 0x20AC.
  code = lead & (0x7F >> length);
  for (std::size_t k = 1; k < length; ++k) {
    const auto d = static_cast<unsigned char>(bytes[i + k]);
    if ((d & 0xC0) != 0x80) return false;
    code = (code << 6) | (d & 0x3F);
  }
  return !((length == 3 && code < 0x800) || (length == 4 && code < 0x10000) || code > 0x10FFFF ||
           (code >= 0xD800 && code <= 0xDFFF));
}

}  // namespace

bool is_utf8(std::string_view bytes) {
  for (std::size_t i = 0; i < bytes.size();) {
    // Plain ASCII, the bulk of most texts, eight bytes at a time.
    if (i + 8 <= bytes.size()) {
      std::uint64_t chunk;
      std::memcpy(&chunk, bytes.data() + i, sizeof chunk);
      // One high bit per byte, so byte order does not matter.
      if ((chunk & 0x8080808080808080ull) == 0) {
        i += 8;
        continue;
      }
    }
    const std::size_t length = sequence_length(static_cast<unsigned char>(bytes[i]));
    char32_t code;
    if (!decode_at(bytes, i, length, code)) return false;
    i += length;
  }
  return true;
}

std::u32string decode(std::string_view bytes) {
  std::u32string out;
  out.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size();) {
    const std::size_t length = sequence_length(static_cast<unsigned char>(bytes[i]));
    char32_t code;
    if (!decode_at(bytes, i, length, code)) {
      // Characters decoded so far are dropped and the text is reread from its first byte: C3 A9 FF
      // gives three characters, not two.
      out.clear();
      for (char byte : bytes) out.push_back(static_cast<unsigned char>(byte));
      return out;
    }
    out.push_back(code);
    i += length;
  }
  return out;
}

void append(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    // U+00E9 becomes C3 A9.
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

std::string from_latin1(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (char byte : bytes) {
    // Input is not tested for being UTF-8 already; C3 A9 would become four bytes.
    append(out, static_cast<unsigned char>(byte));
  }
  return out;
}

std::optional<std::string> to_latin1(std::string_view utf8_bytes, char32_t* unfit) {
  std::string out;
  out.reserve(utf8_bytes.size());
  // Malformed input decodes byte by byte, so it comes back unchanged.
  for (char32_t code : decode(utf8_bytes)) {
    if (code > 0xFF) {
      // Set only on failure, to the first character that does not fit.
      if (unfit) *unfit = code;
      return std::nullopt;
    }
    out.push_back(static_cast<char>(static_cast<unsigned char>(code)));
  }
  return out;
}

}  // namespace utf8
