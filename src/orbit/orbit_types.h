// SPDX-License-Identifier: GPL-3.0-or-later
// The values the orbit's parts hand each other: mean orbital elements as an
// element set gives them, and a satellite's state in the frame the
// propagator works in (true equator, mean equinox of date).
#pragma once

#include <cstdint>
#include <string>

namespace kwel {

struct Vector3 {
  double x = 0;
  double y = 0;
  double z = 0;
};

// Position in km and velocity in km/s, true equator, mean equinox (TEME).
struct TemeState {
  Vector3 positionKm;
  Vector3 velocityKmPerSecond;
};

// One element set, in the units element sets are written in.
struct OrbitalElements {
  std::string name;  // empty when the set had no name line
  std::int64_t catalogueNumber = 0;
  // The epoch as a Julian date in UTC, split in a whole and a fraction part
  // so that milliseconds survive.
  double epochJulianDay = 0;
  double epochJulianDayFraction = 0;
  double meanMotionRevPerDay = 0;
  double eccentricity = 0;
  double inclinationDeg = 0;
  double raanDeg = 0;  // right ascension of the ascending node
  double argumentOfPerigeeDeg = 0;
  double meanAnomalyDeg = 0;
  double bstarPerEarthRadius = 0;
  double meanMotionDotRevPerDay2 = 0;   // first derivative / 2, as a TLE writes it
  double meanMotionDdotRevPerDay3 = 0;  // second derivative / 6, as a TLE writes it
};

}  // namespace kwel
