// Numbers as both programs print their probabilities and percentages: 15 significant digits,
// shortest form, exponent form below 0.0001 (5E-5).
#pragma once

#include <string>

namespace record_format {

// `decimal_point` is the separator to write ("." for the C locale).
std::string format_general15(double value, char decimal_point = '.');

}  // namespace record_format
