// SPDX-License-Identifier: GPL-3.0-or-later
// The chart's time axis without widgets: pass boundaries, the step ladder,
// tick positions and labels (dates at day changes, no equal neighbours).
#include "model/chart_time_axis.h"

#include <QDate>

#include <gtest/gtest.h>

#include "decode/utc_time.h"

namespace kwel {
namespace {

// Steps in milliseconds, the unit of the stamps and the ticks.
constexpr std::int64_t kMinute = 60'000;
constexpr std::int64_t kHour = 60 * kMinute;
constexpr std::int64_t kDay = 24 * kHour;

// A stamp that does not parse fails the test but yields 0, so the later cases still run.
std::int64_t at(const char* stamp) {
  const std::optional<std::int64_t> ms = stampTimeMs(stamp);
  EXPECT_TRUE(ms) << stamp;
  return ms.value_or(0);
}

// A stamp starting with '#' stands for an unstamped beacon: it has no time, and the rest of the
// text is its label. Any other stamp is parsed with at and gets an empty label.
std::vector<TimeTick> ticksAt(std::initializer_list<const char*> stamps) {
  std::vector<TimeTick> ticks;
  for (const char* stamp : stamps) {
    if (*stamp == '#')
      ticks.push_back({std::nullopt, QString::fromLatin1(stamp + 1)});
    else
      ticks.push_back({at(stamp), {}});
  }
  return ticks;
}

// passStarts lists the 0-based index of each beacon that opens a new pass. The first pass is
// implied and never listed, and gaps are measured from the last stamped beacon.
TEST(PassStarts, BeginWhereStampsAreMoreThanTenMinutesApart) {
  using Times = std::vector<std::optional<std::int64_t>>;
  const std::optional<std::int64_t> none;
  struct Case {
    const char* what;
    Times times;
    std::vector<int> starts;
  };
  // Worked: {0, 7000, 3h, 3h + 7000} has one gap over ten minutes, before index 2. A jump back in
  // time by a day (a second file) splits a pass just as a jump forward does. A gap of exactly ten
  // minutes does not split one.
  const Case cases[] = {
      {"no beacons", {}, {}},
      {"one pass", {0, 7000, 14000, 21000}, {}},
      {"exactly ten minutes is the same pass", {0, 10 * kMinute}, {}},
      {"a millisecond more is the next", {0, 10 * kMinute + 1}, {1}},
      {"two passes hours apart", {0, 7000, 3 * kHour, 3 * kHour + 7000}, {2}},
      {"unstamped beacons between are passed over", {0, none, none, kHour, none}, {3}},
      {"unstamped first, then one pass", {none, 5, 10}, {}},
      {"a second file before the first in time", {kDay, kDay + 7000, 0, 7000}, {2}},
      {"every beacon its own pass", {0, kHour, 2 * kHour}, {1, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(passStarts(c.times), c.starts);
  }
}

TEST(TimeSteps, LadderPrecisionAndTicks) {
  // niceTimeStepMs rounds a wanted step up to the next rung of its ladder: 1001 ms becomes 2 s, 40
  // s a minute, 4 h 6 h, and 3 days a week. 0 gives 1 ms, and 12 years stays as it is.
  EXPECT_EQ(niceTimeStepMs(0), 1);
  EXPECT_EQ(niceTimeStepMs(3), 5);
  EXPECT_EQ(niceTimeStepMs(1001), 2000);
  EXPECT_EQ(niceTimeStepMs(40 * 1000), kMinute);
  EXPECT_EQ(niceTimeStepMs(4 * kHour), 6 * kHour);
  EXPECT_EQ(niceTimeStepMs(3 * kDay), 7 * kDay);
  EXPECT_EQ(niceTimeStepMs(12.0 * 365 * kDay), 12 * 365 * kDay);
  // The precision of a label follows the step: under a second shows milliseconds, 30 s shows
  // seconds, 6 h shows minutes, and a day shows days.
  EXPECT_EQ(precisionForStep(500), TimePrecision::Milliseconds);
  EXPECT_EQ(precisionForStep(30'000), TimePrecision::Seconds);
  EXPECT_EQ(precisionForStep(6 * kHour), TimePrecision::Minutes);
  EXPECT_EQ(precisionForStep(kDay), TimePrecision::Days);

  // Aligned to whole steps since 1970, ends included.
  const std::int64_t noon = at("2014-01-19 12:00:00.000 UTC");
  // From noon less 1 ms to two hours after noon, in hourly steps, the first whole hour not before
  // the start is noon. The end is included, giving three ticks.
  EXPECT_EQ(
      timeTicksMs(static_cast<double>(noon - 1), static_cast<double>(noon + 2 * kHour), kHour),
      (std::vector<std::int64_t>{noon, noon + kHour, noon + 2 * kHour}));
  // The fourth argument caps the tick count: 1e12 one-millisecond ticks exceed 1000, so the result
  // is empty rather than cut short.
  EXPECT_TRUE(timeTicksMs(0, 1e12, 1, 1000).empty()) << "too many ticks give none";
  // A start after the end gives no ticks.
  EXPECT_TRUE(timeTicksMs(5, 4, 1).empty());
}

TEST(TimeTickLabels, DatesWhereTheDayChangesAndNoEqualNeighbours) {
  const QLocale cLocale = QLocale::c();
  // Dates are formatted through the locale rather than written out, so the expected labels follow
  // the C locale's short date.
  const QString jan19 = cLocale.toString(QDate(2014, 1, 19), QLocale::ShortFormat);
  const QString jan20 = cLocale.toString(QDate(2014, 1, 20), QLocale::ShortFormat);
  struct Case {
    const char* what;
    std::vector<TimeTick> ticks;
    TimePrecision start;
    bool showDate;
    QStringList labels;
  };
  // Worked: "two passes" starts at minute precision, but 10:55:03 and 10:55:40 would both read
  // 10:55, so every label gains seconds. Labels that still tie at milliseconds are left empty
  // after the first. A new day adds its date after a line break.
  const Case cases[] = {
      {"one day, minutes",
       ticksAt({"2014-01-19 10:50:00 UTC", "2014-01-19 10:55:00 UTC", "2014-01-19 11:00:00 UTC"}),
       TimePrecision::Minutes,
       false,
       {u"10:50"_qs, u"10:55"_qs, u"11:00"_qs}},
      {"across midnight the new day is dated",
       ticksAt({"2014-01-19 22:00:00 UTC", "2014-01-20 02:00:00 UTC", "2014-01-20 06:00:00 UTC"}),
       TimePrecision::Minutes,
       true,
       {u"22:00\n"_qs + jan19, u"02:00\n"_qs + jan20, u"06:00"_qs}},
      {"more than a day in view, the first is dated",
       ticksAt({"2014-01-20 06:00:00 UTC", "2014-01-20 12:00:00 UTC"}),
       TimePrecision::Minutes,
       true,
       {u"06:00\n"_qs + jan20, u"12:00"_qs}},
      {"two passes: same minute gets seconds",
       ticksAt({"2014-01-19 10:55:03 UTC", "2014-01-19 10:55:40 UTC", "2014-01-19 12:31:00 UTC"}),
       TimePrecision::Minutes,
       false,
       {u"10:55:03"_qs, u"10:55:40"_qs, u"12:31:00"_qs}},
      {"same second gets milliseconds",
       ticksAt({"2014-01-19 10:55:03.100 UTC", "2014-01-19 10:55:03.900 UTC"}),
       TimePrecision::Minutes,
       false,
       {u"10:55:03.100"_qs, u"10:55:03.900"_qs}},
      {"the same millisecond names only the first",
       ticksAt({"2014-01-19 10:55:03.100 UTC", "2014-01-19 10:55:03.100 UTC",
                "2014-01-19 10:55:03.100 UTC", "2014-01-19 10:55:04.000 UTC"}),
       TimePrecision::Minutes,
       false,
       {u"10:55:03.100"_qs, u""_qs, u""_qs, u"10:55:04.000"_qs}},
      {"the same time a day later is dated, so differs",
       ticksAt({"2014-01-19 10:55:00 UTC", "2014-01-20 10:55:00 UTC"}),
       TimePrecision::Minutes,
       false,
       {u"10:55"_qs, u"10:55\n"_qs + jan20}},
      {"unstamped beacons keep their number",
       ticksAt({"#7", "2014-01-19 10:55:00 UTC", "#9"}),
       TimePrecision::Minutes,
       false,
       {u"7"_qs, u"10:55"_qs, u"9"_qs}},
      {"day steps read dates alone",
       ticksAt({"2014-01-19 00:00:00 UTC", "2014-01-20 00:00:00 UTC"}),
       TimePrecision::Days,
       true,
       {jan19, jan20}},
      {"day precision that repeats gains times",
       ticksAt({"2014-01-19 06:00:00 UTC", "2014-01-19 18:00:00 UTC"}),
       TimePrecision::Days,
       false,
       {u"06:00"_qs, u"18:00"_qs}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // showDate asks for the first label to carry its date. A change of day is dated whether or not
    // it is set.
    const QStringList labels = timeTickLabels(c.ticks, c.start, c.showDate, cLocale);
    EXPECT_EQ(labels, c.labels) << labels.join(u'|').toStdString();
  }
}

// The locale's short date with a four-digit year, as everywhere.
TEST(TimeTickLabels, DatesFollowTheLocale) {
  // Each locale's short date with a four-digit year: day.month.year for de_DE, month/day/year for
  // en_US, and day/month/year for fr_FR.
  const QStringList ticks{QStringLiteral("de_DE"), QStringLiteral("en_US"),
                          QStringLiteral("fr_FR")};
  const QStringList dates{u"22:00\n19.01.2014"_qs, u"22:00\n1/19/2014"_qs, u"22:00\n19/01/2014"_qs};
  for (qsizetype i = 0; i < ticks.size(); ++i) {
    const QStringList labels = timeTickLabels(ticksAt({"2014-01-19 22:00:00 UTC"}),
                                              TimePrecision::Minutes, true, QLocale(ticks[i]));
    EXPECT_EQ(labels, QStringList{dates[i]});
  }
}

TEST(SpansMoreThanADay, ComparesCalendarDays) {
  // Compares calendar dates, not elapsed time: almost a whole day within one date is false, while
  // one second across midnight is true.
  EXPECT_FALSE(spansMoreThanADay(at("2014-01-19 00:00:00 UTC"), at("2014-01-19 23:59:59 UTC")));
  EXPECT_TRUE(spansMoreThanADay(at("2014-01-19 23:59:59 UTC"), at("2014-01-20 00:00:00 UTC")));
  // -1 ms falls on the last day of 1969 and 0 on the first day of 1970, so times before 1970 are
  // judged by date too.
  EXPECT_TRUE(spansMoreThanADay(-1, 0)) << "before 1970 too";
}

}  // namespace
}  // namespace kwel
