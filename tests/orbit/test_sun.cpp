// SPDX-License-Identifier: GPL-3.0-or-later
// The Sun's place against an independent ephemeris (PyEphem 4.1, apparent
// places, no refraction), and the share of its disc past the Earth's limb.
#include "orbit/sun.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "orbit/earth_frames.h"

namespace kwel {
namespace {

constexpr double kRadPerDeg = std::numbers::pi / 180;
constexpr double kAuKm = 149597870.7;

double angleBetweenDeg(double lon1, double lat1, double lon2, double lat2) {
  const double c = std::sin(lat1 * kRadPerDeg) * std::sin(lat2 * kRadPerDeg) +
                   std::cos(lat1 * kRadPerDeg) * std::cos(lat2 * kRadPerDeg) *
                       std::cos((lon1 - lon2) * kRadPerDeg);
  return std::acos(std::min(1.0, c)) / kRadPerDeg;
}

// Geocentric: the Sun's Greenwich hour angle (from the Earth-fixed frame),
// declination and distance, 1975 to 2049.
TEST(Sun, GeocentricPlaceAgreesWithAnIndependentEphemeris) {
  struct Case {
    std::int64_t unixMs;
    double hourAngleDeg;
    double declinationDeg;
    double distanceAu;
  };
  const Case cases[] = {
      {164613600000LL, 268.136134, 0.000787, 0.9960654},     // 1975-03-21 06:00:00
      {946684799000LL, 179.233925, -23.071111, 0.9833713},   // 1999-12-31 23:59:59
      {1056198896000LL, 8.315221, 23.439636, 1.0162151},     // 2003-06-21 12:34:56
      {1390128855000LL, 340.891436, -20.297703, 0.9838824},  // 2014-01-19 10:54:15
      {1632420000000LL, 91.953439, -0.367356, 1.0032893},    // 2021-09-23 18:00:00
      {1797195000000LL, 133.914502, -23.187589, 0.9844962},  // 2026-12-13 20:50:00
      {2224984530000LL, 227.747618, 22.821966, 1.0167458},   // 2040-07-04 03:15:30
      {2521843200000LL, 182.853386, -21.668216, 0.9864114},  // 2049-11-30 00:00:00
  };
  for (const Case& c : cases) {
    const Vector3 sun =
        temeToEarthFixed(sunPositionTemeKm(c.unixMs), greenwichMeanSiderealTimeRad(c.unixMs));
    const double distance = std::sqrt(sun.x * sun.x + sun.y * sun.y + sun.z * sun.z);
    const double hourAngle = std::atan2(-sun.y, sun.x) / kRadPerDeg;
    const double declination = std::asin(sun.z / distance) / kRadPerDeg;
    EXPECT_LT(angleBetweenDeg(hourAngle, declination, c.hourAngleDeg, c.declinationDeg), 0.005)
        << c.unixMs;
    EXPECT_NEAR(distance / kAuKm, c.distanceAu, 1e-4) << c.unixMs;
  }
}

// Topocentric: azimuth and elevation from stations, parallax included.
TEST(Sun, SeenFromStationsAgreesWithAnIndependentEphemeris) {
  struct Case {
    std::int64_t unixMs;
    Station station;
    double azimuthDeg;
    double elevationDeg;
  };
  const Case cases[] = {
      {1390128855000LL, {52.520008, 13.404954, 34.0}, 174.406107, 17.010555},
      {1624248000000LL, {-33.8688, 151.2093, 58.0}, 328.625891, 25.652710},
      {1797195000000LL, {64.8378, -147.7164, 136.0}, 167.328939, 1.325290},
      {1046530800000LL, {-0.5, -78.5, 2800.0}, 101.954377, 52.834713},
      {2225016000000LL, {89.5, 0.0, 0.0}, 178.852356, 23.286106},
  };
  for (const Case& c : cases) {
    const Vector3 sun = sunPositionTemeKm(c.unixMs);
    const LookAngles look = StationFrame(c.station).lookAt({sun, {}}, c.unixMs);
    EXPECT_LT(angleBetweenDeg(look.azimuthDeg, look.elevationDeg, c.azimuthDeg, c.elevationDeg),
              0.005)
        << c.unixMs;
  }
}

// The Sun far along +x; the satellite placed in the light, in the shadow and
// on its edges.
TEST(Sun, ShareOfTheDiscPastTheEarth) {
  const Vector3 sun{kAuKm, 0, 0};
  struct Case {
    const char* what;
    Vector3 satellite;
    double percent;
  };
  const Case cases[] = {
      {"day side", {7000, 0, 0}, 100},
      {"beside the Earth", {0, 7000, 0}, 100},
      {"behind, far off the axis", {-7000, 6600, 0}, 100},
      {"behind the Earth", {-7000, 0, 0}, 0},
      {"behind, near the shadow's edge", {-7000, 6300, 0}, 0},
      {"under the ground", {1000, 0, 0}, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(sunlitPercent(c.satellite, sun), c.percent) << c.what;
  }
}

// Where the Sun's centre sits on the Earth's limb, half of its disc is left.
TEST(Sun, HalfTheDiscAtTheLimb) {
  const Vector3 sun{kAuKm, 0, 0};
  for (const double behind : {-7000.0, -12000.0, -42164.0}) {
    // Moves sideways until the angle between the Earth's centre and the
    // Sun's equals the Earth's apparent radius.
    double lo = 0;
    double hi = 50000;
    for (int i = 0; i < 100; ++i) {
      const double y = (lo + hi) / 2;
      const double toEarth = std::hypot(behind, y);
      const double toSun = std::hypot(kAuKm - behind, y);
      const double apart = std::acos((-behind * (kAuKm - behind) + y * y) / (toEarth * toSun));
      const double earthRadius = std::asin(kShadowingEarthRadiusKm / toEarth);
      (apart < earthRadius ? lo : hi) = y;
    }
    const Vector3 satellite{behind, lo, 0};
    EXPECT_NEAR(sunlitPercent(satellite, sun), 50, 0.5) << behind;
    // And across the penumbra the light only grows.
    double previous = 0;
    for (double dy = -600; dy <= 600; dy += 1) {
      const double percent = sunlitPercent({behind, lo + dy, 0}, sun);
      EXPECT_GE(percent, previous) << behind << " " << dy;
      previous = percent;
    }
    EXPECT_EQ(sunlitPercent({behind, lo - 600, 0}, sun), 0) << behind;
    EXPECT_EQ(sunlitPercent({behind, lo + 600, 0}, sun), 100) << behind;
  }
}

// Far beyond the Moon the Earth is smaller than the Sun: a ring of light.
TEST(Sun, EarthInsideTheSunsDisc) {
  const Vector3 sun{kAuKm, 0, 0};
  const double behind = 5e6;
  const double sunRadius = std::asin(kSunRadiusKm / (kAuKm + behind));
  const double earthRadius = std::asin(kShadowingEarthRadiusKm / behind);
  const double expected = 100 * (1 - (earthRadius * earthRadius) / (sunRadius * sunRadius));
  EXPECT_NEAR(sunlitPercent({-behind, 0, 0}, sun), expected, 1e-6);
  EXPECT_GT(expected, 90);
}

TEST(Sun, NotANumberGivesNotANumber) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_TRUE(std::isnan(sunlitPercent({nan, 0, 0}, {kAuKm, 0, 0})));
  EXPECT_TRUE(std::isnan(sunlitPercent({7000, 0, 0}, {inf, 0, 0})));
  // Far outside the theory's years the place means nothing, but must not trap.
  sunPositionTemeKm(std::numeric_limits<std::int64_t>::max());
  sunPositionTemeKm(std::numeric_limits<std::int64_t>::min());
}

}  // namespace
}  // namespace kwel
