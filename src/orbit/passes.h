// SPDX-License-Identifier: GPL-3.0-or-later
// Passes of a satellite over a station: when it rises above a minimum
// elevation (AOS), how high it climbs, when it sets (LOS) and whether the Sun
// lights it meanwhile; and the pass a live view counts down to.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "orbit/orbit_types.h"
#include "orbit/station.h"

namespace kwel {

// The satellite's state in the propagator's frame at a Unix time in ms; none
// where the satellite's orbit has no answer (decayed, or out of range of its
// elements), which counts as out of sight.
using SatelliteTrack = std::function<std::optional<TemeState>(std::int64_t unixMs)>;

enum class PassSunlight { Sunlit, Partly, Dark };

struct Pass {
  std::int64_t aosMs = 0;
  double aosAzimuthDeg = 0;
  std::int64_t maxElevationMs = 0;
  double maxElevationDeg = 0;
  std::int64_t losMs = 0;
  double losAzimuthDeg = 0;
  PassSunlight sunlight = PassSunlight::Dark;
  // Already up at the search's start: the AOS given is that start.
  bool upAtSearchStart = false;
  // Still up at the search's limit (a day after its span): the LOS given is
  // that limit.
  bool upAtSearchLimit = false;

  std::int64_t durationMs() const { return losMs - aosMs; }
};

struct PassSearch {
  std::int64_t startMs = 0;
  double spanHours = 24;
  double minElevationDeg = 0;
};

// The longest span a search takes; passes a day past the span are followed
// to their LOS.
inline constexpr double kLongestPassSearchHours = 366 * 24;
inline constexpr std::int64_t kPassFollowMs = 24 * 3600 * 1000;

// Asked between the samples of a search, from the thread searching: true
// ends the search.
using PassSearchStop = std::function<bool()>;

// The passes whose AOS lies in [start, start + span], in time order, with AOS
// and LOS to 0.1 s and the highest elevation to about 0.1 s. Nothing for a
// span that is not positive, longer than kLongestPassSearchHours or not a
// number, a start further than 10,000 years from 1970, or a minimum elevation
// outside -90..90. Ended by `stop`: the passes found until then, without one
// still in progress.
std::vector<Pass> findPasses(const SatelliteTrack& track, const Station& station,
                             const PassSearch& search, const PassSearchStop& stop = {});

// The pass in progress at nowMs or else the next one within the look-ahead.
std::optional<Pass> currentOrNextPass(const SatelliteTrack& track, const Station& station,
                                      std::int64_t nowMs, double minElevationDeg,
                                      double lookAheadHours = 48);

// What a live view shows of a pass at a time.
struct PassStatus {
  bool inPass = false;
  // Until the AOS (not in pass) or the LOS (in pass), never negative.
  std::int64_t remainingMs = 0;
  double maxElevationDeg = 0;
  // In pass with its LOS beyond the search: remainingMs is a lower bound.
  bool losUnknown = false;
};

// None once the pass is over.
std::optional<PassStatus> passStatusAt(const Pass& pass, std::int64_t nowMs);

// "next pass in 01:23:45, max 34°", "next pass in 04:05, max 7°",
// "in pass, LOS in 05:12", "in pass, LOS after 47:59:59". Seconds round up,
// so a countdown reads 00:00 only when it is due.
std::string passStatusText(const PassStatus& status);

}  // namespace kwel
