/*
 * Checks format_general15, which writes a double with at most 15 significant digits and no
 * trailing zeros, so 0.1 + 0.2 comes out as 0.3.
 */
#include "common/number_format.h"

#include <gtest/gtest.h>

namespace {

TEST(NumberFormat, FifteenSignificantDigitsShortestForm) {
  struct row {
    double value;
    const char* text;
  };
  // The rows sit on both sides of each switch to exponent form: 0.0001 stays plain and 0.00005
  // does not; 123456789012345 stays plain and 1e15 does not.
  const row rows[] = {
      {2.0 / 3.0, "0.666666666666667"},
      {1.0 / 3.0, "0.333333333333333"},
      {1.0, "1"},
      {100.0, "100"},
      {12.5, "12.5"},
      {0.5, "0.5"},
      {0.0001, "0.0001"},
      {0.00005, "5E-5"},
      {0.000001, "1E-6"},
      {1.0 / 30000.0, "3.33333333333333E-5"},
      {0.000123456789, "0.000123456789"},
      {0.0, "0"},
      {-0.25, "-0.25"},
      {1e15, "1E15"},
      {123456789012345.0, "123456789012345"},
      {0.1 + 0.2, "0.3"},
  };
  for (const row& r : rows) {
    EXPECT_EQ(record_format::format_general15(r.value), r.text) << r.value;
  }
}

TEST(NumberFormat, DecimalSeparatorIsReplaced) {
  EXPECT_EQ(record_format::format_general15(12.5, ','), "12,5");
  EXPECT_EQ(record_format::format_general15(1.5e-5, ','), "1,5E-5");
}

}  // namespace
