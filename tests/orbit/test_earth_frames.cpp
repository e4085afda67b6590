// SPDX-License-Identifier: GPL-3.0-or-later
// Sidereal time against published examples, the station on the ellipsoid,
// and look angles whose range rate must agree with the range's own change
// (which catches a wrong sign or a missing turn of the Earth).
#include "orbit/earth_frames.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

namespace kwel {
namespace {

constexpr double kRadPerDeg = std::numbers::pi / 180;

TEST(EarthFrames, SiderealTimeOfPublishedExamples) {
  struct Case {
    std::int64_t unixMs;
    double gmstDeg;
  };
  const Case cases[] = {
      {714312840000, 152.578787810},  // 1992-08-20 12:14 UT1 (Vallado, example 3-5)
      {545011200000, 197.693195},     // 1987-04-10 00:00 UT (Meeus, example 12.a)
      {545080860000, 128.7378733},    // 1987-04-10 19:21 UT (Meeus, example 12.b)
      {946728000000, 280.46061837},   // J2000.0 itself
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(greenwichMeanSiderealTimeRad(c.unixMs) / kRadPerDeg, c.gmstDeg, 2e-6) << c.unixMs;
  }
  // Always within one turn, also long before 1970.
  const double early = greenwichMeanSiderealTimeRad(-2208988800000);  // 1900-01-01
  EXPECT_GE(early, 0);
  EXPECT_LT(early, 2 * std::numbers::pi);
}

TEST(EarthFrames, StationOnTheEllipsoid) {
  const double polarRadius = kEarthEquatorialRadiusKm * (1 - kEarthFlattening);
  struct Case {
    Station station;
    Vector3 km;
  };
  const Case cases[] = {
      {{0, 0, 0}, {6378.137, 0, 0}},
      {{0, 90, 1000}, {0, 6379.137, 0}},
      {{0, 180, -500}, {-6377.637, 0, 0}},
      {{90, 0, 0}, {0, 0, polarRadius}},
      {{-90, 45, 2000}, {0, 0, -polarRadius - 2}},
  };
  for (const Case& c : cases) {
    const Vector3 p = earthFixedOf(c.station);
    EXPECT_NEAR(p.x, c.km.x, 1e-6) << c.station.latitudeDeg << " " << c.station.longitudeDeg;
    EXPECT_NEAR(p.y, c.km.y, 1e-6) << c.station.latitudeDeg << " " << c.station.longitudeDeg;
    EXPECT_NEAR(p.z, c.km.z, 1e-6) << c.station.latitudeDeg << " " << c.station.longitudeDeg;
  }
  // Mid-latitude: on the ellipsoid, and the geodetic latitude is the angle of
  // the ellipsoid's normal there.
  const Vector3 p = earthFixedOf({52.5, 13.4, 0});
  const double across = std::hypot(p.x, p.y);
  EXPECT_NEAR(across * across / (kEarthEquatorialRadiusKm * kEarthEquatorialRadiusKm) +
                  p.z * p.z / (polarRadius * polarRadius),
              1, 1e-12);
  const double normalLatitude =
      std::atan2(p.z * kEarthEquatorialRadiusKm * kEarthEquatorialRadiusKm,
                 across * polarRadius * polarRadius);
  EXPECT_NEAR(normalLatitude / kRadPerDeg, 52.5, 1e-9);
  EXPECT_NEAR(std::atan2(p.y, p.x) / kRadPerDeg, 13.4, 1e-9);
}

// A state in the propagator's frame for a point fixed to the Earth at the
// given place and height, moving with the Earth.
TemeState earthFixedPoint(const Station& place, std::int64_t unixMs) {
  const Vector3 fixed = earthFixedOf(place);
  const double g = greenwichMeanSiderealTimeRad(unixMs);
  const double c = std::cos(g);
  const double s = std::sin(g);
  const Vector3 r{c * fixed.x - s * fixed.y, s * fixed.x + c * fixed.y, fixed.z};
  constexpr double w = kEarthRotationRadPerSecond;
  return {r, {-w * r.y, w * r.x, 0}};
}

TEST(EarthFrames, PointAboveTheStationIsAtTheZenith) {
  const Station station{-33.87, 151.21, 58};
  const StationFrame frame(station);
  const std::int64_t t = 1797195000000;
  const LookAngles look = frame.lookAt(earthFixedPoint({-33.87, 151.21, 500058}, t), t);
  EXPECT_NEAR(look.elevationDeg, 90, 1e-7);
  EXPECT_NEAR(look.rangeKm, 500, 1e-6);
  EXPECT_NEAR(look.rangeRateKmPerSecond, 0, 1e-6);
}

TEST(EarthFrames, PointsNorthAndEastOfTheStation) {
  const StationFrame frame({10, 20, 0});
  const std::int64_t t = 1390128855000;
  // On the ground, a little away: just below the horizon, in that direction.
  struct Case {
    Station place;
    double azimuthDeg;
  };
  const Case cases[] = {
      {{10.5, 20, 0}, 0}, {{10, 20.5, 0}, 90}, {{9.5, 20, 0}, 180}, {{10, 19.5, 0}, 270}};
  for (const Case& c : cases) {
    const LookAngles look = frame.lookAt(earthFixedPoint(c.place, t), t);
    EXPECT_NEAR(std::remainder(look.azimuthDeg - c.azimuthDeg, 360), 0, 0.1) << c.azimuthDeg;
    EXPECT_GE(look.azimuthDeg, 0);
    EXPECT_LT(look.azimuthDeg, 360);
    EXPECT_LT(look.elevationDeg, 0) << c.azimuthDeg;
    EXPECT_GT(look.elevationDeg, -1) << c.azimuthDeg;
  }
}

TEST(EarthFrames, GeostationaryPointHoldsStill) {
  const StationFrame frame({47, -30, 300});
  const std::int64_t t0 = 1797195000000;
  const LookAngles first = frame.lookAt(earthFixedPoint({0, -10, 35786000}, t0), t0);
  EXPECT_GT(first.elevationDeg, 10);
  for (std::int64_t hour = 1; hour <= 6; ++hour) {
    const std::int64_t t = t0 + hour * 3600000;
    const LookAngles look = frame.lookAt(earthFixedPoint({0, -10, 35786000}, t), t);
    EXPECT_NEAR(look.azimuthDeg, first.azimuthDeg, 1e-6);
    EXPECT_NEAR(look.elevationDeg, first.elevationDeg, 1e-6);
    EXPECT_NEAR(look.rangeKm, first.rangeKm, 1e-6);
    EXPECT_NEAR(look.rangeRateKmPerSecond, 0, 1e-6);
  }
}

// The range rate is the derivative of the range, with the satellite moving
// on in the propagator's frame while the Earth turns under it.
TEST(EarthFrames, RangeRateIsTheRangesChange) {
  const StationFrame frame({52.5, 13.4, 35});
  const std::int64_t t = 1797195000000;
  const TemeState states[] = {
      {{4000, -3000, 4500}, {2, 6, -3}},
      {{-2000, 5500, 3900}, {-6.5, -2.5, 1}},
      {{6800, 0, 0}, {0, 7.5, 0}},
  };
  for (const TemeState& s : states) {
    const auto rangeAt = [&](std::int64_t dtMs) {
      const double dt = static_cast<double>(dtMs) / 1000;
      const TemeState moved{{s.positionKm.x + s.velocityKmPerSecond.x * dt,
                             s.positionKm.y + s.velocityKmPerSecond.y * dt,
                             s.positionKm.z + s.velocityKmPerSecond.z * dt},
                            s.velocityKmPerSecond};
      return frame.lookAt(moved, t + dtMs).rangeKm;
    };
    const double change = (rangeAt(50) - rangeAt(-50)) / 0.1;
    EXPECT_NEAR(frame.lookAt(s, t).rangeRateKmPerSecond, change, 1e-5) << s.positionKm.x;
  }
}

TEST(EarthFrames, NotANumberGivesNotANumber) {
  const StationFrame frame({52.5, 13.4, 35});
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  for (const TemeState& s : {TemeState{{nan, 0, 0}, {0, 0, 0}}, TemeState{{inf, inf, 0}, {0, 0, 0}},
                             TemeState{{7000, 0, 0}, {nan, 0, 0}}}) {
    const LookAngles look = frame.lookAt(s, 0);
    EXPECT_FALSE(look.elevationDeg > -90 && look.elevationDeg < 90 &&
                 std::isfinite(look.rangeRateKmPerSecond));
  }
  // The same point, seen through the same frame: the range is 0, the angles
  // are whatever atan2 gives, and nothing traps.
  const LookAngles self = frame.lookAtEarthFixed({frame.positionKm(), {1, 0, 0}});
  EXPECT_EQ(self.rangeKm, 0);
}

}  // namespace
}  // namespace kwel
