// SPDX-License-Identifier: GPL-3.0-or-later
// Look angles and illumination worked out from the orbit for beacons that no
// station frame gave any, what that met on the way (beacons heard with the
// satellite below the horizon, elements far from the beacons' times, times
// the orbit had no answer for), and the passes of a load with the beacons
// heard in each; and what a pass search met.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include <QLocale>
#include <QStringList>

#include "decode/record_store.h"
#include "decode/station_value_source.h"
#include "orbit/orbit_context.h"

namespace kwel {

// Elements further than this from a beacon's time are taken for old ones.
inline constexpr std::int64_t kElementsAgeWarningMs = 14LL * 24 * 3600 * 1000;

struct OrbitBeaconSummary {
  int computed = 0;      // beacons given computed values
  int belowHorizon = 0;  // of those, heard with the satellite below the horizon
  int farFromEpoch = 0;  // of those, received over 14 days from the epoch
  std::int64_t farthestFromEpochMs = 0;
  int withoutTime = 0;  // left as they were: no reception time
  // Left as they were: the orbit had no answer at their time, by reason.
  std::vector<std::pair<Sgp4Error, int>> failed;

  int failedCount() const;
};

// The problems of a summary, one text each, for a status line or standard
// error; none when every beacon got plausible values.
QStringList orbitBeaconProblems(const OrbitBeaconSummary& summary, const QLocale& locale);
// What a pass search met, one text each in the same words: the times the
// elements gave no orbit at, and passes more than 14 days from their epoch;
// none when it met nothing.
QStringList passSearchProblems(const PassSearchOutcome& outcome, std::int64_t epochMs,
                               const QLocale& locale);
// "Az, El and Illum of 120 beacons computed from the elements of ISS
// (ZARYA), epoch 2024-05-01 12:34:56 UTC"; empty when none were.
QString orbitBeaconDoneText(const OrbitBeaconSummary& summary, const OrbitContext& context,
                            const QLocale& locale);

// The orbit as a load's and a live session's source of station values.
class OrbitBeaconFill : public StationValueSource {
 public:
  explicit OrbitBeaconFill(const OrbitContext& context) : context_(context) {}

  bool fillStationValues(std::optional<std::int64_t> receptionMs, TelemetryRecord& record) override;

  const OrbitContext& context() const { return context_; }
  const OrbitBeaconSummary& summary() const { return summary_; }
  void resetSummary() { summary_ = {}; }

 private:
  OrbitContext context_;
  OrbitBeaconSummary summary_;
};

// A pass during a load, with the beacons received between its AOS and LOS.
struct LoadPass {
  Pass pass;
  int beacons = 0;
};

// The passes from an hour before the load's first reception time to an hour
// after its last, in time order; none for a load without reception times.
std::vector<LoadPass> passesOfLoad(const OrbitContext& context, const RecordStore& store,
                                   double minElevationDeg);

// The reception times of the store's beacons that have one, in order.
std::vector<std::int64_t> receptionTimes(const RecordStore& store);
// How many of those times lie in [aos, los].
int beaconsInPass(const std::vector<std::int64_t>& times, const Pass& pass);

// passesOfLoad in halves, so that the search between them may run on
// another thread: the load's reception times in order and the search they
// ask for (none without times), then the beacons counted in the passes found.
struct LoadPassSearch {
  std::vector<std::int64_t> times;
  PassSearch search;
};
std::optional<LoadPassSearch> loadPassSearch(const RecordStore& store, double minElevationDeg);
std::vector<LoadPass> loadPasses(const LoadPassSearch& load, const std::vector<Pass>& passes);

}  // namespace kwel
