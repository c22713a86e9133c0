#include "common/number_format.h"

#include <charconv>
#include <string_view>

namespace record_format {

namespace {
// Drops trailing zeros of a fraction, and the point when nothing is left after it.
std::string trim_fraction(std::string digits) {
  if (digits.find('.') == std::string::npos) return digits;
  while (!digits.empty() && digits.back() == '0') digits.pop_back();
  if (!digits.empty() && digits.back() == '.') digits.pop_back();
  return digits;
}
}  // namespace

std::string format_general15(double value, char decimal_point) {
  if (value == 0.0) return "0";
  // std::to_chars ignores the C locale, which a Qt program sets from the user's environment:
  // the digits and the point must not depend on it.
  char buf[64];
  // Round to 15 significant digits first: the choice of form depends on the rounded value,
  // and the decimal exponent comes from the same text rather than from a logarithm.
  auto end = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, 14).ptr;
  const std::string_view s(buf, end - buf);  // [-]d.dddddddddddddde[+-]XX
  const std::size_t e = s.find('e');
  int exponent = 0;
  std::string_view exponent_text = s.substr(e + 1);
  if (exponent_text.front() == '+') exponent_text.remove_prefix(1);
  std::from_chars(exponent_text.data(), exponent_text.data() + exponent_text.size(), exponent);
  std::string out;
  if (exponent < -4 || exponent >= 15) {
    out = trim_fraction(std::string(s.substr(0, e))) + "E" + std::to_string(exponent);
  } else {
    double rounded = 0.0;
    std::from_chars(s.data(), s.data() + s.size(), rounded);
    const int decimals = exponent >= 14 ? 0 : 14 - exponent;
    end = std::to_chars(buf, buf + sizeof buf, rounded, std::chars_format::fixed, decimals).ptr;
    out = trim_fraction(std::string(buf, end - buf));
  }
  if (decimal_point != '.') {
    for (char& c : out)
      if (c == '.') c = decimal_point;
  }
  return out;
}

}  // namespace record_format
