// SPDX-License-Identifier: GPL-3.0-or-later
// The chart's request and what follows from it without drawing.
#include "model/chart_request.h"

#include <algorithm>

#include <QDateTime>

#include "decode/parameter_columns.h"
#include "model/display_formats.h"
#include "model/latin1_text.h"

namespace kwel {

namespace {

const QString kRowKey = QStringLiteral("chart/parameter");
const QString kRowsKey = QStringLiteral("chart/parameters");
const QString kBarsKey = QStringLiteral("chart/bars");
const QString kXKey = QStringLiteral("chart/x");
const QString kNormaliseKey = QStringLiteral("chart/normalise");

QString columnName(int row) {
  return latin1(kParameterColumns[static_cast<std::size_t>(row)]);
}

// Dates (minutes since 1970) share no axis with any unit.
QString axisGroup(const ChartSeries& series) {
  return series.display == DisplayClass::MinuteDate ? QStringLiteral("\n date") : series.unit;
}

// A reception time for people, as the panel writes dates.
QString titleTime(std::int64_t ms, const QLocale& locale, bool withDate) {
  const QDateTime time = QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
  const QString clock = time.toString(QStringLiteral("HH:mm:ss"));
  return withDate ? locale.toString(time.date(), shortDateFormat(locale)) + u' ' + clock : clock;
}

}  // namespace

bool ChartRequest::chartableRow(int row) {
  return row >= 0 && row < kParameterCount &&
         kParameterTable[static_cast<std::size_t>(row)].reader != FieldReader::Text;
}

SeriesToggle toggleSeries(std::vector<int>& rows, int row) {
  const auto found = std::find(rows.begin(), rows.end(), row);
  if (found != rows.end()) {
    if (rows.size() == 1) return SeriesToggle::OnlyOne;
    rows.erase(found);
    return SeriesToggle::Removed;
  }
  if (!ChartRequest::chartableRow(row) || std::ssize(rows) >= kMostChartSeries)
    return SeriesToggle::Full;
  rows.push_back(row);
  return SeriesToggle::Added;
}

std::optional<int> parameterByName(QStringView name) {
  const QByteArray wanted = name.trimmed().toUtf8();
  if (wanted.isEmpty()) return std::nullopt;
  const std::string_view text(wanted.constData(), static_cast<std::size_t>(wanted.size()));
  int row = parameterRowNamed(text);
  if (row < 0) row = parameterRowNamed(text, true);
  if (row < 0 || !ChartRequest::chartableRow(row)) return std::nullopt;
  return row;
}

ChartDrawing chartDrawing(const RecordStore& store, const ChartRequest& request) {
  ChartDrawing drawing;
  for (const int row : request.rows) {
    drawing.series.push_back(drawing.series.empty()
                                 ? parameterSeries(store, row)
                                 : parameterSeriesLike(drawing.series.front(), store, row));
  }
  if (request.against() && !drawing.series.empty())
    drawing.against = parameterSeriesLike(drawing.series.front(), store, request.xRow);
  return drawing;
}

ValueAxes valueAxes(std::span<const ChartSeries> series) {
  ValueAxes axes;
  QStringList groups;
  for (const ChartSeries& s : series) {
    const QString group = axisGroup(s);
    if (!groups.contains(group)) groups << group;
    axes.onRight.push_back(groups.indexOf(group) > 0);
  }
  axes.rightUsed = groups.size() > 1;
  axes.normaliseOffered = groups.size() > 2;
  const auto label = [](const QStringList& units) {
    QStringList shown;
    for (const QString& unit : units)
      if (!unit.isEmpty() && !unit.startsWith(u'\n')) shown << unit;
    return shown.join(QStringLiteral(", "));
  };
  if (!groups.isEmpty()) {
    axes.leftLabel = label(groups.mid(0, 1));
    axes.rightLabel = label(groups.mid(1));
    axes.leftDates = groups.front().startsWith(u'\n');
    // The right axis can only show dates when they are all it holds.
    axes.rightDates = groups.size() == 2 && groups[1].startsWith(u'\n');
  }
  return axes;
}

ValueScale normalisingScale(std::span<const double> values) {
  const auto [low, high] = chartedExtent(values);
  if (low > high) return {};
  if (high - low < kShortestValueAxis) return {low - 0.5, 1};
  return {low, 1 / (high - low)};
}

QString chartTitle(std::span<const ChartSeries> series, const ChartSeries* against,
                   const QString& loadName, const QLocale& locale) {
  QStringList headings;
  for (const ChartSeries& s : series) headings << s.heading;
  QStringList parts{headings.join(QStringLiteral(", "))};
  if (against) parts.front() += QStringLiteral(" against ") + against->heading;
  if (!loadName.isEmpty()) parts << loadName;
  const SeriesTimes times = series.empty() ? SeriesTimes{} : seriesTimes(series.front());
  if (times.earliestMs) {
    const std::int64_t first = *times.earliestMs;
    const std::int64_t last = *times.latestMs;
    const bool sameDay = first / 86'400'000 == last / 86'400'000;
    parts << titleTime(first, locale, true) + QStringLiteral(" to ") +
                 titleTime(last, locale, !sameDay) + QStringLiteral(" UTC");
  }
  return parts.join(QStringLiteral(" - "));
}

QString chartFileStem(const ChartRequest& request) {
  QStringList names;
  for (const int row : request.rows)
    if (row >= 0 && row < kParameterCount) names << columnName(row);
  QString stem = names.join(u'+');
  if (request.against()) stem += QStringLiteral("-vs-") + columnName(request.xRow);
  return stem;
}

ChartRequest readChartRequest(const QSettings& settings,
                              const std::function<bool(int)>& chartable) {
  ChartRequest request;
  const auto usable = [&](int row) { return ChartRequest::chartableRow(row) && chartable(row); };
  std::vector<int> rows;
  for (const QString& item : settings.value(kRowsKey).toString().split(u',', Qt::SkipEmptyParts)) {
    bool ok = false;
    const int row = item.trimmed().toInt(&ok);
    if (ok && usable(row) && std::find(rows.begin(), rows.end(), row) == rows.end() &&
        std::ssize(rows) < kMostChartSeries)
      rows.push_back(row);
  }
  if (rows.empty()) {
    // One row, as an older version kept it.
    bool ok = false;
    const int row = settings.value(kRowKey).toInt(&ok);
    if (ok && usable(row)) rows.push_back(row);
  }
  if (!rows.empty()) request.rows = rows;
  request.style = settings.value(kBarsKey, true).toBool() ? ChartStyle::Bars : ChartStyle::Line;
  const QString x = settings.value(kXKey).toString();
  if (x == u"time") {
    request.axis = ChartAxis::ByReceptionTime;
  } else if (const std::optional<int> row = parameterByName(x); row && !x.isEmpty()) {
    request.axis = ChartAxis::AgainstParameter;
    request.xRow = *row;
  }
  request.normalise = settings.value(kNormaliseKey, false).toBool();
  return request;
}

void writeChartRequest(QSettings& settings, const ChartRequest& request) {
  QStringList rows;
  for (const int row : request.rows) rows << QString::number(row);
  settings.setValue(kRowsKey, rows.join(u','));
  // Read by a version that charts one row.
  if (!request.rows.empty()) settings.setValue(kRowKey, request.rows.front());
  settings.setValue(kBarsKey, request.style == ChartStyle::Bars);
  settings.setValue(kXKey, request.against()                            ? columnName(request.xRow)
                           : request.axis == ChartAxis::ByReceptionTime ? QStringLiteral("time")
                                                                        : QStringLiteral("beacon"));
  settings.setValue(kNormaliseKey, request.normalise);
}

}  // namespace kwel
