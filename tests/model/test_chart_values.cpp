// SPDX-License-Identifier: GPL-3.0-or-later
// The chart's series placed on an axis, its value axis, the statistics
// line and the values it copies.
#include "model/chart_values.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "decode/record_store.h"
#include "model/display_formats.h"

namespace kwel {
namespace {

const QLocale kC = QLocale::c();
const double kNan = std::numeric_limits<double>::quiet_NaN();

// Minutes from the first beacon's time, as reception times in ms.
std::vector<std::optional<std::int64_t>> minutesApart(std::initializer_list<double> minutes) {
  std::vector<std::optional<std::int64_t>> times;
  for (const double m : minutes) {
    if (std::isnan(m))
      times.emplace_back();
    else
      times.emplace_back(1'390'000'000'000 + static_cast<std::int64_t>(m * 60'000));
  }
  return times;
}

ChartSeries seriesOf(std::vector<double> values,
                     std::vector<std::optional<std::int64_t>> times = {}) {
  ChartSeries series;
  series.values = std::move(values);
  series.timesMs = std::move(times);
  completeSeries(series);
  return series;
}

// NaN equals NaN here: the gaps are what is compared.
bool sameValues(const std::vector<double>& a, const std::vector<double>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](double x, double y) { return (std::isnan(x) && std::isnan(y)) || x == y; });
}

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

TEST(ChartLabel, TakesFiveCharactersThirteenBeforeTheFirstUtc) {
  struct Case {
    const char* what;
    std::string stamp;
    int record;
    const char16_t* label;
  };
  const Case cases[] = {
      {"empty stamp", "", 7, u"7"},
      {"station stamp, UTC at 25", "2014-01-19 12:34:56.789 UTC", 3, u"12:34"},
      {"UTC at 25 after other text", "xx 19.01. 08:15:00.000 UTC;1;2;3", 3, u"08:15"},
      {"UTC at 14, the first that fits", "ABCDEFGHIJKLMUTC", 9, u"ABCDE"},
      {"UTC at 13", "ABCDEFGHIJKLUTC", 42, u"42"},
      {"UTC at 1", "UTC 2014-01-19 12:34:56", 5, u"5"},
      {"no UTC at all", "2014-01-19 12:34:56.789", 11, u"11"},
      {"utc in lower case", "2014-01-19 12:34:56.789 utc", 12, u"12"},
      {"the first UTC counts", "2014-01-19 12:34:56.789 UTC 2014-01-19 23:59:00.000 UTC", 1,
       u"12:34"},
      {"Latin-1 bytes", "2014-01-19 1\xE9:34:56.789 UTC", 1, u"1\u00E9:34"},
      {"large record number, no padding", "", 10000, u"10000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(chartLabel(c.stamp, c.record), QString::fromUtf16(c.label));
  }
}

TEST(ParameterSeries, OneRowOverTheRecords) {
  RecordStore store;
  const char* stamps[] = {"2014-01-19 12:34:56.789 UTC", "", "2014-01-19 12:35:56.789 UTC"};
  for (int i = 0; i < 3; ++i) {
    TelemetryRecord* record = store.appendRecord();
    record->utcStamp = stamps[i];
    record->values[19] = 10.0 * i;
  }
  const ChartSeries series = parameterSeries(store, 19);
  const ParameterDef& def = kParameterTable[19];
  EXPECT_EQ(series.values, (std::vector<double>{0, 10, 20}));
  EXPECT_EQ(series.labels, (QStringList{u"12:34"_qs, u"2"_qs, u"12:35"_qs}));
  EXPECT_EQ(series.stamps[1], u"");
  ASSERT_EQ(series.timesMs.size(), 3u);
  EXPECT_TRUE(series.timesMs[0] && !series.timesMs[1] && series.timesMs[2]);
  EXPECT_EQ(*series.timesMs[2] - *series.timesMs[0], 60'000);
  EXPECT_EQ(series.display, def.display);
  EXPECT_TRUE(series.heading.startsWith(
      QString::fromLatin1(def.name.data(), static_cast<qsizetype>(def.name.size()))));
  for (const int row : {-1, kParameterCount}) {
    SCOPED_TRACE(row);
    EXPECT_EQ(parameterSeries(store, row).pointCount(), 0) << "a row that does not exist";
  }
}

TEST(CompleteSeries, ShortListsLeaveNoPointWithout) {
  ChartSeries series;
  series.values = {1, 2, 3};
  series.labels = {u"a"_qs, u""_qs};
  series.timesMs = minutesApart({0});
  completeSeries(series);
  EXPECT_EQ(series.labels, (QStringList{u"a"_qs, u"2"_qs, u"3"_qs}));
  EXPECT_EQ(series.stamps.size(), 3);
  EXPECT_EQ(series.timesMs.size(), 3u);
  const SeriesTimes times = seriesTimes(series);
  EXPECT_EQ(times.unstamped, 2);
  EXPECT_EQ(chartKey(series, ChartAxis::ByBeacon, 3), 3);
  EXPECT_TRUE(std::isnan(chartKey(series, ChartAxis::ByReceptionTime, 3)));
  EXPECT_TRUE(std::isnan(chartKey(series, ChartAxis::ByBeacon, 4)));
  EXPECT_TRUE(std::isnan(chartKey(series, ChartAxis::ByBeacon, 0)));
}

TEST(SeriesTimes, PassesDaysAndUnstampedBeacons) {
  struct Case {
    const char* what;
    std::vector<std::optional<std::int64_t>> times;
    int unstamped;
    bool spansDays;
    std::vector<int> passStarts;
  };
  const Case cases[] = {
      {"one pass", minutesApart({0, 1, 2}), 0, false, {}},
      {"a second pass after 11 minutes", minutesApart({0, 1, 12, 13}), 0, false, {3}},
      {"an unstamped beacon begins no pass", minutesApart({0, kNan, 30}), 1, false, {3}},
      {"two days", minutesApart({0, 2 * 1440}), 0, true, {2}},
      {"no stamps", minutesApart({kNan, kNan}), 2, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const SeriesTimes times =
        seriesTimes(seriesOf(std::vector<double>(c.times.size(), 1.0), c.times));
    EXPECT_EQ(times.unstamped, c.unstamped);
    EXPECT_EQ(times.spansDays, c.spansDays);
    EXPECT_EQ(times.passStartBeacons, c.passStarts);
  }
}

TEST(PlaceSeries, KeysGapsSpacingAndNotices) {
  const double huge = 1.7e308;
  const auto t = [](double minutes) { return 1'390'000'000'000 + minutes * 60'000; };
  struct Case {
    const char* what;
    std::vector<double> values;
    std::vector<std::optional<std::int64_t>> times;
    ChartAxis axis;
    ChartStyle style;
    std::vector<int> beacons;  // in key order
    double spacing;
    std::vector<double> drawnKeys, drawnValues;
    QStringList notices;
  };
  const Case cases[] = {
      {"by beacon, every point",
       {5, 6, 7},
       {},
       ChartAxis::ByBeacon,
       ChartStyle::Bars,
       {1, 2, 3},
       1,
       {1, 2, 3},
       {5, 6, 7},
       {}},
      {"a bar too large is left out and said",
       {5, huge, -huge},
       {},
       ChartAxis::ByBeacon,
       ChartStyle::Bars,
       {1, 2, 3},
       1,
       {1},
       {5},
       {u"2 values are too large to chart"_qs}},
      {"a line gets a gap for it, and NaN is no number to chart",
       {5, huge, kNan},
       {},
       ChartAxis::ByBeacon,
       ChartStyle::Line,
       {1, 2, 3},
       1,
       {1, 2, 3},
       {5, kNan, kNan},
       {u"2 values are too large to chart"_qs}},
      {"by time, sorted, spaced as the usual step, unstamped left out",
       {1, 2, 3, 4},
       minutesApart({2, 0, kNan, 1}),
       ChartAxis::ByReceptionTime,
       ChartStyle::Bars,
       {2, 4, 1},
       60'000,
       {t(0), t(1), t(2)},
       {2, 4, 1},
       {u"1 beacon without a reception time is left out"_qs}},
      {"by time, a line breaks between passes",
       {1, 2, 3, 4},
       minutesApart({0, 1, 2, 22}),
       ChartAxis::ByReceptionTime,
       ChartStyle::Line,
       {1, 2, 3, 4},
       60'000,
       {t(0), t(1), t(2), t(12), t(22)},
       {1, 2, 3, kNan, 4},
       {}},
      {"by time, bars do not break",
       {1, 2, 3, 4},
       minutesApart({0, 1, 2, 22}),
       ChartAxis::ByReceptionTime,
       ChartStyle::Bars,
       {1, 2, 3, 4},
       60'000,
       {t(0), t(1), t(2), t(22)},
       {1, 2, 3, 4},
       {}},
      {"by time, one point alone is a second wide",
       {1, 2},
       minutesApart({0, kNan}),
       ChartAxis::ByReceptionTime,
       ChartStyle::Bars,
       {1},
       1000,
       {t(0)},
       {1},
       {u"1 beacon without a reception time is left out"_qs}},
      {"by beacon, the unstamped ones stay and are not told",
       {1, 2},
       minutesApart({0, kNan}),
       ChartAxis::ByBeacon,
       ChartStyle::Bars,
       {1, 2},
       1,
       {1, 2},
       {1, 2},
       {}},
      {"nothing", {}, {}, ChartAxis::ByReceptionTime, ChartStyle::Line, {}, 1000, {}, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const PlacedSeries placed = placeSeries(seriesOf(c.values, c.times), c.axis, c.style, kC);
    EXPECT_EQ(placed.beacons, c.beacons);
    EXPECT_EQ(placed.keys.size(), c.beacons.size());
    EXPECT_TRUE(std::is_sorted(placed.keys.begin(), placed.keys.end()));
    EXPECT_EQ(placed.spacing, c.spacing);
    EXPECT_EQ(placed.drawnKeys, c.drawnKeys);
    EXPECT_TRUE(sameValues(placed.drawnValues, c.drawnValues));
    EXPECT_EQ(placed.notices, c.notices);
  }
  // Both notices, counted in the locale.
  const QLocale english(QLocale::English, QLocale::UnitedStates);
  std::vector<double> many(2000, huge);
  many.push_back(1);
  std::vector<std::optional<std::int64_t>> times(many.size());
  times.back() = 0;
  const PlacedSeries placed =
      placeSeries(seriesOf(many, times), ChartAxis::ByReceptionTime, ChartStyle::Bars, english);
  EXPECT_EQ(placed.notices,
            (QStringList{u"2,000 values are too large to chart"_qs,
                         u"2,000 beacons without a reception time are left out"_qs}));
  EXPECT_EQ(placed.indicesWithin(-1, 1), (std::pair<std::size_t, std::size_t>{0, 1}));
  EXPECT_EQ(placed.indicesWithin(1, 2), (std::pair<std::size_t, std::size_t>{1, 1}));
}

TEST(ValueAxisRange, AroundTheValuesItCanDraw) {
  struct Case {
    const char* what;
    std::vector<double> values;
    bool bars;
    DisplayClass display;
    double lower, upper;
  };
  const Case cases[] = {
      {"a line, 5 % either side", {10, 20}, false, DisplayClass::TwoDecimals, 9.5, 20.5},
      {"bars from zero", {10, 20}, true, DisplayClass::TwoDecimals, 0, 21},
      {"bars below zero", {-10, -20}, true, DisplayClass::TwoDecimals, -21, 0},
      {"one value alone, a tenth", {50}, false, DisplayClass::PlainNumber, 45, 55},
      {"one small value alone, one", {0.5}, false, DisplayClass::PlainNumber, -0.5, 1.5},
      {"a date alone, an hour",
       {23'000'000},
       true,
       DisplayClass::MinuteDate,
       22'999'940,
       23'000'060},
      {"values it cannot draw are passed over",
       {kNan, 1.7e308, 10, 20},
       false,
       DisplayClass::TwoDecimals,
       9.5,
       20.5},
      {"nothing to draw", {kNan}, true, DisplayClass::TwoDecimals, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto [lower, upper] = valueAxisRange(c.values, c.bars, c.display);
    EXPECT_DOUBLE_EQ(lower, c.lower);
    EXPECT_DOUBLE_EQ(upper, c.upper);
  }
  // Tiny values close together get the shortest axis there is, around them.
  const std::vector<double> tiny{1e-300, 2e-300};
  const auto [lower, upper] = valueAxisRange(tiny, false, DisplayClass::PlainNumber);
  EXPECT_NEAR(upper - lower, kShortestValueAxis, kShortestValueAxis * 1e-9);
  EXPECT_LE(lower, 1e-300);
  EXPECT_GE(upper, 2e-300);
}

TEST(ReadoutText, NumberStampAndValue) {
  ChartSeries series = seriesOf({4.15625, 23'000'000});
  series.stamps[0] = u"2014-01-19 10:55:03.100 UTC"_qs;
  series.unit = u"V"_qs;
  EXPECT_EQ(readoutText(series, 1, kC), u"#1\n2014-01-19 10:55:03.100 UTC\n4.15625 V");
  EXPECT_EQ(readoutText(series, 2, kC), u"#2\n23000000 V") << "no stamp, no line for it";
  series.display = DisplayClass::MinuteDate;
  EXPECT_EQ(readoutText(series, 2, kC), u"#2\n"_qs + minuteDate(23'000'000, kC));
  EXPECT_TRUE(readoutText(series, 0, kC).isEmpty());
  EXPECT_TRUE(readoutText(series, 3, kC).isEmpty());
}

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

// One rule: the row's decimals for minimum and maximum, one more for mean and
// deviation, grouped as the locale groups.
TEST(StatisticsText, InTheRowsDisplayClass) {
  const std::vector<double> volts{2, 4, 4, 4, 5, 5, 7, 9.125};
  const std::vector<double> counts{1, 2};
  const std::vector<double> minutes{23'000'000, 23'000'060};
  const std::vector<double> degrees{1.5, 2.25, 10};
  const std::vector<double> counters{4e9 + 1, 4e9 + 3};
  const std::vector<double> tenths{16.6, 101.2, 359.9, 0.1 + 0.2};
  const std::vector<double> fine{0.1234567891, 1};
  const QLocale german(QLocale::German, QLocale::Germany);
  struct Case {
    const char* what;
    const std::vector<double>& values;
    DisplayClass display;
    const char* unit;
    QLocale locale;
    const char16_t* text;
  };
  const Case cases[] = {
      {"two decimals with unit, halves away from zero", volts, DisplayClass::TwoDecimals, "V", kC,
       u"min 2.00 V   max 9.13 V   mean 5.016 V   std. dev. 2.031 V   (8 beacons)"},
      {"in a comma locale", volts, DisplayClass::TwoDecimals, "V", german,
       u"min 2,00 V   max 9,13 V   mean 5,016 V   std. dev. 2,031 V   (8 beacons)"},
      {"whole numbers: one decimal for mean and spread", counts, DisplayClass::WholeNumber, "", kC,
       u"min 1   max 2   mean 1.5   std. dev. 0.5   (2 beacons)"},
      {"counters grouped as the locale groups", counters, DisplayClass::WholeNumber, "", german,
       u"min 4.000.000.001   max 4.000.000.003   mean 4.000.000.002,0   std. dev. 1,0   "
       u"(2 beacons)"},
      {"dates, the spread as a duration", minutes, DisplayClass::MinuteDate, "", kC, nullptr},
      {"plain numbers: the decimals the values need", degrees, DisplayClass::PlainNumber, "deg", kC,
       u"min 1.50 deg   max 10.00 deg   mean 4.583 deg   std. dev. 3.842 deg   (3 beacons)"},
      {"a sum's noise needs no decimals of its own", tenths, DisplayClass::PlainNumber, "deg", kC,
       u"min 0.3 deg   max 359.9 deg   mean 119.50 deg   std. dev. 143.98 deg   (4 beacons)"},
      {"at most six decimals", fine, DisplayClass::PlainNumber, "", kC,
       u"min 0.123457   max 1.000000   mean 0.5617284   std. dev. 0.4382716   (2 beacons)"},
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
            u"min 7.00 V   max 7.00 V   mean 7.000 V   std. dev. 0.000 V   (1 beacon)");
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
