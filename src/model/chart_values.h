// SPDX-License-Identifier: GPL-3.0-or-later
// What the chart shows without drawing it: a series of one parameter over
// the beacons, its points placed on an axis in key order (or against another
// parameter) with the gaps and notices of what cannot be drawn, the value
// axis around them, the statistics line of the points in view and the values
// it copies as text.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include <QLocale>
#include <QString>
#include <QStringList>

#include "decode/parameter_table.h"
#include "decode/record_store.h"

namespace kwel {

// No axis reaches 1e250 (the plot's limit): larger values, which a station
// stamp can bring (up to 1.8e308), are not drawn and the chart says so; this
// bound leaves room for the axis' margin.
inline constexpr double kLargestCharted = 1e249;
// Nor is an axis shorter than 1e-280.
inline constexpr double kShortestValueAxis = 1e-270;

// Whether a value can be drawn; false for NaN too.
bool charted(double value);

// One parameter over the beacons of a load: point i (from 1) is beacon i.
struct ChartSeries {
  std::vector<double> values;
  // The category label of each beacon where its stamp gives no time.
  QStringList labels;
  // The stamp text of each beacon, for the read-out and the copied values.
  QStringList stamps;
  // Each beacon's reception time (ms since 1970, UTC); nothing where it has
  // none. Fewer entries than values: the rest have none.
  std::vector<std::optional<std::int64_t>> timesMs;
  QString heading;  // "-Z SolarVolt (V)", the copied values' column
  QString name;     // "-Z SolarVolt"
  QString unit;
  DisplayClass display = DisplayClass::PlainNumber;
  // Degrees that wrap from 359 to 0: a line breaks where they jump.
  bool angle = false;
  // The parameter table's row; -1 for values of no load.
  int row = -1;

  int pointCount() const { return static_cast<int>(values.size()); }
};

// The category label of a record: the 5 characters that begin 13 before the
// first "UTC" of its stamp; the record number when the stamp is empty or
// "UTC" begins too early for that.
QString chartLabel(const std::string& utcStamp, int recordNumber);

// The parameter over records 1..recordCount; empty for a row that does not
// exist.
ChartSeries parameterSeries(const RecordStore& store, int parameter);
// The same for another row, sharing the labels, stamps and times of a
// series of the same store (cheaper than reading them again).
ChartSeries parameterSeriesLike(const ChartSeries& like, const RecordStore& store, int parameter);

// Gives every point a label (its beacon number where it has none), a stamp
// and a time entry, so that a caller's short lists leave none without.
void completeSeries(ChartSeries& series);

// What the stamps of a series tell, whatever the axis.
struct SeriesTimes {
  int unstamped = 0;                  // beacons without a reception time
  bool spansDays = false;             // the stamped ones fall on more than one day
  std::vector<int> passStartBeacons;  // the beacons that begin a pass, in load order
  // The first and last reception time (ms since 1970, UTC); nothing when no
  // beacon has one.
  std::optional<std::int64_t> earliestMs;
  std::optional<std::int64_t> latestMs;
};
SeriesTimes seriesTimes(const ChartSeries& series);

enum class ChartStyle { Bars, Line };
// Against a parameter: each beacon a point at that parameter's value.
enum class ChartAxis { ByBeacon, ByReceptionTime, AgainstParameter };

// A line breaks where an angle jumps by more than this: the wrap 359 -> 0.
inline constexpr double kAngleJumpDeg = 180;

// The key of a beacon on an axis: its number, or its reception time in ms,
// or the value of `against`; NaN for a beacon the axis leaves out (or that
// does not exist).
double chartKey(const ChartSeries& series, ChartAxis axis, int beacon,
                const ChartSeries* against = nullptr);

// A series placed on an axis, as a plot draws it.
struct PlacedSeries {
  // The points on the axis in key order, and their beacons.
  std::vector<double> keys;
  std::vector<int> beacons;
  // Key units from one point to the next, typically: the width of a bar.
  double spacing = 1;
  // What is drawn: the keys less the bars (or scattered points) that cannot
  // be drawn; a line gets NaN values for gaps, where a value cannot be drawn,
  // between passes on the time axis and where an angle wraps.
  std::vector<double> drawnKeys;
  std::vector<double> drawnValues;
  // Said above the points: values not drawn, beacons left out; one per line.
  QStringList notices;

  // Indices into keys of the points from lower to upper: [first, last).
  std::pair<std::size_t, std::size_t> indicesWithin(double lower, double upper) const;
};
// Against a parameter the points are placed at the values of `against`
// (those it cannot draw left out), whatever the style.
PlacedSeries placeSeries(const ChartSeries& series, ChartAxis axis, ChartStyle style,
                         const QLocale& locale = QLocale(), const ChartSeries* against = nullptr);

// The lowest and highest of the values that can be drawn; the lowest above
// the highest when there are none.
std::pair<double, double> chartedExtent(std::span<const double> values);

// The value axis for these values (those that cannot be drawn passed over):
// a margin around them, zero kept in view for bars from zero, an hour either
// side of a date alone; 0 to 1 for none.
std::pair<double, double> valueAxisRange(std::span<const double> values, bool barsFromZero,
                                         DisplayClass display);

// The hover text of a beacon: its number, stamp (if any) and value as the
// panel writes it.
QString readoutText(const ChartSeries& series, int beacon, const QLocale& locale = QLocale());
// Of several series (and the parameter they are against, if any): the
// number and stamp, then one line per series, "name: value unit", the
// parameter on x first. One series without x reads as above.
QString readoutText(std::span<const ChartSeries> series, const ChartSeries* against, int beacon,
                    const QLocale& locale = QLocale());

// The most decimals the statistics give a plain number.
inline constexpr int kMostStatisticsDecimals = 6;

struct ValueStatistics {
  int count = 0;  // finite values only
  double minimum = 0;
  double maximum = 0;
  double mean = 0;
  double deviation = 0;  // standard deviation of the values themselves (divided by count)
  // The decimals the values need to be written exactly, at most
  // kMostStatisticsDecimals: what the panel shows of a plain number.
  int decimals = 0;
};

// Infinite and NaN values are passed over.
ValueStatistics valueStatistics(std::span<const double> values);

// "min 1.00 V   max 5.00 V   mean 3.000 V   std. dev. 1.414 V   (5 beacons)".
// One rule for every figure: the minimum and maximum with the decimals the
// panel gives the row (two, none, or as many as the plain numbers need), the
// mean and deviation with one more, since they lie between readings and
// rounded like them would hide the spread of a counter; digits grouped as
// the locale groups them, as on the value axis. A date row's figures are
// dates and its deviation a duration. Empty for no values.
QString statisticsText(const ValueStatistics& statistics, DisplayClass display, const QString& unit,
                       const QLocale& locale = QLocale());
// Several series: one part per series, "name: min ... (n beacons)", in
// their order, joined by "  |  "; one series reads as above.
QString statisticsText(std::span<const ChartSeries> series,
                       std::span<const ValueStatistics> statistics,
                       const QLocale& locale = QLocale());

// A duration of minutes as "45 min", "3 h 20 min" or "2 d 5 h".
QString minutesDuration(double minutes, const QLocale& locale = QLocale());

// Tab-separated lines for a spreadsheet: a heading line ("beacon",
// "reception", the heading of each series, the parameter on x first when
// there is one) and one line per beacon, in their order, with its number,
// its stamp and the values (a date row's as a date, any other at full
// precision), each line ending in a newline.
QString copiedValuesText(std::span<const int> beacons, std::span<const ChartSeries> series,
                         const ChartSeries* against, const QLocale& locale = QLocale());

}  // namespace kwel
