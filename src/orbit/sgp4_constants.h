// SPDX-License-Identifier: GPL-3.0-or-later
// The constants both halves of the propagator use: WGS-72 as the report's
// "wgs72" gravity model has it.
#pragma once

#include <cmath>
#include <numbers>

namespace kwel::sgp4_constants {

inline constexpr double kPi = std::numbers::pi;
inline constexpr double kTwoPi = 2 * std::numbers::pi;
inline constexpr double kTwoThirds = 2.0 / 3.0;

inline constexpr double kEarthRadiusKm = 6378.135;
inline constexpr double kMu = 398600.8;  // km^3/s^2
inline constexpr double kJ2 = 0.001082616;
inline constexpr double kJ3 = -0.00000253881;
inline constexpr double kJ4 = -0.00000165597;

// sqrt(mu) in Earth radii^1.5 per minute.
inline const double kXke = 60.0 / std::sqrt(kEarthRadiusKm * kEarthRadiusKm * kEarthRadiusKm / kMu);

}  // namespace kwel::sgp4_constants
