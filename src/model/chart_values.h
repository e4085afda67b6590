// SPDX-License-Identifier: GPL-3.0-or-later
// What the chart shows without drawing it: a series of one parameter over
// the beacons, its points placed on an axis in key order with the gaps and
// notices of what cannot be drawn, the value axis around them, the statistics
// line of the points in view and the values it copies as text.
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
  QString unit;
  DisplayClass display = DisplayClass::PlainNumber;

  int pointCount() const { return static_cast<int>(values.size()); }
};

// The category label of a record: the 5 characters that begin 13 before the
// first "UTC" of its stamp; the record number when the stamp is empty or
// "UTC" begins too early for that.
QString chartLabel(const std::string& utcStamp, int recordNumber);

// The parameter over records 1..recordCount; empty for a row that does not
// exist.
ChartSeries parameterSeries(const RecordStore& store, int parameter);

// Gives every point a label (its beacon number where it has none), a stamp
// and a time entry, so that a caller's short lists leave none without.
void completeSeries(ChartSeries& series);

// What the stamps of a series tell, whatever the axis.
struct SeriesTimes {
  int unstamped = 0;                  // beacons without a reception time
  bool spansDays = false;             // the stamped ones fall on more than one day
  std::vector<int> passStartBeacons;  // the beacons that begin a pass, in load order
};
SeriesTimes seriesTimes(const ChartSeries& series);

enum class ChartStyle { Bars, Line };
enum class ChartAxis { ByBeacon, ByReceptionTime };

// The key of a beacon on an axis: its number, or its reception time in ms;
// NaN for a beacon the axis leaves out (or that does not exist).
double chartKey(const ChartSeries& series, ChartAxis axis, int beacon);

// A series placed on an axis, as a plot draws it.
struct PlacedSeries {
  // The points on the axis in key order, and their beacons.
  std::vector<double> keys;
  std::vector<int> beacons;
  // Key units from one point to the next, typically: the width of a bar.
  double spacing = 1;
  // What is drawn: the keys less the bars that cannot be drawn; a line gets
  // NaN values for gaps, where a value cannot be drawn and between passes on
  // the time axis.
  std::vector<double> drawnKeys;
  std::vector<double> drawnValues;
  // Said above the points: values not drawn, beacons left out; one per line.
  QStringList notices;

  // Indices into keys of the points from lower to upper: [first, last).
  std::pair<std::size_t, std::size_t> indicesWithin(double lower, double upper) const;
};
PlacedSeries placeSeries(const ChartSeries& series, ChartAxis axis, ChartStyle style,
                         const QLocale& locale = QLocale());

// The value axis for these values (those that cannot be drawn passed over):
// a margin around them, zero kept in view for bars from zero, an hour either
// side of a date alone; 0 to 1 for none.
std::pair<double, double> valueAxisRange(std::span<const double> values, bool barsFromZero,
                                         DisplayClass display);

// The hover text of a beacon: its number, stamp (if any) and value as the
// panel writes it.
QString readoutText(const ChartSeries& series, int beacon, const QLocale& locale = QLocale());

struct ValueStatistics {
  int count = 0;  // finite values only
  double minimum = 0;
  double maximum = 0;
  double mean = 0;
  double deviation = 0;  // standard deviation of the values themselves (divided by count)
};

// Infinite and NaN values are passed over.
ValueStatistics valueStatistics(std::span<const double> values);

// "min 1.00 V  max 5.00 V  mean 3.00 V  std. dev. 1.41 V  (5 beacons)" in the
// row's display class: a date row's deviation as a duration, and the mean and
// deviation of a whole-number row with two decimals (rounded to whole numbers
// they would hide the spread). Empty for no values.
QString statisticsText(const ValueStatistics& statistics, DisplayClass display, const QString& unit,
                       const QLocale& locale = QLocale());

// A duration of minutes as "45 min", "3 h 20 min" or "2 d 5 h".
QString minutesDuration(double minutes, const QLocale& locale = QLocale());

struct CopiedValue {
  int beacon = 0;
  QString stamp;
  double value = 0;
};

// Tab-separated lines for a spreadsheet: a heading line ("beacon",
// "reception", the charted row's heading) and one line per value with the
// beacon number, its stamp and the value (a date row's as a date, any other
// at full precision), each line ending in a newline.
QString copiedValuesText(std::span<const CopiedValue> values, const QString& valueHeading,
                         DisplayClass display, const QLocale& locale = QLocale());

}  // namespace kwel
