// SPDX-License-Identifier: GPL-3.0-or-later
// Sunlight on the satellite: eclipse once per orbit with short transitions,
// and the sun's angle on each of the five solar panels of a tumbling body.
#pragma once

#include <array>
#include <cstdint>

#include "sky_track.h"

namespace kwel::generator {

// Panel order as the beacon sends them: -Z, -X, +X, -Y, +Y.
inline constexpr int kPanelCount = 5;
using PanelCosines = std::array<double, kPanelCount>;

class OrbitLighting {
 public:
  // epochMs: a moment at which the satellite enters eclipse.
  // sky: when given, the Earth's shadow is that of a real orbit.
  OrbitLighting(std::int64_t epochMs, double tumbleAxisAzimuth, double tumbleAxisTilt,
                double tumblePeriodSeconds, const SkyTrack* sky = nullptr);

  // Whole percent as the ground station predicts it: 100 in sunlight, 0 in
  // eclipse, in between during the few seconds of a transition.
  int illuminationPercent(std::int64_t timeMs) const;
  // Fraction of the orbit, 0 at eclipse entry.
  double orbitPhase(std::int64_t timeMs) const;
  // Cosine of the sun's angle on each panel's normal; negative when the sun
  // is behind the panel. Independent of eclipse.
  PanelCosines panelSunCosines(std::int64_t timeMs) const;

  // Part of the orbit spent in the earth's shadow.
  static constexpr double kEclipseFraction = 0.36;
  static constexpr double kTransitionSeconds = 20;

 private:
  std::int64_t epochMs_;
  const SkyTrack* sky_;
  std::array<double, 3> axis_{};
  double tumbleRadPerMs_;
};

}  // namespace kwel::generator
