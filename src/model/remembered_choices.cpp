// SPDX-License-Identifier: GPL-3.0-or-later
// The window's remembered choices, read once and written as they change.
#include "model/remembered_choices.h"

#include <cmath>

#include <QFileInfo>

#include "model/recent_loads.h"

namespace kwel {

namespace {

constexpr QLatin1StringView kElementPathKey("orbit/elementPath");
constexpr QLatin1StringView kSatelliteKey("orbit/satellite");
constexpr QLatin1StringView kStationKey("orbit/station");
constexpr QLatin1StringView kPassDaysKey("orbit/passDays");
constexpr QLatin1StringView kMinElevationKey("orbit/minElevation");
constexpr QLatin1StringView kLimitsPathKey("limits/path");
constexpr QLatin1StringView kSilentMinutesKey("live/silentMinutes");
// A day without a beacon is worth a warning whatever the setting says.
constexpr double kLongestSilentMinutes = 24 * 60;
constexpr QLatin1StringView kChartWindowGeometryKey("chartWindow/geometry");
constexpr QLatin1StringView kChartWindowOpenKey("chartWindow/open");
// A window's geometry takes a few dozen bytes; more is not one.
constexpr qsizetype kLongestGeometry = 1024;

// A hand-edited value out of its range counts as none.
double numberIn(const QSettings& settings, QLatin1StringView key, double low, double high,
                double fallback) {
  bool ok = false;
  const double value = settings.value(key).toDouble(&ok);
  return ok && std::isfinite(value) && value >= low && value <= high ? value : fallback;
}

}  // namespace

void RememberedChoices::use(std::unique_ptr<QSettings> settings,
                            const std::function<bool(int row)>& chartable) {
  settings_ = std::move(settings);
  if (!settings_) return;
  recentLoads_ = readRecentLoads(*settings_);
  openFolder_ = readOpenFolder(*settings_);
  chart_ = readChartRequest(*settings_, chartable);
  orbitChoice_.elementPath = settings_->value(kElementPathKey).toString();
  orbitChoice_.satellite = settings_->value(kSatelliteKey).toString();
  orbitChoice_.stationText = settings_->value(kStationKey).toString();
  passDays_ = numberIn(*settings_, kPassDaysKey, 0.01, kLongestPassDays, kDefaultPassDays);
  minElevationDeg_ = numberIn(*settings_, kMinElevationKey, 0, 89, 0);
  limitsPath_ = settings_->value(kLimitsPathKey).toString();
  silentMinutes_ =
      numberIn(*settings_, kSilentMinutesKey, 0.1, kLongestSilentMinutes, kDefaultSilentMinutes);
  const QVariant geometry = settings_->value(kChartWindowGeometryKey);
  chartWindowGeometry_ =
      geometry.typeId() == QMetaType::QByteArray ? geometry.toByteArray() : QByteArray();
  if (chartWindowGeometry_.size() > kLongestGeometry) chartWindowGeometry_.clear();
  chartWindowOpen_ = settings_->value(kChartWindowOpenKey).toString() == QLatin1StringView("true");
}

void RememberedChoices::rememberLimitsPath(const QString& path) {
  limitsPath_ = path;
  if (settings_) settings_->setValue(kLimitsPathKey, path);
}

void RememberedChoices::rememberChartWindow(bool open, const QByteArray& geometry) {
  chartWindowOpen_ = open;
  chartWindowGeometry_ = geometry;
  if (!settings_) return;
  settings_->setValue(kChartWindowOpenKey, open);
  settings_->setValue(kChartWindowGeometryKey, geometry);
}

void RememberedChoices::rememberOrbitChoice(const OrbitChoice& choice) {
  orbitChoice_ = choice;
  if (!settings_) return;
  settings_->setValue(kElementPathKey, choice.elementPath);
  settings_->setValue(kSatelliteKey, choice.satellite);
  settings_->setValue(kStationKey, choice.stationText);
}

void RememberedChoices::rememberMinElevation(double degrees) {
  minElevationDeg_ = degrees;
  if (settings_) settings_->setValue(kMinElevationKey, degrees);
}

ChartRequest RememberedChoices::chartAfterLoad() const {
  if (settings_) return chart_;
  // Without settings a load charts the default row, on the axis in use.
  ChartRequest request = chart_;
  request.rows = ChartRequest().rows;
  return request;
}

void RememberedChoices::rememberChart(const ChartRequest& request) {
  // The chart drawn again at the end of every file brings no new choice.
  if (request == chart_) return;
  chart_ = request;
  if (settings_) writeChartRequest(*settings_, request);
}

void RememberedChoices::rememberLoad(const QStringList& paths) {
  if (paths.isEmpty()) return;
  recentLoads_ = withRecentLoad(recentLoads_, paths);
  openFolder_ = QFileInfo(paths.last()).absolutePath();
  if (settings_) writeOpenFolder(*settings_, openFolder_);
  storeRecentLoads();
}

QStringList RememberedChoices::dropGoneLoads() {
  QStringList gone;
  for (qsizetype k = recentLoads_.size() - 1; k >= 0; --k) {
    const QString missing = missingFileOf(recentLoads_[k]);
    if (missing.isEmpty()) continue;
    gone.prepend(missing);
    recentLoads_.removeAt(k);
  }
  if (!gone.isEmpty()) storeRecentLoads();
  return gone;
}

void RememberedChoices::dropLoad(qsizetype index) {
  recentLoads_.removeAt(index);
  storeRecentLoads();
}

void RememberedChoices::storeRecentLoads() {
  if (settings_) writeRecentLoads(*settings_, recentLoads_);
}

}  // namespace kwel
