// SPDX-License-Identifier: GPL-3.0-or-later
// Where the Sun is, and how much of it a satellite sees past the Earth.
#pragma once

#include <cstdint>

#include "orbit/earth_frames.h"
#include "orbit/orbit_types.h"

namespace kwel {

inline constexpr double kSunRadiusKm = 695700;
// The Earth as a sphere of its equatorial radius when it shades a satellite:
// the air above the ground dims the Sun more than the flattening would spare.
inline constexpr double kShadowingEarthRadiusKm = kEarthEquatorialRadiusKm;

// The Sun's apparent place (aberration and nutation included) from the
// Earth's centre, in km, in the propagator's frame (true equator, mean
// equinox of date). A short series within 0.004° of a full theory from 1950
// to 2050; time is Unix milliseconds (UTC for terrestrial time, a minute
// apart).
Vector3 sunPositionTemeKm(std::int64_t unixMs);

// The percentage of the Sun's disc a point sees past the Earth's limb: 100 in
// sunlight, 0 in the umbra, between the two in the penumbra. Both positions
// from the Earth's centre in km, in one frame. A point under the Earth's
// surface sees none; NaN in, NaN out.
double sunlitPercent(const Vector3& positionKm, const Vector3& sunKm);

}  // namespace kwel
