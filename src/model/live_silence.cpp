// SPDX-License-Identifier: GPL-3.0-or-later
// The age of a live session's last beacon.
#include "model/live_silence.h"

#include <algorithm>

namespace kwel {

void LiveSilence::reset() {
  connectedAtMs_.reset();
  lastBeaconMs_.reset();
}

void LiveSilence::connected(std::int64_t nowMs) {
  if (!connectedAtMs_) connectedAtMs_ = nowMs;
}

LiveSilence::Status LiveSilence::at(std::int64_t nowMs, bool satelliteUp) const {
  Status status;
  if (lastBeaconMs_) status.sinceBeaconMs = std::max<std::int64_t>(0, nowMs - *lastBeaconMs_);
  if (!connectedAtMs_) return status;
  const std::int64_t since = std::max(*connectedAtMs_, lastBeaconMs_.value_or(*connectedAtMs_));
  status.silentMs = std::max<std::int64_t>(0, nowMs - since);
  status.warning = satelliteUp && status.silentMs >= warnAfterMs_;
  return status;
}

}  // namespace kwel
