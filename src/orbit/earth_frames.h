// SPDX-License-Identifier: GPL-3.0-or-later
// From the propagator's frame to the sky of the station: sidereal time, the
// Earth-fixed frame, the station's place on the WGS-84 ellipsoid, and the
// azimuth, elevation, range and range rate a station sees.
// Times are Unix milliseconds in UTC, taken as UT1 (under a second apart).
#pragma once

#include <cstdint>

#include "orbit/orbit_types.h"
#include "orbit/station.h"

namespace kwel {

// WGS-84.
inline constexpr double kEarthEquatorialRadiusKm = 6378.137;
inline constexpr double kEarthFlattening = 1 / 298.257223563;
// The Earth's rate of turning relative to the stars (mean equinox), rad/s.
inline constexpr double kEarthRotationRadPerSecond = 7.292115146706979e-5;

// Julian centuries of 36525 days since 2000-01-01 12:00 (J2000.0).
double julianCenturiesSinceJ2000(std::int64_t unixMs);

// Greenwich mean sidereal time in radians, 0..2π, by the IAU 1982 expression
// the propagator's frame is defined with.
double greenwichMeanSiderealTimeRad(std::int64_t unixMs);

// Position (km) and velocity (km/s) in the Earth-fixed frame, for a state in
// the propagator's frame at the given sidereal time; polar motion ignored.
// The velocity is the one seen from the turning Earth.
TemeState temeToEarthFixed(const TemeState& teme, double gmstRad);
Vector3 temeToEarthFixed(const Vector3& temeKm, double gmstRad);

// The station's place in the Earth-fixed frame, km.
Vector3 earthFixedOf(const Station& station);

// What the station sees: azimuth 0..360 from north through east, elevation
// -90..90 (geometric, no refraction), range in km and range rate in km/s
// (positive while the satellite recedes).
struct LookAngles {
  double azimuthDeg = 0;
  double elevationDeg = 0;
  double rangeKm = 0;
  double rangeRateKmPerSecond = 0;
};

// A station's place and local axes, worked out once for many look-ups.
class StationFrame {
 public:
  explicit StationFrame(const Station& station);

  // The satellite's state in the propagator's frame at that time.
  LookAngles lookAt(const TemeState& teme, std::int64_t unixMs) const;
  // The satellite's state already in the Earth-fixed frame.
  LookAngles lookAtEarthFixed(const TemeState& earthFixed) const;

  const Station& station() const { return station_; }
  const Vector3& positionKm() const { return position_; }

 private:
  Station station_;
  Vector3 position_;
  Vector3 east_;
  Vector3 north_;
  Vector3 up_;
};

}  // namespace kwel
