// SPDX-License-Identifier: GPL-3.0-or-later
// Look angles of one pass over the ground station, from a circular orbit at
// a fixed height over a spherical earth; the earth's rotation during the
// few minutes of a pass is left out.
#pragma once

#include <cstdint>
#include <numbers>

namespace kwel::generator {

inline constexpr double kDegree = std::numbers::pi / 180;  // in radians
inline constexpr double kOrbitHeightKm = 500;
// Period of a circular orbit at that height, in seconds.
inline constexpr double kOrbitPeriodSeconds = 5668;

struct LookAngles {
  double azimuth = 0;    // degrees from north, 0 .. 360
  double elevation = 0;  // degrees
  double rangeKm = 0;
};

struct PassGeometry {
  std::int64_t culminationMs = 0;  // Unix time
  double maxElevation = 45;        // degrees, above 0 and below 90
  double heading = 180;            // direction of the ground track, degrees from north
  // +1: the track passes to the left of the station (seen along the
  // heading), -1: to the right.
  int side = 1;
};

LookAngles lookAngles(const PassGeometry& pass, std::int64_t timeMs);
// Half the time the satellite stays at or above minElevation; 0 when the pass
// never gets that high.
std::int64_t halfVisibleMs(const PassGeometry& pass, double minElevation);

}  // namespace kwel::generator
