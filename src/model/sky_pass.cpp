// SPDX-License-Identifier: GPL-3.0-or-later
// Passes, tracks and beacons for the Passes window.
#include "model/sky_pass.h"

#include <algorithm>

#include "decode/utc_time.h"
#include "model/orbit_beacons.h"

namespace kwel {

namespace {

// A pass in progress began at most this long ago.
constexpr std::int64_t kLongestPassMs = 3 * 3600 * 1000;

}  // namespace

PassSearch upcomingPassSearch(std::int64_t nowMs, double days, double minElevationDeg) {
  PassSearch search;
  search.startMs = nowMs - kLongestPassMs;
  search.spanHours = std::clamp(days * kMsPerDay / 3.6e6, 0.0, kLongestPassSearchHours - 3) + 3;
  search.minElevationDeg = minElevationDeg;
  return search;
}

std::vector<ListedPass> upcomingListed(const std::vector<Pass>& passes, const RecordStore& store,
                                       std::int64_t nowMs) {
  // Counted among the times in order: a year of passes over a full store
  // costs milliseconds.
  const std::vector<std::int64_t> times = receptionTimes(store);
  std::vector<ListedPass> listed;
  for (const Pass& pass : passes)
    if (pass.losMs > nowMs) listed.push_back({pass, beaconsInPass(times, pass)});
  return listed;
}

std::vector<SkyPoint> passTrack(const OrbitContext& context, const Pass& pass,
                                std::int64_t trackStepMs) {
  std::vector<SkyPoint> track;
  if (pass.losMs < pass.aosMs || trackStepMs <= 0) return track;
  const std::int64_t steps = (pass.losMs - pass.aosMs) / trackStepMs;
  // A pass followed for days is drawn no finer than this.
  const std::int64_t step = steps > 4000 ? (pass.losMs - pass.aosMs) / 4000 : trackStepMs;
  track.reserve(static_cast<std::size_t>(std::min<std::int64_t>(steps, 4000) + 2));
  for (std::int64_t ms = pass.aosMs;; ms += step) {
    const std::int64_t at = std::min(ms, pass.losMs);
    const SkyAnswer answer = context.at(at);
    if (answer.ok())
      track.push_back({answer.position.azimuthDeg, std::max(0.0, answer.position.elevationDeg)});
    if (at == pass.losMs) break;
  }
  return track;
}

std::vector<SkyBeacon> passBeacons(const RecordStore& store, const Pass& pass) {
  std::vector<SkyBeacon> beacons;
  for (int n = 1; n <= store.recordCount(); ++n) {
    const TelemetryRecord& record = *store.recordAt(n);
    if (record.stationOrigin == StationOrigin::None) continue;
    const std::optional<std::int64_t> ms = stampTimeMs(record.utcStamp);
    if (!ms || *ms < pass.aosMs || *ms > pass.losMs) continue;
    beacons.push_back({n,
                       {record.values[100], record.values[101]},
                       QString::fromLatin1(record.utcStamp.data(),
                                           static_cast<qsizetype>(record.utcStamp.size())),
                       record.stationOrigin == StationOrigin::Orbit});
  }
  return beacons;
}

}  // namespace kwel
