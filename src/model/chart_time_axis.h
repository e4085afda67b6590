// SPDX-License-Identifier: GPL-3.0-or-later
// The chart's reception-time axis without widgets: where ticks go on a time
// axis, what their labels read (dates where the day changes, never two equal
// neighbours), and where one pass over the station ends and the next begins.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include <QLocale>
#include <QString>
#include <QStringList>

namespace kwel {

// Stamps further apart than this belong to different passes.
inline constexpr std::int64_t kPassGapMs = 10 * 60 * 1000;

// How finely a label tells the time; each level adds to the one before.
enum class TimePrecision { Days, Minutes, Seconds, Milliseconds };

// A point that an axis label names: its reception time in milliseconds
// since 1970 (UTC), or, without one, the text to show instead (a beacon
// number).
struct TimeTick {
  std::optional<std::int64_t> timeMs;
  QString fallback;
};

// The indices (from 0) of the beacons that begin a pass: each has a stamp
// more than gapMs from the stamp of the nearest stamped beacon before it.
// The first stamped beacon begins no pass of its own; unstamped beacons
// begin none.
std::vector<int> passStarts(const std::vector<std::optional<std::int64_t>>& timesMs,
                            std::int64_t gapMs = kPassGapMs);

// The smallest step of the time ladder (1, 2, 5 ms ... 1, 2, 5, 10, 15, 30 s
// and min, 1, 2, 3, 6, 12 h, 1, 2, 7, 14, 30, 91, 182, 365 days, then whole
// multiples of 365 days) that is at least minimumMs.
std::int64_t niceTimeStepMs(double minimumMs);
// The precision a step's labels start with.
TimePrecision precisionForStep(std::int64_t stepMs);
// Multiples of stepMs from lowerMs to upperMs, both included; at most
// maxTicks of them (an empty list beyond).
std::vector<std::int64_t> timeTicksMs(double lowerMs, double upperMs, std::int64_t stepMs,
                                      int maxTicks = 1000);

// Labels for ticks in axis order. A time reads "HH:mm" (with ":ss" and
// ".zzz" as the precision needs); a second line with the locale's short date
// is added where the day differs from the label before, and to the first
// label when showDate is set (a load of more than one day). At Days precision
// a label is the date alone. The precision rises from `start` until no two
// neighbours read the same; neighbours that still do (the same millisecond)
// leave the later label empty, and an empty label is no neighbour.
QStringList timeTickLabels(const std::vector<TimeTick>& ticks, TimePrecision start, bool showDate,
                           const QLocale& locale = QLocale());

// Whether the times fall on more than one day (UTC).
bool spansMoreThanADay(std::int64_t firstMs, std::int64_t lastMs);

}  // namespace kwel
