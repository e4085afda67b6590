// SPDX-License-Identifier: GPL-3.0-or-later
// How long a live session has gone without a beacon, for the status line's
// "last beacon 00:42 ago" and its warning once the silence has lasted the
// set time while connected. Silence is counted from the last beacon or the
// last (re)connection, whichever came later, so that a link that was down
// is not blamed on the satellite.
#pragma once

#include <cstdint>
#include <optional>

namespace kwel {

inline constexpr double kDefaultSilentMinutes = 5;

class LiveSilence {
 public:
  struct Status {
    std::optional<std::int64_t> sinceBeaconMs;  // none before the first beacon
    std::int64_t silentMs = 0;                  // while connected
    bool warning = false;
  };

  void setWarnAfterMs(std::int64_t ms) { warnAfterMs_ = ms; }
  std::int64_t warnAfterMs() const { return warnAfterMs_; }

  // A new session: nothing heard yet.
  void reset();
  // The link is up (again); nothing while it stays up.
  void connected(std::int64_t nowMs);
  void disconnected() { connectedAtMs_.reset(); }
  void beaconArrived(std::int64_t nowMs) { lastBeaconMs_ = nowMs; }

  // The status at nowMs; satelliteUp false holds the warning back (below
  // the horizon silence is expected).
  Status at(std::int64_t nowMs, bool satelliteUp = true) const;

 private:
  std::int64_t warnAfterMs_ = static_cast<std::int64_t>(kDefaultSilentMinutes * 60 * 1000);
  std::optional<std::int64_t> connectedAtMs_;
  std::optional<std::int64_t> lastBeaconMs_;
};

}  // namespace kwel
