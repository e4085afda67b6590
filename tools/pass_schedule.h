// SPDX-License-Identifier: GPL-3.0-or-later
// The passes of a capture: one pass, the passes of one day, or passes back to
// back for as long as the caller asks for more; made up, or those a real
// orbit makes over the station.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "pass_geometry.h"
#include "random_source.h"
#include "sky_track.h"

namespace kwel::generator {

// SdrPass: the one pass as an SDR decoder stamps it, on a day of its own.
enum class CapturePreset : std::uint8_t { OnePass, OneDay, Stress, SdrPass };

// The station hears the satellite from this elevation on.
inline constexpr double kReceptionElevation = 3;
// A capture of one pass takes the first that climbs this high.
inline constexpr double kOnePassMinPeak = 10;
// The passes of a real orbit are looked for within this time from the start.
inline constexpr double kSkySearchHours = 24;

struct PlannedPass {
  PassGeometry geometry;   // made-up passes only
  std::int64_t aosMs = 0;  // the satellite rises above kReceptionElevation
  std::int64_t losMs = 0;  // and sets below it again
};

class PassSchedule {
 public:
  // orbitEpochMs: an eclipse entry; the day's passes are placed at orbital
  // phases that give sunlit passes, passes in shadow and passes that cross
  // into or out of it.
  PassSchedule(CapturePreset preset, RandomSource& random, std::int64_t orbitEpochMs);
  // The passes of a real orbit from startMs on; not for the stress preset.
  PassSchedule(CapturePreset preset, const SkyTrack& sky, std::int64_t startMs,
               RandomSource& random);

  // The next pass, later than every pass before; nothing once the preset's
  // passes are done (the stress preset never runs out).
  std::optional<PlannedPass> next();

 private:
  PlannedPass plan(const PassGeometry& geometry) const;

  CapturePreset preset_;
  std::optional<std::vector<SkyPass>> skyPasses_;
  RandomSource& random_;
  std::int64_t orbitEpochMs_;
  int index_ = 0;
  std::int64_t lastLosMs_ = 0;
};

// The passes of a real orbit a capture of this preset holds; empty when the
// orbit brings none within kSkySearchHours of startMs. Not for the stress
// preset.
std::vector<SkyPass> skyPassesOf(CapturePreset preset, const SkyTrack& sky, std::int64_t startMs);

}  // namespace kwel::generator
