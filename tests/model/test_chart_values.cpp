// The chart's statistics line and the values it copies.
#include "model/chart_values.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "model/display_formats.h"

namespace kwel {
namespace {

const QLocale kC = QLocale::c();

}  // namespace
}  // namespace kwel

// Failures show the texts.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* out) {
  *out << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE

namespace kwel {
namespace {

TEST(ValueStatistics, OfAKnownSet) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* what;
    std::vector<double> values;
    int count;
    double minimum, maximum, mean, deviation;
  };
  const Case cases[] = {
      {"textbook set", {2, 4, 4, 4, 5, 5, 7, 9}, 8, 2, 9, 5, 2},
      {"one value", {-3.5}, 1, -3.5, -3.5, -3.5, 0},
      {"non-finite values are passed over", {nan, 1, inf, 3, -inf}, 2, 1, 3, 2, 1},
      {"nothing", {}, 0, 0, 0, 0, 0},
      // Large counters close together: a naive sum of squares cancels.
      {"counters near 4e9", {4e9 + 1, 4e9 + 3}, 2, 4e9 + 1, 4e9 + 3, 4e9 + 2, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ValueStatistics s = valueStatistics(c.values);
    EXPECT_EQ(s.count, c.count);
    EXPECT_EQ(s.minimum, c.minimum);
    EXPECT_EQ(s.maximum, c.maximum);
    EXPECT_DOUBLE_EQ(s.mean, c.mean);
    EXPECT_NEAR(s.deviation, c.deviation, 1e-12 * std::max(1.0, c.deviation));
  }
}

TEST(StatisticsText, InTheRowsDisplayClass) {
  const std::vector<double> volts{2, 4, 4, 4, 5, 5, 7, 9.125};
  const std::vector<double> counts{1, 2};
  const std::vector<double> minutes{23'000'000, 23'000'060};
  const std::vector<double> degrees{1.5, 2.25, 10};
  struct Case {
    const char* what;
    const std::vector<double>& values;
    DisplayClass display;
    const char* unit;
    QLocale locale;
    const char16_t* text;
  };
  const Case cases[] = {
      {"two decimals with unit", volts, DisplayClass::TwoDecimals, "V", kC,
       u"min 2.00 V   max 9.13 V   mean 5.02 V   std. dev. 2.03 V   (8 beacons)"},
      {"in a comma locale", volts, DisplayClass::TwoDecimals, "V",
       QLocale(QLocale::German, QLocale::Germany),
       u"min 2,00 V   max 9,13 V   mean 5,02 V   std. dev. 2,03 V   (8 beacons)"},
      {"whole numbers keep decimals for mean and spread", counts, DisplayClass::WholeNumber, "", kC,
       u"min 1   max 2   mean 1.50   std. dev. 0.50   (2 beacons)"},
      {"dates, the spread as a duration", minutes, DisplayClass::MinuteDate, "", kC, nullptr},
      {"plain numbers to six digits", degrees, DisplayClass::PlainNumber, "deg", kC,
       u"min 1.5 deg   max 10 deg   mean 4.58333 deg   std. dev. 3.84238 deg   (3 beacons)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QString text =
        statisticsText(valueStatistics(c.values), c.display, QString::fromLatin1(c.unit), c.locale);
    if (c.text) {
      EXPECT_EQ(text, QString::fromUtf16(c.text));
    } else {
      EXPECT_EQ(text, QStringLiteral("min %1   max %2   mean %3   std. dev. 30 min   (2 beacons)")
                          .arg(minuteDate(23'000'000, kC), minuteDate(23'000'060, kC),
                               minuteDate(23'000'030, kC)));
    }
  }
  EXPECT_EQ(statisticsText(valueStatistics(std::vector<double>{7}), DisplayClass::TwoDecimals,
                           u"V"_qs, kC),
            u"min 7.00 V   max 7.00 V   mean 7.00 V   std. dev. 0.00 V   (1 beacon)");
  EXPECT_TRUE(statisticsText(ValueStatistics{}, DisplayClass::TwoDecimals, {}, kC).isEmpty());
}

TEST(MinutesDuration, MinutesHoursDays) {
  EXPECT_EQ(minutesDuration(0, kC), u"0 min");
  EXPECT_EQ(minutesDuration(59.4, kC), u"59 min");
  EXPECT_EQ(minutesDuration(200, kC), u"3 h 20 min");
  EXPECT_EQ(minutesDuration(2 * 1440 + 5 * 60 + 10, kC), u"2 d 5 h");
  EXPECT_EQ(minutesDuration(1e300, kC), u"694444444444 d 11 h") << "bounded, not overflowed";
}

TEST(CopiedValuesText, TabSeparatedWithAHeading) {
  const CopiedValue values[] = {{1, u"2014-01-19 10:55:03.100 UTC"_qs, 4.15625},
                                {12345, {}, 0.1 + 0.2},
                                {3, u"2014-01-19 10:56:00.000 UTC"_qs, -74.5}};
  EXPECT_EQ(copiedValuesText(values, u"-Z SolarVolt (V)"_qs, DisplayClass::TwoDecimals, kC),
            u"beacon\treception\t-Z SolarVolt (V)\n"
            "1\t2014-01-19 10:55:03.100 UTC\t4.15625\n"
            "12345\t\t0.3\n"
            "3\t2014-01-19 10:56:00.000 UTC\t-74.5\n");
  const CopiedValue heard[] = {{2, {}, 23'000'000}};
  EXPECT_EQ(copiedValuesText(heard, u"Call1_lastRx"_qs, DisplayClass::MinuteDate, kC),
            u"beacon\treception\tCall1_lastRx\n2\t\t"_qs + minuteDate(23'000'000, kC) + u'\n');
  EXPECT_EQ(copiedValuesText({}, u"x"_qs, DisplayClass::PlainNumber, kC),
            u"beacon\treception\tx\n");
}

}  // namespace
}  // namespace kwel
