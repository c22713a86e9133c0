#include "common/number_format.h"

#include <cstdio>
#include <cstdlib>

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
  char buf[64];
  std::string out;
  // Round to 15 significant digits first: the choice of form depends on the rounded value,
  // and the decimal exponent comes from the same text rather than from a logarithm.
  std::snprintf(buf, sizeof buf, "%.14e", value);
  const std::string s(buf);  // [-]d.dddddddddddddde[+-]XX
  const std::size_t e = s.find('e');
  const int exponent = std::stoi(s.substr(e + 1));
  if (exponent < -4 || exponent >= 15) {
    out = trim_fraction(s.substr(0, e)) + "E" + std::to_string(exponent);
  } else {
    const double rounded = std::strtod(buf, nullptr);
    const int decimals = exponent >= 14 ? 0 : 14 - exponent;
    std::snprintf(buf, sizeof buf, "%.*f", decimals, rounded);
    out = trim_fraction(buf);
  }
  if (decimal_point != '.') {
    for (char& c : out)
      if (c == '.') c = decimal_point;
  }
  return out;
}

}  // namespace record_format
