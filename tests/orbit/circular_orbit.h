// SPDX-License-Identifier: GPL-3.0-or-later
// A satellite on a circular Keplerian orbit, in the propagator's frame: a
// track whose every state is known exactly, for the tests and benchmarks of
// the geometry without the propagator.
#pragma once

#include <cmath>
#include <cstdint>
#include <numbers>
#include <optional>

#include "orbit/orbit_types.h"

namespace kwel::test {

struct CircularOrbit {
  double radiusKm = 6378.137 + 500;
  double inclinationDeg = 97.4;
  double raanDeg = 30;
  double argumentOfLatitudeDeg = 0;      // at the epoch
  std::int64_t epochMs = 1797120000000;  // 2026-12-13 00:00:00 UTC

  TemeState operator()(std::int64_t unixMs) const {
    constexpr double kRadPerDeg = std::numbers::pi / 180;
    const double meanMotion = std::sqrt(398600.4418 / (radiusKm * radiusKm * radiusKm));
    const double u = argumentOfLatitudeDeg * kRadPerDeg +
                     meanMotion * static_cast<double>(unixMs - epochMs) / 1000;
    const double node = raanDeg * kRadPerDeg;
    const double i = inclinationDeg * kRadPerDeg;
    const double cu = std::cos(u), su = std::sin(u);
    const double cn = std::cos(node), sn = std::sin(node);
    const double ci = std::cos(i), si = std::sin(i);
    const double speed = radiusKm * meanMotion;
    return {
        {radiusKm * (cn * cu - sn * su * ci), radiusKm * (sn * cu + cn * su * ci),
         radiusKm * su * si},
        {speed * (-cn * su - sn * cu * ci), speed * (-sn * su + cn * cu * ci), speed * cu * si}};
  }
};

}  // namespace kwel::test
