// SPDX-License-Identifier: GPL-3.0-or-later
// Ticks and labels of the chart's time axis, and pass boundaries.
#include "model/chart_time_axis.h"

#include <array>
#include <cmath>
#include <cstdlib>

#include <QDateTime>

#include "model/display_formats.h"

namespace kwel {
namespace {

// Years on this axis are fixed steps of 365 days, not calendar years, so a tick step stays the
// same length everywhere on the axis.
constexpr std::int64_t kSecond = 1000;
constexpr std::int64_t kMinute = 60 * kSecond;
constexpr std::int64_t kHour = 60 * kMinute;
constexpr std::int64_t kDay = 24 * kHour;
constexpr std::int64_t kYear = 365 * kDay;

// Must stay in ascending order: niceTimeStepMs takes the first entry at least as large as the
// minimum, so a minimum of 40000 ms passes 30 s and gets 60000 (one minute).
constexpr std::array<std::int64_t, 37> kLadder{1,
                                               2,
                                               5,
                                               10,
                                               20,
                                               50,
                                               100,
                                               200,
                                               500,
                                               kSecond,
                                               2 * kSecond,
                                               5 * kSecond,
                                               10 * kSecond,
                                               15 * kSecond,
                                               30 * kSecond,
                                               kMinute,
                                               2 * kMinute,
                                               5 * kMinute,
                                               10 * kMinute,
                                               15 * kMinute,
                                               30 * kMinute,
                                               kHour,
                                               2 * kHour,
                                               3 * kHour,
                                               6 * kHour,
                                               12 * kHour,
                                               kDay,
                                               2 * kDay,
                                               7 * kDay,
                                               14 * kDay,
                                               30 * kDay,
                                               91 * kDay,
                                               182 * kDay,
                                               kYear,
                                               2 * kYear,
                                               5 * kYear,
                                               10 * kYear};

// Floors toward minus infinity, so stamps before 1970 land on the right day: -1 ms gives day -1,
// where plain division would give 0 and merge it with 1 January 1970.
std::int64_t dayOf(std::int64_t ms) {
  return ms >= 0 ? ms / kDay : -((-ms + kDay - 1) / kDay);
}

QDateTime utc(std::int64_t ms) {
  return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
}

// Days gives no time text, because at that precision labelsAt writes the date alone.
QString timeText(const QDateTime& at, TimePrecision precision) {
  switch (precision) {
    case TimePrecision::Days: return {};
    case TimePrecision::Minutes: return at.toString(QStringLiteral("HH:mm"));
    case TimePrecision::Seconds: return at.toString(QStringLiteral("HH:mm:ss"));
    case TimePrecision::Milliseconds: return at.toString(QStringLiteral("HH:mm:ss.zzz"));
  }
  return {};
}

QStringList labelsAt(const std::vector<TimeTick>& ticks, TimePrecision precision, bool showDate,
                     const QLocale& locale) {
  QStringList labels;
  labels.reserve(static_cast<qsizetype>(ticks.size()));
  // Holds the day of the last stamped tick only: an unstamped tick skips the assignment below, so
  // the tick after it is compared with the stamped one before it.
  std::optional<std::int64_t> dayBefore;
  for (const TimeTick& tick : ticks) {
    if (!tick.timeMs) {
      labels << tick.fallback;
      continue;
    }
    const std::int64_t day = dayOf(*tick.timeMs);
    const QDateTime at = utc(*tick.timeMs);
    const QString date = locale.toString(at.date(), shortDateFormat(locale));
    if (precision == TimePrecision::Days) {
      labels << date;
    } else {
      // The first stamped label carries the date only when showDate asks for it; every later one
      // carries it when its UTC day differs from the stamped tick before.
      const bool withDate = dayBefore ? day != *dayBefore : showDate;
      labels << (withDate ? timeText(at, precision) + u'\n' + date : timeText(at, precision));
    }
    dayBefore = day;
  }
  return labels;
}

// Compares adjacent labels only. A list of zero or one label counts as differing, which ends the
// precision loop at once.
bool neighboursDiffer(const QStringList& labels) {
  for (qsizetype i = 1; i < labels.size(); ++i)
    if (labels[i] == labels[i - 1]) return false;
  return true;
}

}  // namespace

std::vector<int> passStarts(const std::vector<std::optional<std::int64_t>>& timesMs,
                            std::int64_t gapMs) {
  std::vector<int> starts;
  std::optional<std::int64_t> before;
  for (std::size_t i = 0; i < timesMs.size(); ++i) {
    const std::optional<std::int64_t>& time = timesMs[i];
    if (!time) continue;
    // Either way: loads of several files need not be in time order.
    if (before && std::llabs(*time - *before) > gapMs) starts.push_back(static_cast<int>(i));
    before = time;
  }
  return starts;
}

std::int64_t niceTimeStepMs(double minimumMs) {
  // The negated test also sends NaN, zero and negative minimums to the 1 ms step.
  if (!(minimumMs > 1)) return 1;
  for (const std::int64_t step : kLadder)
    if (static_cast<double>(step) >= minimumMs) return step;
  // Beyond ten years: whole years, and no further than an axis can reach.
  const double years = std::ceil(std::min(minimumMs, 1e18) / static_cast<double>(kYear));
  return static_cast<std::int64_t>(years) * kYear;
}

TimePrecision precisionForStep(std::int64_t stepMs) {
  // A 30 s step starts at Seconds precision, a 2 min step at Minutes and a 1 day step at Days.
  if (stepMs >= kDay) return TimePrecision::Days;
  if (stepMs >= kMinute) return TimePrecision::Minutes;
  if (stepMs >= kSecond) return TimePrecision::Seconds;
  return TimePrecision::Milliseconds;
}

std::vector<std::int64_t> timeTicksMs(double lowerMs, double upperMs, std::int64_t stepMs,
                                      int maxTicks) {
  std::vector<std::int64_t> ticks;
  // The negated comparison also rejects NaN bounds, and the isfinite checks reject infinite ones.
  // Either way the result is an empty list.
  if (stepMs <= 0 || !(lowerMs <= upperMs) || !std::isfinite(lowerMs) || !std::isfinite(upperMs))
    return ticks;
  const double step = static_cast<double>(stepMs);
  // These are indices of multiples of the step. With lower 1500, upper 4200 and step 1000, first
  // is 2 and last is 4, giving ticks at 2000, 3000 and 4000.
  const double first = std::ceil(lowerMs / step);
  const double last = std::floor(upperMs / step);
  // The count is checked before anything is pushed, so a huge range costs nothing and returns
  // empty.
  if (last - first + 1 > maxTicks) return ticks;
  for (double k = first; k <= last; ++k) ticks.push_back(static_cast<std::int64_t>(k) * stepMs);
  return ticks;
}

QStringList timeTickLabels(const std::vector<TimeTick>& ticks, TimePrecision start, bool showDate,
                           const QLocale& locale) {
  TimePrecision precision = start;
  QStringList labels = labelsAt(ticks, precision, showDate, locale);
  // Raises the precision one level at a time, which relies on the enum's order Days, Minutes,
  // Seconds, Milliseconds. The loop stops at Milliseconds even while equal neighbours remain.
  while (!neighboursDiffer(labels) && precision != TimePrecision::Milliseconds) {
    precision = static_cast<TimePrecision>(static_cast<int>(precision) + 1);
    labels = labelsAt(ticks, precision, showDate, locale);
  }
  // Stamps of the same millisecond: only the first of them is named.
  qsizetype named = -1;
  for (qsizetype i = 0; i < labels.size(); ++i) {
    if (named >= 0 && labels[i] == labels[named]) {
      labels[i].clear();
      continue;
    }
    // An empty label never becomes the named one, so a later label is compared past it: A, A, A
    // becomes A, "", "".
    if (!labels[i].isEmpty()) named = i;
  }
  return labels;
}

bool spansMoreThanADay(std::int64_t firstMs, std::int64_t lastMs) {
  // Compares floored UTC days, so 23:59 and 00:01 of the next day count as two days, even though
  // the stamps are only minutes apart.
  return dayOf(firstMs) != dayOf(lastMs);
}

}  // namespace kwel
