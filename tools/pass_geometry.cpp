// SPDX-License-Identifier: GPL-3.0-or-later
// Spherical geometry of a pass. The sub-satellite point moves along a great
// circle; d is the central angle between the station and the closest point
// of that circle, a the angle travelled from there. Then cos g = cos d cos a
// gives the central angle g to the satellite, from which elevation and range
// follow; the right spherical triangle (d, a) gives the azimuth.
#include "pass_geometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kwel::generator {

namespace {

constexpr double kEarthRadiusKm = 6371;
constexpr double kRatio = kEarthRadiusKm / (kEarthRadiusKm + kOrbitHeightKm);
constexpr double kOrbitRateDegPerMs = 360.0 / (kOrbitPeriodSeconds * 1000);

// Central angle at which the satellite stands at this elevation.
double centralAngle(double elevationDeg) {
  const double e = elevationDeg * kDegree;
  return std::numbers::pi / 2 - e - std::asin(kRatio * std::cos(e));
}

}  // namespace

LookAngles lookAngles(const PassGeometry& pass, std::int64_t timeMs) {
  const double d = centralAngle(pass.maxElevation);
  const double a = static_cast<double>(timeMs - pass.culminationMs) * kOrbitRateDegPerMs * kDegree;
  const double g = std::acos(std::clamp(std::cos(d) * std::cos(a), -1.0, 1.0));
  LookAngles look;
  look.elevation = std::atan2(std::cos(g) - kRatio, std::sin(g)) / kDegree;
  const double orbitRadius = kEarthRadiusKm + kOrbitHeightKm;
  look.rangeKm = std::sqrt(kEarthRadiusKm * kEarthRadiusKm + orbitRadius * orbitRadius -
                           2 * kEarthRadiusKm * orbitRadius * std::cos(g));
  // Angle at the station between the closest point and the satellite.
  const double theta = std::atan2(std::sin(a), std::sin(d) * std::cos(a)) / kDegree;
  const double closestBearing = pass.heading - 90.0 * pass.side;
  double az = std::fmod(closestBearing + pass.side * theta, 360.0);
  if (az < 0) az += 360;
  look.azimuth = az;
  return look;
}

std::int64_t halfVisibleMs(const PassGeometry& pass, double minElevation) {
  if (pass.maxElevation <= minElevation) return 0;
  const double ratio =
      std::cos(centralAngle(minElevation)) / std::cos(centralAngle(pass.maxElevation));
  const double a = std::acos(std::clamp(ratio, -1.0, 1.0)) / kDegree;
  return static_cast<std::int64_t>(a / kOrbitRateDegPerMs);
}

}  // namespace kwel::generator
