// SPDX-License-Identifier: GPL-3.0-or-later
// The chart's series and their placing on an axis, the value axis, the
// statistics of the charted points and the text the chart copies.
#include "model/chart_values.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "decode/utc_time.h"
#include "model/chart_time_axis.h"
#include "model/counted_text.h"
#include "model/display_formats.h"
#include "model/latin1_text.h"
#include "model/parameter_panel.h"

namespace kwel {
namespace {

QString withUnit(const QString& text, const QString& unit) {
  return unit.isEmpty() ? text : text + u' ' + unit;
}

// Rounded halves away from zero and grouped as the locale groups; beyond
// 1e15 the digits would be noise and the panel's exponent form is used.
QString fixedDecimals(double value, int decimals, const QLocale& locale) {
  if (!std::isfinite(value) || std::abs(value) >= 1e15) return plainNumber(value, locale);
  const double scale = std::pow(10.0, decimals);
  const double rounded = std::round(value * scale) / scale;
  return locale.toString(rounded == 0 ? 0.0 : rounded, 'f', decimals);  // no "-0"
}

// A reading rounded as the panel rounds it (whole numbers halves to even,
// two decimals on the written digits), so that the statistics never name a
// minimum or maximum the panel shows otherwise.
double roundedAsThePanel(double value, DisplayClass display) {
  if (display != DisplayClass::TwoDecimals && display != DisplayClass::WholeNumber) return value;
  return formatValue(display, value, QLocale::c()).toDouble();
}

// A copied value: a date row's as a date, any other at full precision.
QString copiedValue(double value, DisplayClass display, const QLocale& locale) {
  return display == DisplayClass::MinuteDate ? minuteDate(value, locale)
                                             : plainNumber(value, locale);
}

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

}  // namespace

bool charted(double value) {
  return std::abs(value) <= kLargestCharted;  // false for NaN too
}

QString chartLabel(const std::string& utcStamp, int recordNumber) {
  // "UTC" at character 13 or earlier (counted from 1) leaves no room for the
  // 13 characters before it; a stamp without "UTC" has no time to show.
  const std::size_t utc = utcStamp.find("UTC");
  if (utc == std::string::npos || utc < 13) return QString::number(recordNumber);
  return QString::fromLatin1(utcStamp.data() + (utc - 13), 5);
}

namespace {

// The row's name, unit and display class, no values.
ChartSeries describedSeries(int parameter) {
  ChartSeries series;
  const ParameterDef& def = kParameterTable[static_cast<std::size_t>(parameter)];
  series.unit = latin1(def.unit);
  series.name = latin1(def.name);
  series.heading = nameWithUnit(series.name, series.unit);
  series.display = def.display;
  series.angle = series.unit == u"deg";
  series.row = parameter;
  return series;
}

void readValues(ChartSeries& series, const RecordStore& store, int parameter) {
  const int count = store.recordCount();
  series.values.reserve(static_cast<std::size_t>(count));
  for (int i = 1; i <= count; ++i)
    series.values.push_back(store.recordAt(i)->values[static_cast<std::size_t>(parameter)]);
}

}  // namespace

ChartSeries parameterSeries(const RecordStore& store, int parameter) {
  // A row that does not exist charts nothing rather than reading past the values.
  if (parameter < 0 || parameter >= kParameterCount) return {};
  ChartSeries series = describedSeries(parameter);
  readValues(series, store, parameter);
  const int count = store.recordCount();
  series.timesMs.reserve(static_cast<std::size_t>(count));
  series.labels.reserve(count);
  series.stamps.reserve(count);
  for (int i = 1; i <= count; ++i) {
    const TelemetryRecord* record = store.recordAt(i);
    series.timesMs.push_back(stampTimeMs(record->utcStamp));
    series.labels << chartLabel(record->utcStamp, i);
    series.stamps << QString::fromLatin1(record->utcStamp.data(),
                                         static_cast<qsizetype>(record->utcStamp.size()));
  }
  return series;
}

ChartSeries parameterSeriesLike(const ChartSeries& like, const RecordStore& store, int parameter) {
  if (parameter < 0 || parameter >= kParameterCount || like.pointCount() != store.recordCount())
    return parameterSeries(store, parameter);
  ChartSeries series = describedSeries(parameter);
  readValues(series, store, parameter);
  series.labels = like.labels;
  series.stamps = like.stamps;
  series.timesMs = like.timesMs;
  return series;
}

void completeSeries(ChartSeries& series) {
  const int count = series.pointCount();
  series.labels.resize(count);
  series.stamps.resize(count);
  series.timesMs.resize(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    if (series.labels[i].isEmpty()) series.labels[i] = QString::number(i + 1);
  }
}

SeriesTimes seriesTimes(const ChartSeries& series) {
  SeriesTimes result;
  std::int64_t earliest = std::numeric_limits<std::int64_t>::max();
  std::int64_t latest = std::numeric_limits<std::int64_t>::min();
  for (const std::optional<std::int64_t>& time : series.timesMs) {
    if (!time) {
      ++result.unstamped;
      continue;
    }
    earliest = std::min(earliest, *time);
    latest = std::max(latest, *time);
  }
  // Short time lists leave the rest of the beacons unstamped.
  result.unstamped += std::max(0, series.pointCount() - static_cast<int>(series.timesMs.size()));
  if (earliest <= latest) {
    result.earliestMs = earliest;
    result.latestMs = latest;
    result.spansDays = spansMoreThanADay(earliest, latest);
  }
  result.passStartBeacons = passStarts(series.timesMs);
  for (int& start : result.passStartBeacons) ++start;  // indices to beacon numbers
  return result;
}

double chartKey(const ChartSeries& series, ChartAxis axis, int beacon, const ChartSeries* against) {
  if (beacon < 1 || beacon > series.pointCount()) return kNaN;
  if (axis == ChartAxis::ByBeacon) return beacon;
  const auto index = static_cast<std::size_t>(beacon - 1);
  if (axis == ChartAxis::AgainstParameter) {
    if (!against || index >= against->values.size()) return kNaN;
    const double key = against->values[index];
    return charted(key) ? key : kNaN;
  }
  if (index >= series.timesMs.size() || !series.timesMs[index]) return kNaN;
  return static_cast<double>(*series.timesMs[index]);
}

std::pair<std::size_t, std::size_t> PlacedSeries::indicesWithin(double lower, double upper) const {
  const auto first = std::lower_bound(keys.begin(), keys.end(), lower);
  const auto last = std::upper_bound(first, keys.end(), upper);
  return {static_cast<std::size_t>(first - keys.begin()),
          static_cast<std::size_t>(last - keys.begin())};
}

PlacedSeries placeSeries(const ChartSeries& series, ChartAxis axis, ChartStyle style,
                         const QLocale& locale, const ChartSeries* against) {
  PlacedSeries placed;
  const int count = series.pointCount();
  placed.keys.reserve(static_cast<std::size_t>(count));
  placed.beacons.reserve(static_cast<std::size_t>(count));
  for (int beacon = 1; beacon <= count; ++beacon) {
    const double key = chartKey(series, axis, beacon, against);
    if (std::isnan(key)) continue;
    placed.keys.push_back(key);
    placed.beacons.push_back(beacon);
  }
  const bool byTime = axis == ChartAxis::ByReceptionTime;
  const bool scatter = axis == ChartAxis::AgainstParameter;
  if (byTime || scatter) {
    // Loads of several files need not be in time order, and values are in
    // none.
    if (!std::is_sorted(placed.keys.begin(), placed.keys.end())) {
      std::vector<std::size_t> order(placed.keys.size());
      for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
      std::stable_sort(order.begin(), order.end(), [&placed](std::size_t a, std::size_t b) {
        return placed.keys[a] < placed.keys[b];
      });
      std::vector<double> keys(order.size());
      std::vector<int> beacons(order.size());
      for (std::size_t i = 0; i < order.size(); ++i) {
        keys[i] = placed.keys[order[i]];
        beacons[i] = placed.beacons[order[i]];
      }
      placed.keys = std::move(keys);
      placed.beacons = std::move(beacons);
    }
    // Bars as wide as the usual distance between beacons of a pass.
    std::vector<double> gaps;
    for (std::size_t i = 1; i < placed.keys.size(); ++i)
      if (placed.keys[i] > placed.keys[i - 1]) gaps.push_back(placed.keys[i] - placed.keys[i - 1]);
    if (!gaps.empty()) {
      std::nth_element(gaps.begin(), gaps.begin() + static_cast<std::ptrdiff_t>(gaps.size() / 2),
                       gaps.end());
      placed.spacing = gaps[gaps.size() / 2];
    } else {
      placed.spacing = 1000;
    }
  }
  if (scatter) placed.spacing = 1;

  const std::vector<double>& keys = placed.keys;
  placed.drawnKeys.reserve(keys.size());
  placed.drawnValues.reserve(keys.size());
  const bool line = style == ChartStyle::Line && !scatter;
  double previous = kNaN;
  for (std::size_t i = 0; i < keys.size(); ++i) {
    const double value = series.values[static_cast<std::size_t>(placed.beacons[i] - 1)];
    if (!charted(value) && !line) continue;  // no bar or point at all
    // A line on the time axis breaks between passes, and an angle where it
    // wraps: a stroke across the chart from 359 to 0 would be no reading.
    const bool passGap = byTime && i > 0 && keys[i] - keys[i - 1] > static_cast<double>(kPassGapMs);
    const bool wraps = series.angle && std::abs(value - previous) > kAngleJumpDeg;
    if (line && (passGap || wraps)) {
      placed.drawnKeys.push_back((keys[i] + keys[i - 1]) / 2);
      placed.drawnValues.push_back(kNaN);
    }
    previous = charted(value) ? value : kNaN;
    placed.drawnKeys.push_back(keys[i]);
    placed.drawnValues.push_back(previous);  // NaN: a gap in the line
  }

  const auto uncharted = static_cast<int>(std::count_if(series.values.begin(), series.values.end(),
                                                        [](double v) { return !charted(v); }));
  const int unstamped = count - static_cast<int>(keys.size());
  if (uncharted > 0)
    placed.notices << countedText(uncharted, u"value is too large to chart",
                                  u"values are too large to chart", locale);
  if (byTime && unstamped > 0)
    placed.notices << countedText(unstamped, u"beacon without a reception time is left out",
                                  u"beacons without a reception time are left out", locale);
  if (scatter && unstamped > 0 && against)
    placed.notices << countedText(unstamped, u"beacon without a value of ",
                                  u"beacons without a value of ", locale) +
                          against->name +
                          (unstamped == 1 ? QStringLiteral(" is left out")
                                          : QStringLiteral(" are left out"));
  return placed;
}

std::pair<double, double> chartedExtent(std::span<const double> values) {
  double low = std::numeric_limits<double>::infinity();
  double high = -low;
  for (const double v : values) {
    if (!charted(v)) continue;
    low = std::min(low, v);
    high = std::max(high, v);
  }
  return {low, high};
}

std::pair<double, double> valueAxisRange(std::span<const double> values, bool barsFromZero,
                                         DisplayClass display) {
  auto [low, high] = chartedExtent(values);
  if (low > high) return {0, 1};
  // Bars grow from zero, so zero stays in view; not for dates, whose zero
  // lies in 1970.
  barsFromZero = barsFromZero && display != DisplayClass::MinuteDate;
  if (barsFromZero) {
    low = std::min(low, 0.0);
    high = std::max(high, 0.0);
  }
  const double spread = high - low;
  // One date alone gets an hour either side, not a tenth of the years since
  // 1970.
  const double alone =
      display == DisplayClass::MinuteDate ? 60.0 : std::max(std::abs(high) * 0.1, 1.0);
  const double pad = spread > 0 ? spread * 0.05 : alone;
  double lower = barsFromZero && low == 0 ? 0 : low - pad;
  double upper = barsFromZero && high == 0 && spread > 0 ? 0 : high + pad;
  // Values of a few 1e-300 lie closer together than any axis can show:
  // they get the shortest axis there is, around them.
  if (upper - lower < kShortestValueAxis) {
    const double middle = lower / 2 + upper / 2;
    lower = middle - kShortestValueAxis / 2;
    upper = middle + kShortestValueAxis / 2;
  }
  return {lower, upper};
}

namespace {

// A value as the panel writes it, with its unit.
QString readoutValue(const ChartSeries& series, std::size_t index, const QLocale& locale) {
  const double value = series.values[index];
  if (series.display == DisplayClass::MinuteDate) {
    const QString date = minuteDate(value, locale);
    return date.isEmpty() ? plainNumber(value, locale) : date;
  }
  return withUnit(plainNumber(value, locale), series.unit);
}

// "#12" and the stamp, if any: written as the counter writes the record
// number.
QStringList readoutHead(const ChartSeries& series, int beacon) {
  QStringList lines{u'#' + QString::number(beacon)};
  const QString stamp = beacon <= series.stamps.size() ? series.stamps[beacon - 1] : QString();
  if (!stamp.isEmpty()) lines << stamp;
  return lines;
}

}  // namespace

QString readoutText(const ChartSeries& series, int beacon, const QLocale& locale) {
  if (beacon < 1 || beacon > series.pointCount()) return {};
  QStringList lines = readoutHead(series, beacon);
  lines << readoutValue(series, static_cast<std::size_t>(beacon - 1), locale);
  return lines.join(u'\n');
}

QString readoutText(std::span<const ChartSeries> series, const ChartSeries* against, int beacon,
                    const QLocale& locale) {
  if (series.empty()) return {};
  if (series.size() == 1 && !against) return readoutText(series.front(), beacon, locale);
  if (beacon < 1 || beacon > series.front().pointCount()) return {};
  QStringList lines = readoutHead(series.front(), beacon);
  const auto index = static_cast<std::size_t>(beacon - 1);
  const auto named = [&](const ChartSeries& s) {
    if (index >= s.values.size()) return;
    lines << s.name + QStringLiteral(": ") + readoutValue(s, index, locale);
  };
  if (against) named(*against);
  for (const ChartSeries& s : series) named(s);
  return lines.join(u'\n');
}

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
    // Written exactly with no more decimals than this (within the noise of
    // a double): 0.1 + 0.2 needs one.
    while (s.decimals < kMostStatisticsDecimals) {
      const double scaled = value * std::pow(10.0, s.decimals);
      if (std::abs(scaled - std::round(scaled)) <= 1e-9 * std::max(1.0, std::abs(scaled))) break;
      ++s.decimals;
    }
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
  int decimals = s.decimals;
  if (display == DisplayClass::TwoDecimals) decimals = 2;
  if (display == DisplayClass::WholeNumber) decimals = 0;
  const auto shown = [&](double value, int places) {
    if (display == DisplayClass::MinuteDate) return minuteDate(value, locale);
    return withUnit(fixedDecimals(value, places, locale), unit);
  };
  const QString deviation = display == DisplayClass::MinuteDate
                                ? minutesDuration(s.deviation, locale)
                                : shown(s.deviation, decimals + 1);
  const QString beacons = countedText(s.count, u"beacon", u"beacons", locale);
  return QStringLiteral("min %1   max %2   mean %3   std. dev. %4   (%5)")
      .arg(shown(roundedAsThePanel(s.minimum, display), decimals),
           shown(roundedAsThePanel(s.maximum, display), decimals), shown(s.mean, decimals + 1),
           deviation, beacons);
}

QString statisticsText(std::span<const ChartSeries> series,
                       std::span<const ValueStatistics> statistics, const QLocale& locale) {
  const std::size_t count = std::min(series.size(), statistics.size());
  if (count == 1) return statisticsText(statistics[0], series[0].display, series[0].unit, locale);
  QStringList parts;
  for (std::size_t i = 0; i < count; ++i) {
    const QString text = statisticsText(statistics[i], series[i].display, series[i].unit, locale);
    if (!text.isEmpty()) parts << series[i].name + QStringLiteral(": ") + text;
  }
  return parts.join(QStringLiteral("  |  "));
}

QString copiedValuesText(std::span<const int> beacons, std::span<const ChartSeries> series,
                         const ChartSeries* against, const QLocale& locale) {
  std::vector<const ChartSeries*> columns;
  if (against) columns.push_back(against);
  for (const ChartSeries& s : series) columns.push_back(&s);
  QString text = QStringLiteral("beacon\treception");
  for (const ChartSeries* column : columns) text += u'\t' + column->heading;
  text += u'\n';
  text.reserve(text.size() + static_cast<qsizetype>(beacons.size() * (32 + 16 * columns.size())));
  for (const int beacon : beacons) {
    const auto index = static_cast<std::size_t>(beacon - 1);
    text += QString::number(beacon);
    text += u'\t';
    if (!series.empty() && beacon >= 1 && beacon <= series.front().stamps.size())
      text += series.front().stamps[beacon - 1];
    for (const ChartSeries* column : columns) {
      text += u'\t';
      if (beacon >= 1 && index < column->values.size())
        text += copiedValue(column->values[index], column->display, locale);
    }
    text += u'\n';
  }
  return text;
}

}  // namespace kwel
