// SPDX-License-Identifier: GPL-3.0-or-later
// The pass a live session counts down to, worked out once and kept until
// its LOS, so that the status can be told every second for nothing.
#pragma once

#include <cstdint>
#include <optional>

#include <QString>

#include "orbit/orbit_context.h"

namespace kwel {

class LivePassStatus {
 public:
  // No pass found is looked for again after this long.
  static constexpr std::int64_t kNoPassRetryMs = 3600 * 1000;

  LivePassStatus(const OrbitContext& context, double minElevationDeg)
      : context_(context), minElevationDeg_(minElevationDeg) {}

  // "next pass in 01:23:45, max 34°", "in pass, LOS in 05:12", or "no pass
  // in the next 48 hours".
  QString textAt(std::int64_t nowMs);
  // How often the pass has been searched for: once per pass.
  int searches() const { return searches_; }

 private:
  OrbitContext context_;
  double minElevationDeg_;
  std::optional<Pass> pass_;
  std::optional<std::int64_t> searchedAtMs_;
  int searches_ = 0;
};

}  // namespace kwel
