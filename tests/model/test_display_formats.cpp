// SPDX-License-Identifier: GPL-3.0-or-later
// The four display classes under a point locale and a comma locale.
#include "model/display_formats.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include <gtest/gtest.h>

namespace kwel {
namespace {

// The locales use a point and a comma as decimal separator; the tests read them but never change
// them.
const QLocale kUs(QStringLiteral("en_US"));
const QLocale kDe(QStringLiteral("de_DE"));

// us and de hold the expected text under each locale. WholeNumber cases leave de null and compare
// both locales against us.
struct NumberCase {
  double value;
  const char* us;
  const char* de;
};

TEST(TwoDecimals, RoundsHalvesAwayFromZeroOnTheShownDecimal) {
  const NumberCase cases[] = {
      {0.125, "0.13", "0,13"},
      {-0.125, "-0.13", "-0,13"},
      {7, "7.00", "7,00"},
      {3, "3.00", "3,00"},
      {-0.5, "-0.50", "-0,50"},
      {-0.0078125, "-0.01", "-0,01"},
      {1.9921875, "1.99", "1,99"},
      {-75, "-75.00", "-75,00"},
      {52.5, "52.50", "52,50"},
      {0.005, "0.01", "0,01"},
      {0.995, "1.00", "1,00"},
      {9.995, "10.00", "10,00"},
      {-99.999, "-100.00", "-100,00"},
      // Stored just below the half, but a person reads 123.445 and 2.675.
      {123.445, "123.45", "123,45"},
      {2.675, "2.68", "2,68"},
      {0.1 + 0.2, "0.30", "0,30"},
      // No grouping, however large.
      {1234567.891, "1234567.89", "1234567,89"},
      {4294967295.0, "4294967295.00", "4294967295,00"},
      {1e20, "100000000000000000000.00", "100000000000000000000,00"},
      {65535.9990234375, "65536.00", "65536,00"},
      {-65535.994140625, "-65535.99", "-65535,99"},
      {65536.5, "65536.50", "65536,50"},
      {70000.125, "70000.13", "70000,13"},
      // Nothing that rounds to zero carries a minus sign.
      {0, "0.00", "0,00"},
      {-0.0, "0.00", "0,00"},
      {-0.004, "0.00", "0,00"},
      {-1e-300, "0.00", "0,00"},
      {std::numeric_limits<double>::denorm_min(), "0.00", "0,00"},
  };
  for (const NumberCase& c : cases) {
    SCOPED_TRACE(c.us);
    EXPECT_EQ(twoDecimals(c.value, kUs), QLatin1StringView(c.us));
    EXPECT_EQ(twoDecimals(c.value, kDe), QLatin1StringView(c.de));
    // formatTwoDecimals writes into the caller's buffer and returns the number of characters
    // written. The test uses that count as the string length.
    char text[kTwoDecimalsBufferSize];
    EXPECT_EQ(std::string(text, static_cast<std::size_t>(formatTwoDecimals(c.value, ',', text))),
              c.de);
  }
}

TEST(TwoDecimals, LargestValueFitsTheBuffer) {
  char text[kTwoDecimalsBufferSize];
  const int length = formatTwoDecimals(-std::numeric_limits<double>::max(), '.', text);
  // -DBL_MAX has 309 integer digits, so with the sign and ".00" the text is 1 + 309 + 3 = 313
  // characters, and kTwoDecimalsBufferSize must hold that.
  EXPECT_EQ(length, 1 + 309 + 3);
  EXPECT_EQ(std::string(text + length - 3, 3), ".00");
}

// Every reading of every two-decimal conversion of the beacon, against
// rounding done in integers on the exact value (these values have few enough
// digits that their shortest text is exact).
TEST(TwoDecimals, AgreesWithIntegerRoundingForEveryBeaconReading) {
  // A reading is shown as (raw + offsetTimesDivisor) / divisor. For a temperature, raw 0 gives (0
  // - 150) / 2 = -75.
  struct Scale {
    int first, last;  // raw readings
    std::int64_t divisor;
    std::int64_t offsetTimesDivisor;
  };
  const Scale scales[] = {
      {0, 255, 2, -150},    // temperatures: raw / 2 - 75
      {-128, 127, 128, 0},  // signed currents
      {0, 255, 128, 0},     // unsigned currents
      {-128, 127, 32, 0},   // fuel gauge current
      {0, 255, 32, 0},      // voltages
      {0, 65535, 1024, 0},  // accumulated charge
      {0, 65535, 1, 0},     // counter shown with decimals
  };
  int mismatches = 0;
  for (const Scale& s : scales) {
    for (int raw = s.first; raw <= s.last; ++raw) {
      // For a temperature reading of raw 1, numerator = 1 - 150 = -149 and value = -74.5.
      const std::int64_t numerator = raw + s.offsetTimesDivisor;
      const double value = static_cast<double>(numerator) / static_cast<double>(s.divisor);
      // hundredths = numerator * 100 / divisor, halves away from zero
      const std::int64_t scaled = std::abs(numerator) * 100;
      std::int64_t hundredths = scaled / s.divisor;
      if ((scaled % s.divisor) * 2 >= s.divisor) ++hundredths;
      // The minus sign is only written when something non-zero remains after rounding. -1/512
      // therefore gives "0,00", not "-0,00".
      std::string expected = hundredths != 0 && numerator < 0 ? "-" : "";
      expected += std::to_string(hundredths / 100) + ",";
      // hundredths % 100 / 10 is the tenths digit and hundredths % 10 the hundredths digit. Both
      // are always written, so 7450 gives "74,50".
      expected += static_cast<char>('0' + hundredths % 100 / 10);
      expected += static_cast<char>('0' + hundredths % 10);

      char text[kTwoDecimalsBufferSize];
      const std::string fast(text, static_cast<std::size_t>(formatTwoDecimals(value, ',', text)));
      const QString slow = twoDecimals(value, kDe);
      // The buffer form and the QString form are both held to the same expected text. Only the
      // first four mismatches are reported, to keep the output short.
      if (fast != expected || slow != QLatin1StringView(expected)) {
        if (++mismatches < 5) ADD_FAILURE() << value << ": " << fast << " expected " << expected;
      }
    }
  }
  // Each scale's full raw range is swept, about 133,000 readings in all, and none may differ.
  EXPECT_EQ(mismatches, 0);
}

// Halves go to the even neighbour: 6172.5 gives 6172, 6173.5 gives 6174, and -2.5 gives -2. Any
// value just above a half, such as 0.5000000000000001, rounds up.
TEST(WholeNumber, RoundsHalvesToEvenAndWritesAllDigits) {
  const NumberCase cases[] = {
      {6172.5, "6172", nullptr},
      {6173.5, "6174", nullptr},
      {3.84375, "4", nullptr},
      {2.5, "2", nullptr},
      {-1.5, "-2", nullptr},
      {-2.5, "-2", nullptr},
      {0.5000000000000001, "1", nullptr},
      {-0.4, "0", nullptr},
      {0, "0", nullptr},
      {-128, "-128", nullptr},
      {720896 + 65535, "786431", nullptr},
      {4294967295.0, "4294967295", nullptr},
      {1e20, "100000000000000000000", nullptr},
  };
  for (const NumberCase& c : cases) {
    SCOPED_TRACE(c.us);
    EXPECT_EQ(wholeNumber(c.value, kUs), QLatin1StringView(c.us));
    // Whole numbers carry no decimal separator and no grouping, so the German text is the same as
    // the US text.
    EXPECT_EQ(wholeNumber(c.value, kDe), QLatin1StringView(c.us));
  }
}

// At most fifteen significant digits are shown, so 1/3 shows fifteen threes. 1234567890123456
// needs sixteen and switches to the E+15 form, and 0.00001 is written as 1E-05 while 0.0001 is
// not.
TEST(PlainNumber, UsesUpToFifteenDigitsWithoutTrailingZeros) {
  const NumberCase cases[] = {
      {12.5, "12.5", "12,5"},
      {30, "30", "30"},
      {0, "0", "0"},
      {-0.0, "0", "0"},
      {87, "87", "87"},
      {123.4, "123.4", "123,4"},
      {-0.5, "-0.5", "-0,5"},
      {0.1 + 0.2, "0.3", "0,3"},
      {1.0 / 3, "0.333333333333333", "0,333333333333333"},
      {2.0 / 3, "0.666666666666667", "0,666666666666667"},
      {359.99999999999999, "360", "360"},
      {0.0001, "0.0001", "0,0001"},
      {123456789012345.0, "123456789012345", "123456789012345"},
      {1234567890123456.0, "1.23456789012346E+15", "1,23456789012346E+15"},
      {0.00001, "1E-05", "1E-05"},
      {-2.5e-300, "-2.5E-300", "-2,5E-300"},
  };
  for (const NumberCase& c : cases) {
    SCOPED_TRACE(c.us);
    EXPECT_EQ(plainNumber(c.value, kUs), QLatin1StringView(c.us));
    EXPECT_EQ(plainNumber(c.value, kDe), QLatin1StringView(c.de));
  }
}

// The short date with a four-digit year, whatever the locale's own short
// date does with the year.
TEST(MinuteDate, ShowsShortDateWithFourDigitYearAndLongTimeWithoutZone) {
  // value counts minutes from the epoch. Each case gives the expected text under the US, German
  // and French locales.
  struct DateCase {
    double value;
    const char* us;
    const char* de;
    const char* fr;
  };
  const QLocale fr(QStringLiteral("fr_FR"));
  const DateCase cases[] = {
      {0, "1/1/1970", "01.01.1970", "01/01/1970"},
      {1, "1/1/1970 12:01:00 AM", "01.01.1970 00:01:00", "01/01/1970 00:01:00"},
      {1440, "1/2/1970", "02.01.1970", "02/01/1970"},
      {1439, "1/1/1970 11:59:00 PM", "01.01.1970 23:59:00", "01/01/1970 23:59:00"},
      {22'000'000, "10/30/2011 6:40:00 PM", "30.10.2011 18:40:00", "30/10/2011 18:40:00"},
      // 2014-01-19 08:47, the example of the README.
      {23'168'687, "1/19/2014 8:47:00 AM", "19.01.2014 08:47:00", "19/01/2014 08:47:00"},
      // Before 1970 and beyond 2069, where a two-digit year would mislead.
      {-1, "12/31/1969 11:59:00 PM", "31.12.1969 23:59:00", "31/12/1969 23:59:00"},
      {57'000'000, "5/17/2078 8:00:00 AM", "17.05.2078 08:00:00", "17/05/2078 08:00:00"},
  };
  for (const DateCase& c : cases) {
    SCOPED_TRACE(c.us);
    EXPECT_EQ(minuteDate(c.value, kUs), QLatin1StringView(c.us));
    EXPECT_EQ(minuteDate(c.value, kDe), QLatin1StringView(c.de));
    EXPECT_EQ(minuteDate(c.value, fr), QLatin1StringView(c.fr));
  }
}

// Whatever year pattern the short date format has is widened to yyyy. ja_JP already puts a
// four-digit year first, so it stays as it is.
TEST(ShortDateFormat, WidensEveryYearToFourDigitsAndLeavesQuotedTextAlone) {
  EXPECT_EQ(shortDateFormat(kDe), QStringLiteral("dd.MM.yyyy"));
  EXPECT_EQ(shortDateFormat(kUs), QStringLiteral("M/d/yyyy"));
  EXPECT_EQ(shortDateFormat(QLocale(QStringLiteral("fr_FR"))), QStringLiteral("dd/MM/yyyy"));
  // Formats that already have four digits, or put the year first, keep it.
  EXPECT_EQ(shortDateFormat(QLocale(QStringLiteral("ja_JP"))), QStringLiteral("yyyy/MM/dd"));
  EXPECT_EQ(shortDateFormat(QLocale(QStringLiteral("en_GB"))), QStringLiteral("dd/MM/yyyy"));
}

// Long time formats name a time zone in many ways; none of it is shown.
TEST(MinuteDate, LeavesOutTheTimeZoneInEveryFormOfIt) {
  // Each case pairs a locale name with the expected text for minute 1. The trailing comment shows
  // how that locale's long time format places the zone "t".
  struct Case {
    const char* locale;
    const char* text;
  };
  const Case cases[] = {
      {"ca_ES", "1/1/1970 0:01:00"},               // H:mm:ss (t)
      {"be_BY", "1.01.1970 00:01:00"},             // HH:mm:ss, t
      {"zh_HK", "1/1/1970 \u4e0a\u534812:01:00"},  // t APh:mm:ss
      {"C", "1 Jan 1970 00:01:00"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(minuteDate(1, QLocale(QLatin1StringView(c.locale))), QString::fromUtf8(c.text))
        << c.locale;
}

TEST(MinuteDate, IsEmptyWhenNoDateCanBeFormed) {
  // NaN, infinity and ±1e13 minutes give no date at all, and minuteDate then gives an empty text
  // rather than some fallback.
  for (double minutes : {std::nan(""), std::numeric_limits<double>::infinity(), 1e13, -1e13}) {
    EXPECT_FALSE(epochMinutesToDate(minutes).has_value()) << minutes;
    EXPECT_TRUE(minuteDate(minutes, kUs).isEmpty()) << minutes;
  }
}

TEST(EpochMinutesToDate, CountsCalendarMinutesFromTheEpochInUtc) {
  struct Case {
    double minutes;
    QDate date;
    QTime time;
  };
  // 60 * 24 * 59 is 59 days after 1 January, and 31 + 28 = 59, so it lands on 1 March 1970.
  const Case cases[] = {
      {0, {1970, 1, 1}, {0, 0}},
      {1, {1970, 1, 1}, {0, 1}},
      {1440, {1970, 1, 2}, {0, 0}},
      {60 * 24 * 59, {1970, 3, 1}, {0, 0}},
      // 1972 is a leap year; no leap seconds are counted.
      {(365 + 365 + 31 + 28) * 1440.0, {1972, 2, 29}, {0, 0}},
      {-1, {1969, 12, 31}, {23, 59}},
      {2147483647, {6053, 1, 23}, {2, 7}},
      {4294967295.0, {10136, 2, 16}, {4, 15}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.minutes);
    const std::optional<QDateTime> date = epochMinutesToDate(c.minutes);
    ASSERT_TRUE(date.has_value());
    // The date is built in UTC, so the machine's own time zone never shifts these results.
    EXPECT_EQ(date->timeSpec(), Qt::UTC);
    EXPECT_EQ(date->date(), c.date);
    EXPECT_EQ(date->time(), c.time);
  }
}

TEST(FormatValue, FollowsTheDisplayClass) {
  // The same 2.5 gives "2,50" as two decimals, "2" as a whole number (half to even) and "2,5" as a
  // plain number. 2880 minutes is two days, which lands on 3 January.
  EXPECT_EQ(formatValue(DisplayClass::TwoDecimals, 2.5, kDe), u"2,50");
  EXPECT_EQ(formatValue(DisplayClass::WholeNumber, 2.5, kDe), u"2");
  EXPECT_EQ(formatValue(DisplayClass::PlainNumber, 2.5, kDe), u"2,5");
  EXPECT_EQ(formatValue(DisplayClass::MinuteDate, 2880, kDe), u"03.01.1970");
}

TEST(DecimalSeparator, ComesFromTheLocale) {
  EXPECT_EQ(decimalSeparator(kUs), '.');
  EXPECT_EQ(decimalSeparator(kDe), ',');
}

}  // namespace
}  // namespace kwel
