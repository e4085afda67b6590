// SPDX-License-Identifier: GPL-3.0-or-later
// The text of a number and of a date row's value, shared by the table
// file, the limits file and the limits check: no exponent for ordinary
// magnitudes, the shortest form that reads back, dates as UTC times.
#include "decode/value_text.h"

#include <array>
#include <cctype>
#include <cmath>
#include <limits>
#include <string>

#include <gtest/gtest.h>

namespace kwel {
namespace {

constexpr int kSolarVolt = 19;    // a plain number
constexpr int kCall1LastRx = 64;  // minutes since 1970
constexpr double kInfinity = std::numeric_limits<double>::infinity();

struct ValueCase {
  const char* what;
  int row;
  double value;
  const char* asNumber;  // UnspelledDate::AsNumber
  const char* nothing;   // UnspelledDate::Nothing
};

class RowValueText : public testing::TestWithParam<ValueCase> {};

TEST_P(RowValueText, IsWrittenAsEveryFileWritesIt) {
  const ValueCase& c = GetParam();
  const ParameterDef& def = kParameterTable[static_cast<std::size_t>(c.row)];
  std::array<char, kShortestLength> text{};
  EXPECT_EQ(std::string(text.data(), putRowValue(text.data(), def, c.value)), c.asNumber);
  EXPECT_EQ(
      std::string(text.data(), putRowValue(text.data(), def, c.value, UnspelledDate::Nothing)),
      c.nothing);
  // The number alone is the same wherever no date is written.
  if (def.display != DisplayClass::MinuteDate && std::isfinite(c.value)) {
    EXPECT_EQ(std::string(text.data(), putShortest(text.data(), c.value)), c.asNumber);
  }
}

INSTANTIATE_TEST_SUITE_P(
    ValueText, RowValueText,
    testing::Values(
        ValueCase{"whole", kSolarVolt, 100000, "100000", "100000"},
        ValueCase{"negative whole", kSolarVolt, -250000, "-250000", "-250000"},
        ValueCase{"the largest integer path", kSolarVolt, 999999999999999, "999999999999999",
                  "999999999999999"},
        ValueCase{"beyond it", kSolarVolt, 1e15, "1e+15", "1e+15"},
        ValueCase{"a fraction", kSolarVolt, 0.53125, "0.53125", "0.53125"},
        ValueCase{"a third", kSolarVolt, 1.0 / 3, "0.3333333333333333", "0.3333333333333333"},
        ValueCase{"tiny", kSolarVolt, -1e-300, "-1e-300", "-1e-300"},
        ValueCase{"huge", kSolarVolt, 1e300, "1e+300", "1e+300"},
        ValueCase{"zero", kSolarVolt, 0, "0", "0"},
        ValueCase{"minus zero", kSolarVolt, -0.0, "-0", "-0"},
        ValueCase{"infinite", kSolarVolt, kInfinity, "", ""},
        ValueCase{"minus infinite", kSolarVolt, -kInfinity, "", ""},
        ValueCase{"NaN", kSolarVolt, std::numeric_limits<double>::quiet_NaN(), "", ""},
        ValueCase{"a date", kCall1LastRx, 23168814, "2014-01-19T10:54:00Z", "2014-01-19T10:54:00Z"},
        ValueCase{"the epoch", kCall1LastRx, 0, "1970-01-01T00:00:00Z", "1970-01-01T00:00:00Z"},
        ValueCase{"before it", kCall1LastRx, -60, "1969-12-31T23:00:00Z", "1969-12-31T23:00:00Z"},
        ValueCase{"a date with a fraction of a minute", kCall1LastRx, 23168814.5, "23168814.5", ""},
        ValueCase{"year 10136", kCall1LastRx, 4294967295.0, "4294967295", ""},
        ValueCase{"far beyond any year", kCall1LastRx, 1e300, "1e+300", ""},
        ValueCase{"an infinite date", kCall1LastRx, -kInfinity, "", ""}),
    [](const testing::TestParamInfo<ValueCase>& row) {
      std::string name;
      for (const char* c = row.param.what; *c; ++c)
        if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
      return name;
    });

}  // namespace
}  // namespace kwel
