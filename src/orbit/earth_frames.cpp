// SPDX-License-Identifier: GPL-3.0-or-later
// Sidereal time, Earth-fixed frame and look angles.
#include "orbit/earth_frames.h"

#include <cmath>
#include <numbers>

#include "orbit/vector_math.h"

namespace kwel {
namespace {

constexpr double kJ2000UnixMs = 946728000000.0;  // 2000-01-01 12:00:00 UTC
constexpr double kMsPerCentury = 36525.0 * 86400000.0;
constexpr double kDegPerRad = 180 / std::numbers::pi;
constexpr double kRadPerDeg = std::numbers::pi / 180;

}  // namespace

double julianCenturiesSinceJ2000(std::int64_t unixMs) {
  return (static_cast<double>(unixMs) - kJ2000UnixMs) / kMsPerCentury;
}

double greenwichMeanSiderealTimeRad(std::int64_t unixMs) {
  const double t = julianCenturiesSinceJ2000(unixMs);
  // Seconds of sidereal time; 876600 h is the whole days' part of the rate.
  const double seconds =
      67310.54841 + (876600.0 * 3600 + 8640184.812866) * t + 0.093104 * t * t - 6.2e-6 * t * t * t;
  const double turn = 2 * std::numbers::pi;
  const double angle = std::fmod(seconds * (turn / 86400), turn);
  return angle < 0 ? angle + turn : angle;
}

Vector3 temeToEarthFixed(const Vector3& temeKm, double gmstRad) {
  const double c = std::cos(gmstRad);
  const double s = std::sin(gmstRad);
  return {c * temeKm.x + s * temeKm.y, -s * temeKm.x + c * temeKm.y, temeKm.z};
}

TemeState temeToEarthFixed(const TemeState& teme, double gmstRad) {
  const Vector3 position = temeToEarthFixed(teme.positionKm, gmstRad);
  const Vector3 turned = temeToEarthFixed(teme.velocityKmPerSecond, gmstRad);
  // Less the ground's own motion under the satellite: ω × r.
  constexpr double w = kEarthRotationRadPerSecond;
  return {position, {turned.x + w * position.y, turned.y - w * position.x, turned.z}};
}

Vector3 earthFixedOf(const Station& station) {
  const double latitude = station.latitudeDeg * kRadPerDeg;
  const double longitude = station.longitudeDeg * kRadPerDeg;
  constexpr double e2 = kEarthFlattening * (2 - kEarthFlattening);
  const double sinLatitude = std::sin(latitude);
  const double primeVertical =
      kEarthEquatorialRadiusKm / std::sqrt(1 - e2 * sinLatitude * sinLatitude);
  const double h = station.altitudeM / 1000;
  const double across = (primeVertical + h) * std::cos(latitude);
  return {across * std::cos(longitude), across * std::sin(longitude),
          (primeVertical * (1 - e2) + h) * sinLatitude};
}

StationFrame::StationFrame(const Station& station)
    : station_(station), position_(earthFixedOf(station)) {
  const double latitude = station.latitudeDeg * kRadPerDeg;
  const double longitude = station.longitudeDeg * kRadPerDeg;
  const double sinLat = std::sin(latitude);
  const double cosLat = std::cos(latitude);
  const double sinLon = std::sin(longitude);
  const double cosLon = std::cos(longitude);
  east_ = {-sinLon, cosLon, 0};
  north_ = {-sinLat * cosLon, -sinLat * sinLon, cosLat};
  up_ = {cosLat * cosLon, cosLat * sinLon, sinLat};
}

LookAngles StationFrame::lookAt(const TemeState& teme, std::int64_t unixMs) const {
  return lookAtEarthFixed(temeToEarthFixed(teme, greenwichMeanSiderealTimeRad(unixMs)));
}

LookAngles StationFrame::lookAtEarthFixed(const TemeState& earthFixed) const {
  const Vector3 towards = earthFixed.positionKm - position_;
  const double east = dot(towards, east_);
  const double north = dot(towards, north_);
  const double up = dot(towards, up_);
  const double range = norm(towards);
  LookAngles look;
  double azimuth = std::atan2(east, north) * kDegPerRad;
  if (azimuth < 0) azimuth += 360;
  look.azimuthDeg = azimuth;
  look.elevationDeg = std::atan2(up, std::hypot(east, north)) * kDegPerRad;
  look.rangeKm = range;
  look.rangeRateKmPerSecond = dot(towards, earthFixed.velocityKmPerSecond) / range;
  return look;
}

}  // namespace kwel
