// What the chart tells about its points besides drawing them: the
// statistics line of the points in view and the values it copies as text.
#pragma once

#include <span>
#include <vector>

#include <QLocale>
#include <QString>

#include "decode/parameter_table.h"

namespace kwel {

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
