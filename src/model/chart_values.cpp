// Statistics of the charted points and the text the chart copies.
#include "model/chart_values.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "model/display_formats.h"

namespace kwel {
namespace {

// Means and deviations of plain numbers: six significant digits say enough
// and fifteen would only show the noise of the sums.
double sixDigits(double value) {
  if (!std::isfinite(value) || value == 0) return value;
  char text[32];
  std::snprintf(text, sizeof text, "%.6g", value);
  return std::strtod(text, nullptr);
}

QString withUnit(const QString& text, const QString& unit) {
  return unit.isEmpty() ? text : text + u' ' + unit;
}

}  // namespace

ValueStatistics valueStatistics(std::span<const double> values) {
  ValueStatistics s;
  // Welford's running mean and sum of squares: no cancellation between
  // large sums, as a day of counters near 4e9 would bring.
  double sumSquares = 0;
  for (const double value : values) {
    if (!std::isfinite(value)) continue;
    if (s.count == 0) {
      s.minimum = s.maximum = value;
    } else {
      s.minimum = std::min(s.minimum, value);
      s.maximum = std::max(s.maximum, value);
    }
    ++s.count;
    const double delta = value - s.mean;
    s.mean += delta / s.count;
    sumSquares += delta * (value - s.mean);
  }
  if (s.count > 0) s.deviation = std::sqrt(std::max(0.0, sumSquares / s.count));
  return s;
}

QString minutesDuration(double minutes, const QLocale& locale) {
  if (!std::isfinite(minutes)) return plainNumber(minutes, locale);
  const auto whole = static_cast<long long>(std::llround(std::min(std::abs(minutes), 1e15)));
  if (whole < 60) return QStringLiteral("%1 min").arg(whole);
  if (whole < 24 * 60) return QStringLiteral("%1 h %2 min").arg(whole / 60).arg(whole % 60);
  const long long hours = (whole + 30) / 60;
  return QStringLiteral("%1 d %2 h").arg(locale.toString(hours / 24)).arg(hours % 24);
}

QString statisticsText(const ValueStatistics& s, DisplayClass display, const QString& unit,
                       const QLocale& locale) {
  if (s.count == 0) return {};
  // A mean or a spread is no reading of its own: it keeps more digits than
  // the row shows.
  const auto shown = [&](double value, bool summary) {
    switch (display) {
      case DisplayClass::MinuteDate: return minuteDate(value, locale);
      case DisplayClass::WholeNumber:
        return withUnit(summary ? twoDecimals(value, locale) : wholeNumber(value, locale), unit);
      case DisplayClass::TwoDecimals: return withUnit(twoDecimals(value, locale), unit);
      case DisplayClass::PlainNumber:
        return withUnit(plainNumber(summary ? sixDigits(value) : value, locale), unit);
    }
    return QString();
  };
  const QString deviation = display == DisplayClass::MinuteDate
                                ? minutesDuration(s.deviation, locale)
                                : shown(s.deviation, true);
  const QString beacons = s.count == 1 ? QStringLiteral("1 beacon")
                                       : QStringLiteral("%1 beacons").arg(locale.toString(s.count));
  return QStringLiteral("min %1   max %2   mean %3   std. dev. %4   (%5)")
      .arg(shown(s.minimum, false), shown(s.maximum, false), shown(s.mean, true), deviation,
           beacons);
}

QString copiedValuesText(std::span<const CopiedValue> values, const QString& valueHeading,
                         DisplayClass display, const QLocale& locale) {
  QString text = QStringLiteral("beacon\treception\t") + valueHeading + u'\n';
  text.reserve(text.size() + static_cast<qsizetype>(values.size()) * 48);
  for (const CopiedValue& v : values) {
    text += QString::number(v.beacon);
    text += u'\t';
    text += v.stamp;
    text += u'\t';
    text += display == DisplayClass::MinuteDate ? minuteDate(v.value, locale)
                                                : plainNumber(v.value, locale);
    text += u'\n';
  }
  return text;
}

}  // namespace kwel
