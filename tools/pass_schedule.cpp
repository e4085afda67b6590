// SPDX-License-Identifier: GPL-3.0-or-later
// Pass plans. A sun-synchronous orbit brings a group of descending passes in
// the morning and ascending ones in the evening; within a group the ground
// track moves west by one orbit's earth rotation, so the passes go from one
// side of the station to the other with a high pass between.
#include "pass_schedule.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace kwel::generator {

namespace {

struct DayPass {
  int orbit;         // orbits after the epoch
  double phase;      // orbital phase at culmination; eclipse is phase 0 .. 0.36
  double elevation;  // maximum, degrees
  double heading;    // degrees from north
  int side;
};

// Morning: south-south-west, sunlit or entering the shadow. Evening:
// north-north-west, in the shadow or leaving it.
constexpr std::array<DayPass, 6> kDay{{
    {5, 0.930, 14, 192, 1},
    {6, 0.978, 62, 193, 1},
    {7, 0.990, 21, 191, -1},
    {12, 0.290, 33, 348, -1},
    {13, 0.330, 78, 347, -1},
    {14, 0.300, 9, 349, 1},
}};
constexpr std::size_t kOnePassIndex = 1;

constexpr std::int64_t kPeriodMs = static_cast<std::int64_t>(kOrbitPeriodSeconds * 1000);

}  // namespace

PassSchedule::PassSchedule(CapturePreset preset, RandomSource& random, std::int64_t orbitEpochMs)
    : preset_(preset), random_(random), orbitEpochMs_(orbitEpochMs) {}

PassSchedule::PassSchedule(CapturePreset preset, const SkyTrack& sky, std::int64_t startMs,
                           RandomSource& random)
    : preset_(preset),
      skyPasses_(skyPassesOf(preset, sky, startMs)),
      random_(random),
      orbitEpochMs_(startMs) {}

std::vector<SkyPass> skyPassesOf(CapturePreset preset, const SkyTrack& sky, std::int64_t startMs) {
  std::vector<SkyPass> passes = sky.passes(startMs, kSkySearchHours, kReceptionElevation);
  if (preset == CapturePreset::OneDay) return passes;
  const auto high = std::find_if(passes.begin(), passes.end(), [](const SkyPass& pass) {
    return pass.maxElevation >= kOnePassMinPeak;
  });
  if (high == passes.end()) return {};
  return {*high};
}

PlannedPass PassSchedule::plan(const PassGeometry& geometry) const {
  const std::int64_t half = halfVisibleMs(geometry, kReceptionElevation);
  return {geometry, geometry.culminationMs - half, geometry.culminationMs + half};
}

std::optional<PlannedPass> PassSchedule::next() {
  if (skyPasses_) {
    if (index_ >= static_cast<int>(skyPasses_->size())) return std::nullopt;
    const SkyPass& pass = (*skyPasses_)[static_cast<std::size_t>(index_++)];
    PlannedPass planned;
    planned.aosMs = pass.aosMs;
    planned.losMs = pass.losMs;
    return planned;
  }
  const auto dayPass = [&](const DayPass& p) {
    PassGeometry g;
    const double phase = p.phase + random_.uniform(-0.003, 0.003);
    g.culminationMs =
        orbitEpochMs_ + p.orbit * kPeriodMs + std::llround(phase * static_cast<double>(kPeriodMs));
    g.maxElevation = std::max(6.0, p.elevation + random_.uniform(-3, 3));
    g.heading = p.heading + random_.uniform(-3, 3);
    g.side = p.side;
    return plan(g);
  };
  switch (preset_) {
    case CapturePreset::OnePass:
    case CapturePreset::SdrPass:
      if (index_++ > 0) return std::nullopt;
      return dayPass(kDay[kOnePassIndex]);
    case CapturePreset::OneDay:
      if (index_ >= static_cast<int>(kDay.size())) return std::nullopt;
      return dayPass(kDay[static_cast<std::size_t>(index_++)]);
    case CapturePreset::Stress: {
      // Not a physical schedule: one pass after another with a short gap,
      // so that many beacons fit in a few days.
      PassGeometry g;
      g.maxElevation = random_.uniform(8, 86);
      g.heading = (index_ % 2 == 0 ? 192 : 348) + random_.uniform(-5, 5);
      g.side = random_.chance(0.5) ? 1 : -1;
      const std::int64_t half = halfVisibleMs(g, kReceptionElevation);
      const std::int64_t start =
          index_ == 0 ? orbitEpochMs_ + 8 * 3600 * 1000
                      : lastLosMs_ + 90000 + static_cast<std::int64_t>(random_.below(60000));
      g.culminationMs = start + half;
      ++index_;
      const PlannedPass pass = plan(g);
      lastLosMs_ = pass.losMs;
      return pass;
    }
  }
  return std::nullopt;
}

}  // namespace kwel::generator
