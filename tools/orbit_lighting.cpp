// SPDX-License-Identifier: GPL-3.0-or-later
// The sun is fixed in the inertial frame over a capture; the body spins about
// a fixed axis, so the sun direction in body coordinates follows Rodrigues'
// rotation formula.
#include "orbit_lighting.h"

#include <cmath>
#include <numbers>

#include "pass_geometry.h"

namespace kwel::generator {

namespace {
constexpr std::array<double, 3> kSunInertial{0.48, 0.81, 0.34};

double dot(const std::array<double, 3>& a, const std::array<double, 3>& b) {
  return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}
}  // namespace

OrbitLighting::OrbitLighting(std::int64_t epochMs, double tumbleAxisAzimuth, double tumbleAxisTilt,
                             double tumblePeriodSeconds, const SkyTrack* sky)
    : epochMs_(epochMs),
      sky_(sky),
      axis_{std::sin(tumbleAxisTilt * kDegree) * std::cos(tumbleAxisAzimuth * kDegree),
            std::sin(tumbleAxisTilt * kDegree) * std::sin(tumbleAxisAzimuth * kDegree),
            std::cos(tumbleAxisTilt * kDegree)},
      tumbleRadPerMs_(2 * std::numbers::pi / (tumblePeriodSeconds * 1000)) {}

double OrbitLighting::orbitPhase(std::int64_t timeMs) const {
  const double orbits = static_cast<double>(timeMs - epochMs_) / (kOrbitPeriodSeconds * 1000);
  return orbits - std::floor(orbits);
}

int OrbitLighting::illuminationPercent(std::int64_t timeMs) const {
  if (sky_ != nullptr) return static_cast<int>(std::lround(sky_->at(timeMs).illuminationPercent));
  const double phase = orbitPhase(timeMs);
  const double ramp = kTransitionSeconds / kOrbitPeriodSeconds;
  double lit = 1;
  if (phase < kEclipseFraction) {
    lit = 0;
  } else if (phase < kEclipseFraction + ramp) {
    lit = (phase - kEclipseFraction) / ramp;  // leaving the shadow
  } else if (phase > 1 - ramp) {
    lit = (1 - phase) / ramp;  // entering it
  }
  return static_cast<int>(std::lround(100 * lit));
}

PanelCosines OrbitLighting::panelSunCosines(std::int64_t timeMs) const {
  // Rotating the sun by minus the body's angle gives it in body coordinates.
  const double angle = -static_cast<double>(timeMs - epochMs_) * tumbleRadPerMs_;
  const double c = std::cos(angle);
  const double s = std::sin(angle);
  const auto& k = axis_;
  const auto& v = kSunInertial;
  const double norm = std::sqrt(dot(v, v));
  const std::array<double, 3> cross{k[1] * v[2] - k[2] * v[1], k[2] * v[0] - k[0] * v[2],
                                    k[0] * v[1] - k[1] * v[0]};
  const double kv = dot(k, v);
  std::array<double, 3> sun{};
  for (int i = 0; i < 3; ++i) {
    const auto u = static_cast<std::size_t>(i);
    sun[u] = (v[u] * c + cross[u] * s + k[u] * kv * (1 - c)) / norm;
  }
  // -Z, -X, +X, -Y, +Y
  return {-sun[2], -sun[0], sun[0], -sun[1], sun[1]};
}

}  // namespace kwel::generator
