// SPDX-License-Identifier: GPL-3.0-or-later
// The pass finder: coarse samples of the elevation at a step set by the
// orbit, refined by bisection at each crossing of the minimum and by a
// golden-section search at each peak and dip between samples, so that a pass
// (or a gap between two) shorter than the step is still found.
#include "orbit/passes.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "orbit/earth_frames.h"
#include "orbit/sun.h"
#include "orbit/vector_math.h"

namespace kwel {
namespace {

constexpr double kEarthGravityKm3PerS2 = 398600.4418;
// Below any elevation: the track has no state there.
constexpr double kOutOfSight = -1000;
// Refinements stop when the bracket is this narrow.
constexpr std::int64_t kTimeToleranceMs = 100;
constexpr std::int64_t kShortestStepMs = 1000;
constexpr std::int64_t kLongestStepMs = 300 * 1000;
constexpr std::int64_t kDefaultStepMs = 30 * 1000;
// Between two looks at the Sun during a pass.
constexpr std::int64_t kLongestSunlightStepMs = 30 * 1000;
constexpr std::int64_t kLatestStartMs = 10000LL * 366 * 24 * 3600 * 1000;

// A tenth of the shortest pass over the horizon the orbit can make: straight
// overhead at perigee, at the fastest angular rate relative to the ground.
std::int64_t coarseStepMs(const std::optional<TemeState>& state) {
  if (!state) return kDefaultStepMs;
  const Vector3& r = state->positionKm;
  const Vector3& v = state->velocityKmPerSecond;
  const double radius = norm(r);
  const double semiMajorAxis = 1 / (2 / radius - dot(v, v) / kEarthGravityKm3PerS2);
  const double momentum = norm(cross(r, v));
  if (!std::isfinite(semiMajorAxis) || semiMajorAxis <= 0 || !std::isfinite(momentum) ||
      momentum <= 0) {
    return kDefaultStepMs;
  }
  const double eccentricity =
      std::sqrt(std::max(0.0, 1 - momentum * momentum / (kEarthGravityKm3PerS2 * semiMajorAxis)));
  const double perigee = semiMajorAxis * (1 - eccentricity);
  if (perigee <= kEarthEquatorialRadiusKm) return kDefaultStepMs;  // no orbit to go by
  const double halfArc = std::acos(kEarthEquatorialRadiusKm / perigee);
  const double rate = momentum / (perigee * perigee) + kEarthRotationRadPerSecond;
  const double stepMs = 2 * halfArc / rate / 10 * 1000;
  return static_cast<std::int64_t>(std::clamp(stepMs, static_cast<double>(kShortestStepMs),
                                              static_cast<double>(kLongestStepMs)));
}

struct Sample {
  std::int64_t t = 0;
  double elevationDeg = kOutOfSight;
};

// The satellite as the station sees it, one time at a time.
class Sky {
 public:
  Sky(const SatelliteTrack& track, const Station& station, double minElevationDeg)
      : track_(track), frame_(station), minElevationDeg_(minElevationDeg) {}

  std::optional<LookAngles> lookAt(std::int64_t t) const {
    const std::optional<TemeState> state = track_(t);
    if (!state) return std::nullopt;
    return frame_.lookAt(*state, t);
  }
  double elevationAt(std::int64_t t) const {
    const std::optional<LookAngles> look = lookAt(t);
    return look && !std::isnan(look->elevationDeg) ? look->elevationDeg : kOutOfSight;
  }
  double azimuthAt(std::int64_t t) const {
    const std::optional<LookAngles> look = lookAt(t);
    return look ? look->azimuthDeg : std::nan("");
  }
  bool visible(double elevationDeg) const { return elevationDeg >= minElevationDeg_; }
  double sunlitPercentAt(std::int64_t t) const {
    const std::optional<TemeState> state = track_(t);
    return state ? sunlitPercent(state->positionKm, sunPositionTemeKm(t)) : std::nan("");
  }

  // Where the elevation crosses the minimum between a time it is below and
  // one it is above, to the tolerance: the visible side, so the AOS when
  // `hidden` comes first and the LOS when `shown` does.
  std::int64_t crossing(std::int64_t hidden, std::int64_t shown) const {
    while (std::abs(shown - hidden) > kTimeToleranceMs) {
      const std::int64_t middle = hidden + (shown - hidden) / 2;
      (visible(elevationAt(middle)) ? shown : hidden) = middle;
    }
    return shown;
  }

  // The highest elevation in [from, to], taken to have one peak there; with
  // a sense of -1, the lowest.
  Sample peak(std::int64_t from, std::int64_t to, double sense = 1) const {
    constexpr double kGolden = 0.6180339887498949;
    const auto at = [](double t) { return static_cast<std::int64_t>(std::llround(t)); };
    const auto height = [&](double t) { return sense * elevationAt(at(t)); };
    double a = static_cast<double>(from);
    double b = static_cast<double>(to);
    double c = b - kGolden * (b - a);
    double d = a + kGolden * (b - a);
    double fc = height(c);
    double fd = height(d);
    while (b - a > kTimeToleranceMs) {
      if (fc >= fd) {
        b = d;
        d = c;
        fd = fc;
        c = b - kGolden * (b - a);
        fc = height(c);
      } else {
        a = c;
        c = d;
        fc = fd;
        d = a + kGolden * (b - a);
        fd = height(d);
      }
    }
    Sample best = fc >= fd ? Sample{at(c), fc} : Sample{at(d), fd};
    // The ends, for a pass cut by the search's start or limit.
    for (const std::int64_t end : {from, to}) {
      const double e = sense * elevationAt(end);
      if (e > best.elevationDeg) best = {end, e};
    }
    best.elevationDeg *= sense;
    return best;
  }

 private:
  const SatelliteTrack& track_;
  StationFrame frame_;
  double minElevationDeg_;
};

// AOS and LOS are known: the rest of the pass; none when the search was
// stopped on the way (a pass followed for days takes as many looks at the
// Sun).
std::optional<Pass> completedPass(const Sky& sky, std::int64_t aos, std::int64_t los,
                                  Sample highest, std::int64_t stepMs, const PassSearchStop& stop) {
  Pass pass;
  pass.aosMs = aos;
  pass.losMs = los;
  pass.aosAzimuthDeg = sky.azimuthAt(aos);
  pass.losAzimuthDeg = sky.azimuthAt(los);
  const Sample peak =
      sky.peak(std::max(aos, highest.t - stepMs), std::min(los, highest.t + stepMs));
  pass.maxElevationMs = peak.t;
  pass.maxElevationDeg = peak.elevationDeg;
  bool lit = false;
  bool dark = false;
  const std::int64_t sunStep = std::clamp<std::int64_t>(stepMs, 1, kLongestSunlightStepMs);
  for (std::int64_t t = aos;; t = std::min(t + sunStep, los)) {
    if (stop && stop()) return std::nullopt;
    const double percent = sky.sunlitPercentAt(t);
    if (percent < 100) dark = true;  // NaN, where the track has no state, is neither
    if (percent > 0) lit = true;
    if (t == los) break;
  }
  pass.sunlight = lit && dark ? PassSunlight::Partly
                  : lit       ? PassSunlight::Sunlit
                              : PassSunlight::Dark;
  return pass;
}

bool validSearch(const PassSearch& search) {
  return std::isfinite(search.spanHours) && search.spanHours > 0 &&
         search.spanHours <= kLongestPassSearchHours && search.startMs >= -kLatestStartMs &&
         search.startMs <= kLatestStartMs && search.minElevationDeg >= -90 &&
         search.minElevationDeg <= 90;
}

}  // namespace

std::vector<Pass> findPasses(const SatelliteTrack& track, const Station& station,
                             const PassSearch& search, const PassSearchStop& stop) {
  std::vector<Pass> passes;
  if (!validSearch(search)) return passes;
  const Sky sky(track, station, search.minElevationDeg);
  const std::int64_t start = search.startMs;
  const std::int64_t end = start + std::llround(search.spanHours * 3600 * 1000);
  const std::int64_t limit = end + kPassFollowMs;
  const std::int64_t step = coarseStepMs(track(start));

  Sample before;  // the sample ahead of `last`, for peaks between samples
  bool haveBefore = false;
  Sample last{start, sky.elevationAt(start)};
  // The pass in progress: its AOS and its highest sample.
  bool up = false;
  std::int64_t aos = 0;
  bool upAtStart = false;
  Sample highest;
  if (sky.visible(last.elevationDeg)) {
    up = true;
    aos = start;
    upAtStart = true;
    highest = last;
  }
  bool stopped = false;
  const auto close = [&](std::int64_t los, bool upAtLimit) {
    std::optional<Pass> pass = completedPass(sky, aos, los, highest, step, stop);
    up = false;
    if (!pass) {
      stopped = true;
      return;
    }
    pass->upAtSearchStart = upAtStart;
    pass->upAtSearchLimit = upAtLimit;
    passes.push_back(*pass);
    upAtStart = false;
  };
  while (!stopped && !(stop && stop())) {
    if (up && last.t >= limit) {
      close(limit, true);
      break;
    }
    // One sample past the end, so a peak just before it is still seen.
    if (!up && last.t >= end + step) break;
    const Sample next{last.t + step, sky.elevationAt(last.t + step)};
    if (up) {
      if (!sky.visible(next.elevationDeg)) {
        close(sky.crossing(next.t, last.t), false);
      } else if (haveBefore && sky.visible(before.elevationDeg) &&
                 before.elevationDeg > last.elevationDeg &&
                 last.elevationDeg <= next.elevationDeg) {
        // Both neighbours higher: a dip between them may set and rise again.
        const Sample dip = sky.peak(before.t, next.t, -1);
        if (!sky.visible(dip.elevationDeg)) {
          close(sky.crossing(dip.t, before.t), false);
          const std::int64_t rise = sky.crossing(dip.t, next.t);
          if (rise > end) break;
          up = true;
          aos = rise;
          highest = next;
        }
      }
      if (up && next.elevationDeg > highest.elevationDeg) highest = next;
    } else if (sky.visible(next.elevationDeg)) {
      const std::int64_t rise = sky.crossing(last.t, next.t);
      if (rise > end) break;
      up = true;
      aos = rise;
      highest = next;
    } else if (haveBefore && before.elevationDeg < last.elevationDeg &&
               last.elevationDeg >= next.elevationDeg && last.elevationDeg > kOutOfSight) {
      // Both neighbours lower: a peak between them may clear the minimum.
      const Sample top = sky.peak(before.t, next.t);
      if (sky.visible(top.elevationDeg)) {
        const std::int64_t rise = sky.crossing(before.t, top.t);
        if (rise > end) break;
        up = true;
        aos = rise;
        highest = top;
        close(sky.crossing(next.t, top.t), false);
      }
    }
    before = last;
    haveBefore = true;
    last = next;
  }
  return passes;
}

std::optional<Pass> currentOrNextPass(const SatelliteTrack& track, const Station& station,
                                      std::int64_t nowMs, double minElevationDeg,
                                      double lookAheadHours) {
  const std::vector<Pass> passes =
      findPasses(track, station, {nowMs, lookAheadHours, minElevationDeg});
  if (passes.empty()) return std::nullopt;
  return passes.front();
}

std::optional<PassStatus> passStatusAt(const Pass& pass, std::int64_t nowMs) {
  if (nowMs > pass.losMs) return std::nullopt;
  PassStatus status;
  status.inPass = nowMs >= pass.aosMs && nowMs <= pass.losMs;
  const std::int64_t target = status.inPass ? pass.losMs : pass.aosMs;
  status.remainingMs = std::max<std::int64_t>(0, target - nowMs);
  status.maxElevationDeg = pass.maxElevationDeg;
  status.losUnknown = status.inPass && pass.upAtSearchLimit;
  return status;
}

std::string passStatusText(const PassStatus& status) {
  const std::int64_t seconds = (std::max<std::int64_t>(0, status.remainingMs) + 999) / 1000;
  char clock[32];
  if (seconds >= 3600) {
    std::snprintf(clock, sizeof clock, "%02lld:%02lld:%02lld",
                  static_cast<long long>(seconds / 3600), static_cast<long long>(seconds / 60 % 60),
                  static_cast<long long>(seconds % 60));
  } else {
    std::snprintf(clock, sizeof clock, "%02lld:%02lld", static_cast<long long>(seconds / 60),
                  static_cast<long long>(seconds % 60));
  }
  if (status.inPass) {
    return std::string(status.losUnknown ? "in pass, LOS after " : "in pass, LOS in ") + clock;
  }
  const double maxDeg = std::isfinite(status.maxElevationDeg) ? status.maxElevationDeg : 0;
  return std::string("next pass in ") + clock + ", max " +
         std::to_string(static_cast<int>(std::lround(maxDeg))) + "\u00b0";
}

}  // namespace kwel
