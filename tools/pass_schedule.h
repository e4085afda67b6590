// SPDX-License-Identifier: GPL-3.0-or-later
// The passes of a capture: one pass, the passes of one day, or passes back to
// back for as long as the caller asks for more.
#pragma once

#include <cstdint>
#include <optional>

#include "pass_geometry.h"
#include "random_source.h"

namespace kwel::generator {

enum class CapturePreset : std::uint8_t { OnePass, OneDay, Stress };

// The station hears the satellite from this elevation on.
inline constexpr double kReceptionElevation = 3;

struct PlannedPass {
  PassGeometry geometry;
  std::int64_t aosMs = 0;  // the satellite rises above kReceptionElevation
  std::int64_t losMs = 0;  // and sets below it again
};

class PassSchedule {
 public:
  // orbitEpochMs: an eclipse entry; the day's passes are placed at orbital
  // phases that give sunlit passes, passes in shadow and passes that cross
  // into or out of it.
  PassSchedule(CapturePreset preset, RandomSource& random, std::int64_t orbitEpochMs);

  // The next pass, later than every pass before; nothing once the preset's
  // passes are done (the stress preset never runs out).
  std::optional<PlannedPass> next();

 private:
  PlannedPass plan(const PassGeometry& geometry) const;

  CapturePreset preset_;
  RandomSource& random_;
  std::int64_t orbitEpochMs_;
  int index_ = 0;
  std::int64_t lastLosMs_ = 0;
};

}  // namespace kwel::generator
