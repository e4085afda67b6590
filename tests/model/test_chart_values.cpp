// SPDX-License-Identifier: GPL-3.0-or-later
// The chart's series placed on an axis (or against a parameter), its value
// axes, the statistics line and the values it copies; the request of
// several series and what follows from it.
#include "model/chart_values.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "decode/parameter_columns.h"
#include "decode/record_store.h"
#include "model/chart_request.h"
#include "model/display_formats.h"
#include "model/parameter_panel.h"

namespace kwel {
namespace {

// The C locale fixes the decimal point and the grouping, so expected texts can be written out.
const QLocale kC = QLocale::c();
const double kNan = std::numeric_limits<double>::quiet_NaN();

// Minutes from the first beacon's time, as reception times in ms.
std::vector<std::optional<std::int64_t>> minutesApart(std::initializer_list<double> minutes) {
  // A NaN minute stands for an unstamped beacon and becomes an empty optional. The base of
  // 1'390'000'000'000 ms reads as 17 Jan 2014 23:06:40 UTC in the chart title test.
  std::vector<std::optional<std::int64_t>> times;
  for (const double m : minutes) {
    if (std::isnan(m))
      times.emplace_back();
    else
      times.emplace_back(1'390'000'000'000 + static_cast<std::int64_t>(m * 60'000));
  }
  return times;
}

// Same as seriesOf in the limits tests, plus optional reception times; completeSeries pads the
// shorter lists.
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
  // The two-range std::equal also fails when the lengths differ, so a missing or extra gap is
  // caught.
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

// The label is five characters starting 13 before the first upper-case "UTC". If that start would
// fall before the first character, or there is no "UTC", the label is the record number.
TEST(ChartLabel, TakesFiveCharactersThirteenBeforeTheFirstUtc) {
  struct Case {
    const char* what;
    std::string stamp;
    int record;
    const char16_t* label;
  };
  // Worked: in "…12:34:56.789 UTC" the UTC begins at character 25, so the label starts at
  // character 12 and reads "12:34". UTC at 14 starts the label at character 1, while UTC at 13
  // would need character 0 and falls back to 42. Each stamp byte becomes one Latin-1 character.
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
  // The middle record has no stamp, so it gets no time and its beacon number as its label.
  const char* stamps[] = {"2014-01-19 12:34:56.789 UTC", "", "2014-01-19 12:35:56.789 UTC"};
  for (int i = 0; i < 3; ++i) {
    TelemetryRecord* record = store.appendRecord();
    record->utcStamp = stamps[i];
    // Row 19 holds 0, 10 and 20 across the three records.
    record->values[19] = 10.0 * i;
  }
  const ChartSeries series = parameterSeries(store, 19);
  const ParameterDef& def = kParameterTable[19];
  EXPECT_EQ(series.values, (std::vector<double>{0, 10, 20}));
  EXPECT_EQ(series.labels, (QStringList{u"12:34"_qs, u"2"_qs, u"12:35"_qs}));
  EXPECT_EQ(series.stamps[1], u"");
  ASSERT_EQ(series.timesMs.size(), 3u);
  EXPECT_TRUE(series.timesMs[0] && !series.timesMs[1] && series.timesMs[2]);
  // The two stamps a minute apart come out 60'000 ms apart.
  EXPECT_EQ(*series.timesMs[2] - *series.timesMs[0], 60'000);
  EXPECT_EQ(series.display, def.display);
  EXPECT_TRUE(series.heading.startsWith(
      QString::fromLatin1(def.name.data(), static_cast<qsizetype>(def.name.size()))));
  // -1 and kParameterCount lie outside the table and give an empty series.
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
  // completeSeries pads the labels with beacon numbers and also replaces empty ones (the "" at
  // beacon 2 becomes "2"). It pads stamps and times to the value count, and the padded times are
  // unstamped.
  completeSeries(series);
  EXPECT_EQ(series.labels, (QStringList{u"a"_qs, u"2"_qs, u"3"_qs}));
  EXPECT_EQ(series.stamps.size(), 3);
  EXPECT_EQ(series.timesMs.size(), 3u);
  const SeriesTimes times = seriesTimes(series);
  EXPECT_EQ(times.unstamped, 2);
  // chartKey counts beacons from 1. Beacon 3 has key 3 by beacon but has no time, and beacons 0
  // and 4 lie outside the series and give NaN.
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
  // Unlike passStarts, passStartBeacons holds 1-based beacon numbers. The pass after the 11-minute
  // gap begins at beacon 3. Two days apart sets spansDays and starts a pass at beacon 2.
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
  // Expected keys on the time axis, in ms as doubles.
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
  // Worked "by time, sorted": beacon 2 is at minute 0, beacon 4 at 1 and beacon 1 at 2, while
  // unstamped beacon 3 is left out with a notice; the usual one-minute step becomes the spacing.
  // In "a line breaks", the 20-minute gap before beacon 4 gets a NaN at its midpoint, minute 12.
  // Too-large values, huge and -huge alike, drop bars, while a line keeps their keys with NaN.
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
    // There is one key per placed beacon, and the keys ascend whatever order the beacons arrived
    // in.
    EXPECT_EQ(placed.keys.size(), c.beacons.size());
    EXPECT_TRUE(std::is_sorted(placed.keys.begin(), placed.keys.end()));
    EXPECT_EQ(placed.spacing, c.spacing);
    EXPECT_EQ(placed.drawnKeys, c.drawnKeys);
    EXPECT_TRUE(sameValues(placed.drawnValues, c.drawnValues));
    EXPECT_EQ(placed.notices, c.notices);
  }
  // Both notices, counted in the locale.
  const QLocale english(QLocale::English, QLocale::UnitedStates);
  // 2000 undrawable values and one drawable value. Every beacon but the last is unstamped, so both
  // notices count 2000, grouped as English groups, with the values notice first.
  std::vector<double> many(2000, huge);
  many.push_back(1);
  std::vector<std::optional<std::int64_t>> times(many.size());
  times.back() = 0;
  const PlacedSeries placed =
      placeSeries(seriesOf(many, times), ChartAxis::ByReceptionTime, ChartStyle::Bars, english);
  EXPECT_EQ(placed.notices,
            (QStringList{u"2,000 values are too large to chart"_qs,
                         u"2,000 beacons without a reception time are left out"_qs}));
  // indicesWithin gives a start and end index into the keys: the single key at 0 lies between -1
  // and 1, giving {0, 1}, and nothing lies between 1 and 2, giving the empty {1, 1}.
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
  // Worked: a line over 10..20 pads 5 % of the span, 0.5, on either side. Bars start at zero and
  // pad the far end by 5 %, so 20 becomes 21. One value alone pads a tenth of itself (50 gives
  // 45..55), but at least 1 (0.5 gives -0.5..1.5). A date alone pads 60, an hour in minutes.
  // Nothing drawable gives 0..1.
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
  // Only the axis length is fixed here, within a relative tolerance; where it sits is checked just
  // as far as containing both values.
  EXPECT_NEAR(upper - lower, kShortestValueAxis, kShortestValueAxis * 1e-9);
  EXPECT_LE(lower, 1e-300);
  EXPECT_GE(upper, 2e-300);
}

TEST(ReadoutText, NumberStampAndValue) {
  // The first value gets a stamp and the second none, so the second readout has no stamp line.
  ChartSeries series = seriesOf({4.15625, 23'000'000});
  series.stamps[0] = u"2014-01-19 10:55:03.100 UTC"_qs;
  series.unit = u"V"_qs;
  // The readout is "#" and the beacon number, then the stamp if any, then the value and the unit.
  EXPECT_EQ(readoutText(series, 1, kC), u"#1\n2014-01-19 10:55:03.100 UTC\n4.15625 V");
  EXPECT_EQ(readoutText(series, 2, kC), u"#2\n23000000 V") << "no stamp, no line for it";
  // A MinuteDate value reads as minuteDate text and loses the unit.
  series.display = DisplayClass::MinuteDate;
  EXPECT_EQ(readoutText(series, 2, kC), u"#2\n"_qs + minuteDate(23'000'000, kC));
  // Beacons start at 1, so 0 and one past the last give empty text.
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
  // Worked: the textbook set has mean 5; its squared deviations sum to 32, and 32 / 8 = 4, giving
  // the population deviation 2. Non-finite values are dropped, leaving {1, 3} with mean 2 and
  // deviation 1. An empty set is all zeros.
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
    // A relative tolerance, never below 1e-12, since the deviation is computed rather than read.
    EXPECT_NEAR(s.deviation, c.deviation, 1e-12 * std::max(1.0, c.deviation));
  }
}

// One rule: the row's decimals for minimum and maximum, one more for mean and
// deviation, grouped as the locale groups.
TEST(StatisticsText, InTheRowsDisplayClass) {
  // 9.125 is a half at the third decimal, which checks how TwoDecimals rounds.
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
  // Worked: TwoDecimals gives min and max two decimals and mean and deviation three, so 9.125
  // reads 9.13 and the mean 40.125 / 8 = 5.015625 reads 5.016. Whole numbers get one decimal for
  // mean and spread. Plain numbers take the decimals the values need (two for 2.25), 0.1 + 0.2
  // counts as 0.3, and there are at most six. German groups with points and uses a decimal comma.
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
    // The dates case has no fixed text. Its expectation is built from minuteDate, and its
    // deviation of 30 reads as a duration.
    if (c.text) {
      EXPECT_EQ(text, QString::fromUtf16(c.text));
    } else {
      EXPECT_EQ(text, QStringLiteral("min %1   max %2   mean %3   std. dev. 30 min   (2 beacons)")
                          .arg(minuteDate(23'000'000, kC), minuteDate(23'000'060, kC),
                               minuteDate(23'000'030, kC)));
    }
  }
  // One value gives "(1 beacon)", singular, and a deviation of zero at three decimals.
  EXPECT_EQ(statisticsText(valueStatistics(std::vector<double>{7}), DisplayClass::TwoDecimals,
                           u"V"_qs, kC),
            u"min 7.00 V   max 7.00 V   mean 7.000 V   std. dev. 0.000 V   (1 beacon)");
  // Default statistics, with count 0, give empty text.
  EXPECT_TRUE(statisticsText(ValueStatistics{}, DisplayClass::TwoDecimals, {}, kC).isEmpty());
}

// A reading's minimum and maximum read as the panel shows that reading, halves
// included: whole numbers to even, two decimals away from zero as written.
TEST(StatisticsText, MinimumAndMaximumRoundedAsThePanelRounds) {
  const QLocale german(QLocale::German, QLocale::Germany);
  struct Case {
    double value;
    DisplayClass display;
    QLocale locale;
    const char16_t* shown;
  };
  // Worked: WholeNumber rounds halves to even (2.5 gives 2, 3.5 gives 4, -2.5 gives -2, 0.5 gives
  // 0). TwoDecimals rounds halves away from zero as the decimal reads, so 1.005, stored just below
  // the half, still shows 1.01.
  const Case cases[] = {
      {2.5, DisplayClass::WholeNumber, kC, u"2"},
      {3.5, DisplayClass::WholeNumber, kC, u"4"},
      {-2.5, DisplayClass::WholeNumber, kC, u"-2"},
      {0.5, DisplayClass::WholeNumber, kC, u"0"},
      {4'000'000'000.5, DisplayClass::WholeNumber, german, u"4.000.000.000"},
      // Stored just below the half, written as it: the panel goes up.
      {1.005, DisplayClass::TwoDecimals, kC, u"1.01"},
      {2.675, DisplayClass::TwoDecimals, kC, u"2.68"},
      {-1.005, DisplayClass::TwoDecimals, kC, u"-1.01"},
      {0.125, DisplayClass::TwoDecimals, kC, u"0.13"},
      {1.005, DisplayClass::TwoDecimals, german, u"1,01"},
  };
  for (const Case& c : cases) {
    const QString shown = QString::fromUtf16(c.shown);
    SCOPED_TRACE(shown.toStdString());
    const QString text =
        statisticsText(valueStatistics(std::vector<double>{c.value}), c.display, {}, c.locale);
    // Only the start is checked; with a single value, min and max are the same text.
    EXPECT_TRUE(text.startsWith(QStringLiteral("min %1   max %1   ").arg(shown)))
        << text.toStdString();
  }
}

TEST(MinutesDuration, MinutesHoursDays) {
  // Under an hour the minutes are rounded (59.4 gives 59). From an hour on it shows hours and
  // minutes. From a day on it shows days and hours, dropping the minutes (2 d 5 h 10 min gives 2 d
  // 5 h). 1e300 minutes stays within bounds.
  EXPECT_EQ(minutesDuration(0, kC), u"0 min");
  EXPECT_EQ(minutesDuration(59.4, kC), u"59 min");
  EXPECT_EQ(minutesDuration(200, kC), u"3 h 20 min");
  EXPECT_EQ(minutesDuration(2 * 1440 + 5 * 60 + 10, kC), u"2 d 5 h");
  EXPECT_EQ(minutesDuration(1e300, kC), u"694444444444 d 11 h") << "bounded, not overflowed";
}

// A beacon's stamp and value, as one column of copied values.
struct CopiedValue {
  int beacon = 0;
  QString stamp;
  double value = 0;
};

// The values copied of one series that holds these beacons (and no others).
QString copiedValuesText(std::span<const CopiedValue> values, const QString& heading,
                         DisplayClass display, const QLocale& locale) {
  // Values and stamps grow to the highest beacon seen, so beacon 12345 makes 12345 entries, and
  // unlisted beacons stay 0 with empty stamps. The beacons list keeps the given order.
  ChartSeries series;
  series.heading = heading;
  series.display = display;
  std::vector<int> beacons;
  for (const CopiedValue& v : values) {
    beacons.push_back(v.beacon);
    const auto index = static_cast<std::size_t>(v.beacon - 1);
    // Grows only when a beacon lies past the end, resizing values and stamps to the same length.
    if (index >= series.values.size()) {
      series.values.resize(index + 1);
      series.stamps.resize(v.beacon);
    }
    series.values[index] = v.value;
    series.stamps[v.beacon - 1] = v.stamp;
  }
  // Qualified because this helper's name hides the library function in the enclosing namespace;
  // nullptr means no x column.
  return kwel::copiedValuesText(beacons, std::span(&series, 1), nullptr, locale);
}

TEST(CopiedValuesText, TabSeparatedWithAHeading) {
  const CopiedValue values[] = {{1, u"2014-01-19 10:55:03.100 UTC"_qs, 4.15625},
                                {12345, {}, 0.1 + 0.2},
                                {3, u"2014-01-19 10:56:00.000 UTC"_qs, -74.5}};
  // Rows follow the given beacon order. Values are written in full, not at two decimals, and 0.1 +
  // 0.2 reads 0.3. A missing stamp leaves the reception column empty.
  EXPECT_EQ(copiedValuesText(values, u"-Z SolarVolt (V)"_qs, DisplayClass::TwoDecimals, kC),
            u"beacon\treception\t-Z SolarVolt (V)\n"
            "1\t2014-01-19 10:55:03.100 UTC\t4.15625\n"
            "12345\t\t0.3\n"
            "3\t2014-01-19 10:56:00.000 UTC\t-74.5\n");
  const CopiedValue heard[] = {{2, {}, 23'000'000}};
  // MinuteDate values are copied as minuteDate text.
  EXPECT_EQ(copiedValuesText(heard, u"Call1_lastRx"_qs, DisplayClass::MinuteDate, kC),
            u"beacon\treception\tCall1_lastRx\n2\t\t"_qs + minuteDate(23'000'000, kC) + u'\n');
  // No beacons still give the heading line.
  EXPECT_EQ(copiedValuesText({}, u"x"_qs, DisplayClass::PlainNumber, kC),
            u"beacon\treception\tx\n");
}

// Azimuth wraps from 359 to 0: a line breaks there rather than drawing a
// stroke across the chart; a real swing of 180 or less is kept whole, and
// a row that is no angle never breaks.
TEST(PlaceSeries, AnAngleLineBreaksWhereItWraps) {
  struct Case {
    const char* what;
    std::vector<double> values;
    bool angle;
    ChartStyle style;
    std::vector<double> drawnKeys, drawnValues;
  };
  // Worked: 359 to 2 jumps by more than 180, so a NaN at key 2.5 breaks the line, and 2 to 358
  // breaks at 3.5 the same way. 10 to 190 is exactly 180 and stays whole. After the NaN gap, 350
  // to 2 needs no break of its own.
  const Case cases[] = {
      {"wrap upwards and back",
       {350, 359, 2, 358},
       true,
       ChartStyle::Line,
       {1, 2, 2.5, 3, 3.5, 4},
       {350, 359, kNan, 2, kNan, 358}},
      {"a swing of 180 exactly stays",
       {10, 190, 10.5},
       true,
       ChartStyle::Line,
       {1, 2, 3},
       {10, 190, 10.5}},
      {"after a gap no break of its own",
       {350, kNan, 2},
       true,
       ChartStyle::Line,
       {1, 2, 3},
       {350, kNan, 2}},
      {"no angle, no break", {350, 2}, false, ChartStyle::Line, {1, 2}, {350, 2}},
      {"bars never break", {350, 2}, true, ChartStyle::Bars, {1, 2}, {350, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ChartSeries series = seriesOf(c.values);
    series.angle = c.angle;
    const PlacedSeries placed = placeSeries(series, ChartAxis::ByBeacon, c.style, kC);
    EXPECT_EQ(placed.drawnKeys, c.drawnKeys);
    EXPECT_TRUE(sameValues(placed.drawnValues, c.drawnValues));
  }
  // Az, and only it and El, are rows of degrees.
  RecordStore store;
  store.appendRecord();
  // Only rows 100 and 101 have angle set.
  for (int row = 0; row < kParameterCount; ++row)
    EXPECT_EQ(parameterSeries(store, row).angle, row == 100 || row == 101) << row;
}

// Against a parameter every beacon is a point at that parameter's value, in
// key order; a beacon whose x cannot be drawn is left out and said, one
// whose own value cannot be drawn gets no point.
TEST(PlaceSeries, AScatterAgainstAParameter) {
  const double huge = 1.7e308;
  struct Case {
    const char* what;
    std::vector<double> values, xs;
    std::vector<int> beacons;  // in key order
    std::vector<double> drawnKeys, drawnValues;
    QStringList notices;
  };
  // Worked: xs {30, 10, 20, 10} put beacons 2 and 4 (both x 10, in beacon order) before 3 and 1.
  // An x of NaN or huge drops the beacon, with a notice naming x. A NaN y keeps the beacon but
  // draws no point, and counts as a value too large to chart.
  const Case cases[] = {
      {"in order of x, ties in beacon order",
       {1, 2, 3, 4},
       {30, 10, 20, 10},
       {2, 4, 3, 1},
       {10, 10, 20, 30},
       {2, 4, 3, 1},
       {}},
      {"x not drawable: left out",
       {1, 2, 3},
       {5, kNan, huge},
       {1},
       {5},
       {1},
       {u"2 beacons without a value of El are left out"_qs}},
      {"y not drawable: no point",
       {kNan, 2},
       {5, 6},
       {1, 2},
       {6},
       {2},
       {u"1 value is too large to chart"_qs}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const ChartStyle style : {ChartStyle::Bars, ChartStyle::Line}) {
      // x is named "El" so the notice names it.
      ChartSeries x = seriesOf(c.xs);
      x.name = u"El"_qs;
      const PlacedSeries placed =
          placeSeries(seriesOf(c.values), ChartAxis::AgainstParameter, style, kC, &x);
      EXPECT_EQ(placed.beacons, c.beacons);
      EXPECT_EQ(placed.drawnKeys, c.drawnKeys);
      // Scatter points are not joined, so there are no NaN gaps, even in the Line style.
      EXPECT_EQ(placed.drawnValues, c.drawnValues) << "no line, so no gaps either";
      EXPECT_EQ(placed.notices, c.notices);
      EXPECT_TRUE(std::is_sorted(placed.keys.begin(), placed.keys.end()));
    }
  }
  // AgainstParameter without an x series gives no key.
  EXPECT_TRUE(std::isnan(chartKey(seriesOf({1}), ChartAxis::AgainstParameter, 1, nullptr)))
      << "no parameter on x, no key";
}

// A plain click charts one; Ctrl+click adds at the end or takes away, up to
// six, never the last one, never a text row.
TEST(ToggleSeries, AddsTakesAwayAndStopsAtSix) {
  struct Case {
    const char* what;
    std::vector<int> before;
    int row;
    SeriesToggle outcome;
    std::vector<int> after;
  };
  // Worked: removing a row keeps the others in order ({19, 100, 5} less 100 is {19, 5}), and the
  // only row cannot be removed. A seventh row is refused with Full, as are row 62 (a callsign) and
  // a row past the table, and the list is left unchanged.
  const Case cases[] = {
      {"added at the end", {19}, 100, SeriesToggle::Added, {19, 100}},
      {"taken away", {19, 100, 5}, 100, SeriesToggle::Removed, {19, 5}},
      {"the first taken away", {19, 100}, 19, SeriesToggle::Removed, {100}},
      {"the only one stays", {19}, 19, SeriesToggle::OnlyOne, {19}},
      {"a sixth is taken", {0, 1, 2, 3, 4}, 5, SeriesToggle::Added, {0, 1, 2, 3, 4, 5}},
      {"a seventh is refused", {0, 1, 2, 3, 4, 5}, 6, SeriesToggle::Full, {0, 1, 2, 3, 4, 5}},
      {"one of six can still go", {0, 1, 2, 3, 4, 5}, 3, SeriesToggle::Removed, {0, 1, 2, 4, 5}},
      {"a callsign is no number", {19}, 62, SeriesToggle::Full, {19}},
      {"no such row", {19}, kParameterCount, SeriesToggle::Full, {19}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<int> rows = c.before;
    EXPECT_EQ(toggleSeries(rows, c.row), c.outcome);
    EXPECT_EQ(rows, c.after);
  }
}

TEST(ParameterByName, GridOrColumnName) {
  struct Case {
    const char* name;
    std::optional<int> row;
  };
  // Names match after trimming and regardless of case, by grid name or column name, but only whole
  // names: "-Z" and a column name missing its unit find nothing, and neither does a callsign row.
  const Case cases[] = {
      {"-Z SolarVolt", 19},
      {"minus_z_solar_volt_v", 19},
      {"  Illum ", 102},
      {"illumination_pct", 102},
      {"az", 100},
      {"AZIMUTH_DEG", 100},
      {"Call1_lastRx", 64},
      {"Call1", std::nullopt},  // a callsign: nothing to chart
      {"-Z", std::nullopt},
      {"", std::nullopt},
      {"minus_z_solar_volt", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(parameterByName(QString::fromLatin1(c.name)), c.row);
  }
  // Every chartable row by both of its names.
  for (int row = 0; row < kParameterCount; ++row) {
    // Every row that ChartRequest counts as chartable must be found by both its column name and
    // its table name.
    if (!ChartRequest::chartableRow(row)) continue;
    const std::string_view column = kParameterColumns[static_cast<std::size_t>(row)];
    const std::string_view name = kParameterTable[static_cast<std::size_t>(row)].name;
    EXPECT_EQ(parameterByName(QString::fromLatin1(column.data(), std::ssize(column))), row);
    EXPECT_EQ(parameterByName(QString::fromLatin1(name.data(), std::ssize(name))), row);
  }
}

// Only the unit and display matter to valueAxes, so the series has no values.
ChartSeries unitSeries(const char* unit, DisplayClass display = DisplayClass::TwoDecimals) {
  ChartSeries series;
  series.unit = QString::fromLatin1(unit);
  series.display = display;
  return series;
}

// One unit shares the left axis; a second gets the right; more than two
// offer normalising. Dates are a unit of their own.
TEST(ValueAxes, ByUnit) {
  const DisplayClass date = DisplayClass::MinuteDate;
  struct Case {
    const char* what;
    std::vector<ChartSeries> series;
    std::vector<bool> onRight;
    QString left, right;
    bool rightUsed, normaliseOffered, leftDates, rightDates;
  };
  // Worked: the first unit takes the left axis and the second the right. A third also goes right,
  // its unit joined to the label ("A, C"), and normalising is then offered. An empty unit counts
  // as a unit of its own and labels its axis with nothing. A MinuteDate series is its own unit
  // even with an empty unit, and marks its side as dates.
  const Case cases[] = {
      {"one", {unitSeries("V")}, {false}, u"V"_qs, {}, false, false, false, false},
      {"one unit",
       {unitSeries("V"), unitSeries("V")},
       {false, false},
       u"V"_qs,
       {},
       false,
       false,
       false,
       false},
      {"two units",
       {unitSeries("V"), unitSeries("A"), unitSeries("V")},
       {false, true, false},
       u"V"_qs,
       u"A"_qs,
       true,
       false,
       false,
       false},
      {"three units",
       {unitSeries("V"), unitSeries("A"), unitSeries("C")},
       {false, true, true},
       u"V"_qs,
       u"A, C"_qs,
       true,
       true,
       false,
       false},
      {"counters without a unit",
       {unitSeries(""), unitSeries("kB")},
       {false, true},
       {},
       u"kB"_qs,
       true,
       false,
       false,
       false},
      {"dates beside a unitless counter",
       {unitSeries(""), unitSeries("", date)},
       {false, true},
       {},
       {},
       true,
       false,
       false,
       true},
      {"dates first",
       {unitSeries("", date), unitSeries("V")},
       {false, true},
       {},
       u"V"_qs,
       true,
       false,
       true,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ValueAxes axes = valueAxes(c.series);
    EXPECT_EQ(axes.onRight, c.onRight);
    EXPECT_EQ(axes.leftLabel, c.left);
    EXPECT_EQ(axes.rightLabel, c.right);
    EXPECT_EQ(axes.rightUsed, c.rightUsed);
    EXPECT_EQ(axes.normaliseOffered, c.normaliseOffered);
    EXPECT_EQ(axes.leftDates, c.leftDates);
    EXPECT_EQ(axes.rightDates, c.rightDates);
  }
}

TEST(NormalisingScale, LowestToZeroHighestToOne) {
  struct Case {
    const char* what;
    std::vector<double> values;
    double value, scaled;
  };
  // Worked: over {2, 4, 10}, 4 maps to (4 - 2) / 8 = 0.25. NaN and 1.7e308 are passed over, so 6
  // in {2, 10} maps to 0.5. A repeated single value maps to 0.5, and an empty set leaves values as
  // they are.
  const Case cases[] = {
      {"lowest", {2, 4, 10}, 2, 0},
      {"highest", {2, 4, 10}, 10, 1},
      {"between", {2, 4, 10}, 4, 0.25},
      {"what cannot be drawn is passed over", {kNan, 2, 1.7e308, 10}, 6, 0.5},
      {"one value alone in the middle", {7, 7}, 7, 0.5},
      {"none: as it is", {}, 3, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // normalisingScale returns a function, applied here to one value.
    EXPECT_DOUBLE_EQ(normalisingScale(c.values)(c.value), c.scaled);
  }
}

ChartSeries namedSeries(const char* name, const char* unit, std::vector<double> values,
                        DisplayClass display = DisplayClass::TwoDecimals) {
  // The heading is the name with its unit, e.g. "-Z SolarVolt (V)". The first stamp and times at
  // minutes 0 and 90 are set, so callers with a different count replace timesMs.
  ChartSeries series = seriesOf(std::move(values));
  series.name = QString::fromLatin1(name);
  series.unit = QString::fromLatin1(unit);
  series.heading = nameWithUnit(series.name, series.unit);
  series.display = display;
  series.stamps[0] = u"2014-01-19 10:55:03.100 UTC"_qs;
  series.timesMs = minutesApart({0, 90});
  return series;
}

// Several series: every part named, one column each, the parameter on x
// first; one series reads as it always did.
TEST(SeveralSeries, ReadoutStatisticsAndCopiedColumns) {
  const std::vector<ChartSeries> series{
      namedSeries("-Z SolarVolt", "V", {4.15625, 2}),
      namedSeries("Call1_lastRx", "", {23'000'000, 23'000'060}, DisplayClass::MinuteDate)};
  const ChartSeries el = namedSeries("El", "deg", {12.5, 40});
  // A span of the first series alone must read exactly as that series does on its own.
  const std::span<const ChartSeries> one(series.data(), 1);

  EXPECT_EQ(readoutText(one, nullptr, 1, kC), readoutText(series[0], 1, kC));
  // With several series each value line starts with its name, and MinuteDate values carry no unit.
  EXPECT_EQ(readoutText(series, nullptr, 1, kC),
            u"#1\n2014-01-19 10:55:03.100 UTC\n-Z SolarVolt: 4.15625 V\nCall1_lastRx: "_qs +
                minuteDate(23'000'000, kC));
  // An x series puts its own line first, here El at beacon 2.
  EXPECT_EQ(readoutText(one, &el, 2, kC), u"#2\nEl: 40 deg\n-Z SolarVolt: 2 V");
  // Beacon 3 lies past the two values, so there is no text.
  EXPECT_TRUE(readoutText(series, &el, 3, kC).isEmpty());

  std::vector<ValueStatistics> statistics;
  for (const ChartSeries& s : series) statistics.push_back(valueStatistics(s.values));
  EXPECT_EQ(statisticsText(one, std::span(statistics.data(), 1), kC),
            statisticsText(statistics[0], DisplayClass::TwoDecimals, u"V"_qs, kC));
  // Each series' statistics are prefixed by its name and joined with "  |  ".
  EXPECT_EQ(statisticsText(series, statistics, kC),
            u"-Z SolarVolt: min 2.00 V   max 4.16 V   mean 3.078 V   std. dev. 1.078 V   "
            u"(2 beacons)  |  Call1_lastRx: min "_qs +
                minuteDate(23'000'000, kC) + u"   max "_qs + minuteDate(23'000'060, kC) +
                u"   mean "_qs + minuteDate(23'000'030, kC) +
                u"   std. dev. 30 min   (2 beacons)"_qs);

  // Rows come in the given order, 2 then 1. The x column comes first, then each series under its
  // heading.
  const int beacons[] = {2, 1};
  EXPECT_EQ(copiedValuesText(beacons, series, &el, kC),
            u"beacon\treception\tEl (deg)\t-Z SolarVolt (V)\tCall1_lastRx\n"
            u"2\t\t40\t2\t"_qs +
                minuteDate(23'000'060, kC) +
                u"\n1\t2014-01-19 10:55:03.100 UTC\t12.5\t4.15625\t"_qs +
                minuteDate(23'000'000, kC) + u'\n');
}

TEST(ChartTitle, ParametersLoadAndReceptionTimes) {
  const std::vector<ChartSeries> series{namedSeries("-Z SolarVolt", "V", {1, 2}),
                                        namedSeries("Illum", "%", {1, 2})};
  // The title joins the headings with ", ", adds " against " and the x heading, then the source,
  // then the first and last reception times in UTC.
  const ChartSeries el = namedSeries("El", "deg", {1, 2});
  // The times of the first series: 23:06:40 on 17 January and 90 minutes on.
  EXPECT_EQ(chartTitle(series, &el, u"day.kss"_qs, kC),
            u"-Z SolarVolt (V), Illum (%) against El (deg) - day.kss - 17 Jan 2014 23:06:40 to "
            u"18 Jan 2014 00:36:40 UTC");
  ChartSeries unstamped = seriesOf({1});
  unstamped.heading = u"x"_qs;
  // An unstamped series with no x and no source gives its heading alone.
  EXPECT_EQ(chartTitle(std::span(&unstamped, 1), nullptr, {}, kC), u"x") << "nothing to add";
  ChartSeries sameDay = namedSeries("a", "", {1, 2, 3});
  // Minutes 30, none and 0: the range runs from minute 0 to minute 30, and the date appears once.
  sameDay.timesMs = minutesApart({30, kNan, 0});
  EXPECT_EQ(chartTitle(std::span(&sameDay, 1), nullptr, u"127.0.0.1:8001"_qs, kC),
            u"a - 127.0.0.1:8001 - 17 Jan 2014 23:06:40 to 23:36:40 UTC")
      << "the first and last in time, not in load order; the date once on one day";
}

TEST(ChartFileStem, ColumnNamesAnyFileSystemTakes) {
  ChartRequest request;
  // A default request charts row 19, named by its column name.
  EXPECT_EQ(chartFileStem(request), u"minus_z_solar_volt_v");
  request.rows = {19, 102, 64};
  request.axis = ChartAxis::AgainstParameter;
  request.xRow = 101;
  // Rows are joined with "+", followed by "-vs-" and the x row's column name.
  EXPECT_EQ(chartFileStem(request),
            u"minus_z_solar_volt_v+illumination_pct+call1_last_rx-vs-elevation_deg");
}

// What the settings keep comes back; what an older version kept (one row)
// still reads; what is not understood counts as none.
TEST(ChartRequestSettings, WrittenReadBackAndOldOnesRead) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // Accepts every row, so only the reader's own checks drop any.
  const auto anyRow = [](int) { return true; };
  struct Case {
    const char* what;
    std::vector<std::pair<const char*, QVariant>> stored;
    std::vector<int> rows;
    ChartAxis axis;
    int xRow;
    ChartStyle style;
  };
  // Worked: "19,100,19,x,62,999" reads as {19, 100}: the repeat, the non-number, callsign row 62
  // and 999 past the table are dropped, and the list overrides chart/parameter. chart/bars false
  // picks Line. chart/x "time" picks the time axis, a column name picks that row, and anything
  // else gives ByBeacon with xRow -1.
  const Case cases[] = {
      {"nothing stored", {}, {kDefaultChartedRow}, ChartAxis::ByBeacon, -1, ChartStyle::Bars},
      {"one row, as an older version kept it",
       {{"chart/parameter", 5}, {"chart/bars", false}},
       {5},
       ChartAxis::ByBeacon,
       -1,
       ChartStyle::Line},
      {"several rows over the older one",
       {{"chart/parameter", 5}, {"chart/parameters", u"19,100,19,x,62,999"_qs}},
       {19, 100},
       ChartAxis::ByBeacon,
       -1,
       ChartStyle::Bars},
      {"the time axis",
       {{"chart/x", u"time"_qs}},
       {kDefaultChartedRow},
       ChartAxis::ByReceptionTime,
       -1,
       ChartStyle::Bars},
      {"against a column name",
       {{"chart/x", u"elevation_deg"_qs}},
       {kDefaultChartedRow},
       ChartAxis::AgainstParameter,
       101,
       ChartStyle::Bars},
      {"against no such name",
       {{"chart/x", u"nothing"_qs}},
       {kDefaultChartedRow},
       ChartAxis::ByBeacon,
       -1,
       ChartStyle::Bars},
  };
  int file = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A file per case, so keys from one case do not carry into the next.
    QSettings settings(dir.filePath(QString::number(++file)), QSettings::IniFormat);
    for (const auto& [key, value] : c.stored) settings.setValue(QString::fromLatin1(key), value);
    const ChartRequest request = readChartRequest(settings, anyRow);
    EXPECT_EQ(request.rows, c.rows);
    EXPECT_EQ(request.axis, c.axis);
    EXPECT_EQ(request.xRow, c.xRow);
    EXPECT_EQ(request.style, c.style);
  }
  // Only what the window can have chosen.
  QSettings settings(dir.filePath(u"only"_qs), QSettings::IniFormat);
  settings.setValue(u"chart/parameters"_qs, u"3,4"_qs);
  // The predicate rejects row 3, leaving {4}.
  EXPECT_EQ(readChartRequest(settings, [](int row) { return row != 3; }).rows, std::vector<int>{4});

  ChartRequest written;
  written.rows = {19, 100, 22};
  written.axis = ChartAxis::AgainstParameter;
  written.xRow = 102;
  written.style = ChartStyle::Line;
  written.normalise = true;
  QSettings round(dir.filePath(u"round"_qs), QSettings::IniFormat);
  writeChartRequest(round, written);
  // Everything written, normalise included, reads back equal.
  EXPECT_EQ(readChartRequest(round, anyRow), written);
  EXPECT_EQ(round.value(u"chart/parameter"_qs).toInt(), 19) << "an older version reads the first";
}

}  // namespace
}  // namespace kwel
