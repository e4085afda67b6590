// SPDX-License-Identifier: GPL-3.0-or-later
// The satellite over the ground station as a real orbit puts it. The
// generator asks through this interface only, so that it stays free of the
// orbit's code; tools/element_sky.* answers from orbital elements.
#pragma once

#include <cstdint>
#include <vector>

namespace kwel::generator {

struct SkySighting {
  double azimuth = 0;    // degrees from north, 0 .. 360
  double elevation = 0;  // degrees
  double rangeKm = 0;
  double illuminationPercent = 0;  // of the Sun's disc, seen from the satellite
};

struct SkyPass {
  std::int64_t aosMs = 0;  // Unix time
  std::int64_t losMs = 0;
  double maxElevation = 0;  // degrees
};

class SkyTrack {
 public:
  virtual ~SkyTrack() = default;
  // The passes above minElevation whose AOS lies within hours from fromMs,
  // in time order.
  virtual std::vector<SkyPass> passes(std::int64_t fromMs, double hours,
                                      double minElevation) const = 0;
  // Throws std::runtime_error where the orbit has no answer (decayed).
  virtual SkySighting at(std::int64_t unixMs) const = 0;
};

}  // namespace kwel::generator
