// SPDX-License-Identifier: GPL-3.0-or-later
// The Sun's place by the classic low-precision solar theory with its largest
// perturbations and the main terms of nutation; the Earth's shadow as two
// overlapping discs.
#include "orbit/sun.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "orbit/earth_frames.h"
#include "orbit/vector_math.h"

namespace kwel {
namespace {

constexpr double kAstronomicalUnitKm = 149597870.7;
constexpr double kRadPerDeg = std::numbers::pi / 180;
constexpr double kRadPerArcsecond = kRadPerDeg / 3600;

double radiansOfDegrees(double degrees) {
  return std::remainder(degrees, 360.0) * kRadPerDeg;
}

}  // namespace

Vector3 sunPositionTemeKm(std::int64_t unixMs) {
  const double t = julianCenturiesSinceJ2000(unixMs);
  const double meanLongitude = radiansOfDegrees(280.46646 + 36000.76983 * t + 0.0003032 * t * t);
  const double meanAnomaly = radiansOfDegrees(357.52911 + 35999.05029 * t - 0.0001537 * t * t);
  const double eccentricity = 0.016708634 - 0.000042037 * t - 0.0000001267 * t * t;
  const double centre = ((1.914602 - 0.004817 * t - 0.000014 * t * t) * std::sin(meanAnomaly) +
                         (0.019993 - 0.000101 * t) * std::sin(2 * meanAnomaly) +
                         0.000289 * std::sin(3 * meanAnomaly)) *
                        kRadPerDeg;
  const double trueAnomaly = meanAnomaly + centre;

  // The largest perturbations, by Venus (a, b), Jupiter (c) and the Moon (d),
  // and a long-period term (e); these angles count from 1900 January 0.5.
  const double t1900 = t + (2451545.0 - 2415020.0) / 36525;
  const double a = radiansOfDegrees(153.23 + 22518.7541 * t1900);
  const double b = radiansOfDegrees(216.57 + 45037.5082 * t1900);
  const double c = radiansOfDegrees(312.69 + 32964.3577 * t1900);
  const double d = radiansOfDegrees(350.74 + 445267.1142 * t1900 - 0.00144 * t1900 * t1900);
  const double e = radiansOfDegrees(231.19 + 20.20 * t1900);
  const double h = radiansOfDegrees(353.40 + 65928.7155 * t1900);
  const double perturbedLongitude =
      (0.00134 * std::cos(a) + 0.00154 * std::cos(b) + 0.00200 * std::cos(c) +
       0.00179 * std::sin(d) + 0.00178 * std::sin(e)) *
      kRadPerDeg;
  const double perturbedDistanceAu = 0.00000543 * std::sin(a) + 0.00001575 * std::sin(b) +
                                     0.00001627 * std::sin(c) + 0.00003076 * std::cos(d) +
                                     0.00000927 * std::sin(h);
  const double distanceAu =
      1.000001018 * (1 - eccentricity * eccentricity) / (1 + eccentricity * std::cos(trueAnomaly)) +
      perturbedDistanceAu;

  // Nutation's four largest terms: the Moon's node and the mean longitudes of
  // the Sun and the Moon.
  const double node = radiansOfDegrees(125.04452 - 1934.136261 * t);
  const double moonLongitude = radiansOfDegrees(218.3165 + 481267.8813 * t);
  const double nutationLongitude =
      (-17.20 * std::sin(node) - 1.32 * std::sin(2 * meanLongitude) -
       0.23 * std::sin(2 * moonLongitude) + 0.21 * std::sin(2 * node)) *
      kRadPerArcsecond;
  const double nutationObliquity =
      (9.20 * std::cos(node) + 0.57 * std::cos(2 * meanLongitude) +
       0.10 * std::cos(2 * moonLongitude) - 0.09 * std::cos(2 * node)) *
      kRadPerArcsecond;
  const double meanObliquity =
      (84381.448 - 46.8150 * t - 0.00059 * t * t + 0.001813 * t * t * t) * kRadPerArcsecond;
  const double obliquity = meanObliquity + nutationObliquity;

  const double aberration = -20.4898 * kRadPerArcsecond / distanceAu;
  const double longitude =
      meanLongitude + centre + perturbedLongitude + nutationLongitude + aberration;

  // True equator and equinox of date, then turned to the mean equinox by the
  // equation of the equinoxes, as the propagator's frame is.
  const double r = distanceAu * kAstronomicalUnitKm;
  const double x = r * std::cos(longitude);
  const double y = r * std::cos(obliquity) * std::sin(longitude);
  const double z = r * std::sin(obliquity) * std::sin(longitude);
  const double equinoxes = nutationLongitude * std::cos(obliquity);
  const double cosEquinoxes = std::cos(equinoxes);
  const double sinEquinoxes = std::sin(equinoxes);
  return {cosEquinoxes * x + sinEquinoxes * y, -sinEquinoxes * x + cosEquinoxes * y, z};
}

double sunlitPercent(const Vector3& positionKm, const Vector3& sunKm) {
  const Vector3 toSun = sunKm - positionKm;
  const double toEarthKm = norm(positionKm);
  const double toSunKm = norm(toSun);
  if (!std::isfinite(toEarthKm) || !std::isfinite(toSunKm)) return std::nan("");
  if (toEarthKm <= kShadowingEarthRadiusKm) return 0;
  // Apparent radii of the two discs and the angle between their centres.
  const double sunRadius = std::asin(std::min(1.0, kSunRadiusKm / toSunKm));
  const double earthRadius = std::asin(kShadowingEarthRadiusKm / toEarthKm);
  const double cosApart = -dot(positionKm, toSun) / (toEarthKm * toSunKm);
  const double apart = std::acos(std::clamp(cosApart, -1.0, 1.0));
  if (apart >= sunRadius + earthRadius) return 100;
  if (apart <= earthRadius - sunRadius) return 0;
  const double sunArea = std::numbers::pi * sunRadius * sunRadius;
  double covered = 0;
  if (apart <= sunRadius - earthRadius) {
    covered = std::numbers::pi * earthRadius * earthRadius;  // the Earth inside the Sun's disc
  } else {
    // The lens two circles share, in the small-angle plane of the sky.
    const double chord =
        (apart * apart + sunRadius * sunRadius - earthRadius * earthRadius) / (2 * apart);
    const double halfChord = std::sqrt(std::max(0.0, sunRadius * sunRadius - chord * chord));
    covered = sunRadius * sunRadius * std::acos(std::clamp(chord / sunRadius, -1.0, 1.0)) +
              earthRadius * earthRadius *
                  std::acos(std::clamp((apart - chord) / earthRadius, -1.0, 1.0)) -
              apart * halfChord;
  }
  return std::clamp(100 * (1 - covered / sunArea), 0.0, 100.0);
}

}  // namespace kwel
