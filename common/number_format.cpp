#include "common/number_format.h"

#include <cmath>
#include <cstdio>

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
  // Round to 15 significant digits first: the choice of form depends on the rounded value.
  std::snprintf(buf, sizeof buf, "%.14e", value);
  double rounded = std::strtod(buf, nullptr);
  double magnitude = std::fabs(rounded);
  if (magnitude < 0.0001 || magnitude >= 1e15) {
    std::string s(buf);  // d.dddddddddddddde[+-]XX
    std::size_t e = s.find('e');
    std::string mantissa = trim_fraction(s.substr(0, e));
    int exponent = std::stoi(s.substr(e + 1));
    out = mantissa + "E" + std::to_string(exponent);
  } else {
    int int_digits = static_cast<int>(std::floor(std::log10(magnitude))) + 1;
    int decimals = 15 - int_digits;
    if (decimals < 0) decimals = 0;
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
