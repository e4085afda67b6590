// SPDX-License-Identifier: GPL-3.0-or-later
// What the chart is asked to draw, apart from any window: the parameters
// charted together, the x axis, bars or a line and normalising; the series
// read from a load for it, which series goes on which value axis, the
// scale that normalises a series, the image's title and file name, and the
// choice as the settings keep it. A window, a second chart and a command
// that draws without a window all start from here.
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <vector>

#include <QLocale>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <QStringView>

#include "decode/parameter_table.h"
#include "decode/record_store.h"
#include "model/chart_values.h"

namespace kwel {

// More series than this could not be told apart by colour.
inline constexpr int kMostChartSeries = 6;

struct ChartRequest {
  std::vector<int> rows{kDefaultChartedRow};  // in the order they were added
  ChartAxis axis = ChartAxis::ByBeacon;
  int xRow = -1;  // the parameter on x when axis is AgainstParameter
  ChartStyle style = ChartStyle::Bars;
  bool normalise = false;

  bool against() const { return axis == ChartAxis::AgainstParameter && chartableRow(xRow); }
  static bool chartableRow(int row);
  friend bool operator==(const ChartRequest&, const ChartRequest&) = default;
};

// After a redraw: the whole series, or a zoomed view kept where it is (a
// live session's new beacons); a view of the whole shows the whole again.
enum class ChartView { Whole, Kept };

enum class SeriesToggle { Added, Removed, Full, OnlyOne };

// A Ctrl+click on a row: added at the end, or taken away; nothing changes
// when there are kMostChartSeries already (Full) or it is the only one
// (OnlyOne), nor for a row that cannot be charted (Full).
SeriesToggle toggleSeries(std::vector<int>& rows, int row);

// The row a name means: the grid's name ("-Z SolarVolt") or the table
// file's column name ("minus_z_solar_volt_v"), blanks around it ignored and
// letters of either case; nothing for an unknown name or a text row.
std::optional<int> parameterByName(QStringView name);

// The series of a request read from a load, and the parameter on x.
struct ChartDrawing {
  std::vector<ChartSeries> series;
  std::optional<ChartSeries> against;
};
ChartDrawing chartDrawing(const RecordStore& store, const ChartRequest& request);

// Which value axis each series goes on: the first unit's series on the
// left, the second unit's on the right. With more units than two the rest
// go on the right too, and normalising is offered instead. Date rows count
// as a unit of their own.
struct ValueAxes {
  std::vector<bool> onRight;  // one per series
  QString leftLabel;          // the units, "V" or "V, A"; empty when all have none
  QString rightLabel;
  bool rightUsed = false;
  bool normaliseOffered = false;
  bool leftDates = false;  // the left axis holds dates
  bool rightDates = false;
};
ValueAxes valueAxes(std::span<const ChartSeries> series);

// Maps the values it was made from onto 0..1 (one value alone onto 0.5).
struct ValueScale {
  double offset = 0;
  double factor = 1;
  double operator()(double value) const { return (value - offset) * factor; }
  friend bool operator==(const ValueScale&, const ValueScale&) = default;
};
ValueScale normalisingScale(std::span<const double> values);

// "-Z SolarVolt (V), Illum (%) against El (deg) - a.kss - 19.01.2014 10:55:03
// to 19.01.2014 11:02:44 UTC": the parameters, the load and its first and
// last reception time (left out when none has one).
QString chartTitle(std::span<const ChartSeries> series, const ChartSeries* against,
                   const QString& loadName, const QLocale& locale = QLocale());

// The charted rows' table column names joined with "+", and "-vs-" and the
// one on x: a file name part that any file system takes.
QString chartFileStem(const ChartRequest& request);

// The settings' form: the rows as "19,100", the x axis as "beacon", "time"
// or a column name. A value not understood counts as none; settings of a
// version that kept one row still read. chartable(row) says which rows can
// have been chosen.
ChartRequest readChartRequest(const QSettings& settings, const std::function<bool(int)>& chartable);
void writeChartRequest(QSettings& settings, const ChartRequest& request);

}  // namespace kwel
