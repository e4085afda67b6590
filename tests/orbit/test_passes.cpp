// SPDX-License-Identifier: GPL-3.0-or-later
// The pass finder on exactly known circular orbits, checked against a scan of
// the elevation at every second, and the live countdown's texts.
#include "orbit/passes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <ostream>
#include <vector>

#include "circular_orbit.h"
#include "orbit/earth_frames.h"
#include "orbit/sun.h"

namespace kwel {
namespace {

using test::CircularOrbit;

const Station kBerlin{52.52, 13.40, 35};
constexpr std::int64_t kDay = 24 * 3600 * 1000;

SatelliteTrack trackOf(const CircularOrbit& orbit) {
  return [orbit](std::int64_t unixMs) -> std::optional<TemeState> { return orbit(unixMs); };
}

double elevationAt(const SatelliteTrack& track, const Station& station, std::int64_t t) {
  const std::optional<TemeState> state = track(t);
  return state ? StationFrame(station).lookAt(*state, t).elevationDeg : -1000;
}

struct Sample {
  std::int64_t t;
  double elevationDeg;
};

// Every run of whole seconds at or above the minimum elevation.
struct Interval {
  std::int64_t first;
  std::int64_t last;
  double highestDeg;
};
std::vector<Interval> scanEverySecond(const SatelliteTrack& track, const Station& station,
                                      std::int64_t start, std::int64_t end, double minDeg) {
  std::vector<Interval> runs;
  const StationFrame frame(station);
  bool up = false;
  for (std::int64_t t = start; t <= end; t += 1000) {
    const std::optional<TemeState> state = track(t);
    const double e = state ? frame.lookAt(*state, t).elevationDeg : -1000;
    if (e >= minDeg) {
      if (!up) runs.push_back({t, t, e});
      runs.back().last = t;
      runs.back().highestDeg = std::max(runs.back().highestDeg, e);
      up = true;
    } else {
      up = false;
    }
  }
  return runs;
}

struct ScanCase {
  const char* name;
  CircularOrbit orbit;
  Station station;
  double minElevationDeg;
};

void PrintTo(const ScanCase& c, std::ostream* out) {
  *out << c.name;
}

class PassesAgainstScan : public ::testing::TestWithParam<ScanCase> {};

// Two days: every pass the scan sees is found, nothing else, with AOS and
// LOS where the elevation crosses the minimum.
TEST_P(PassesAgainstScan, FindsWhatTheScanFinds) {
  const ScanCase& c = GetParam();
  const SatelliteTrack track = trackOf(c.orbit);
  const std::int64_t start = c.orbit.epochMs + 1234567;
  const std::int64_t end = start + 2 * kDay;
  const std::vector<Pass> passes = findPasses(track, c.station, {start, 48, c.minElevationDeg});
  // Passes that rise by the end are followed to their LOS.
  std::vector<Interval> runs =
      scanEverySecond(track, c.station, start, end + kPassFollowMs, c.minElevationDeg);
  std::erase_if(runs, [end](const Interval& run) { return run.first > end; });
  ASSERT_FALSE(runs.empty());
  // A pass shorter than the scan's second may be found that the scan missed.
  std::size_t matched = 0;
  for (const Pass& pass : passes) {
    EXPECT_FALSE(pass.upAtSearchStart);
    EXPECT_FALSE(pass.upAtSearchLimit);
    EXPECT_LT(elevationAt(track, c.station, pass.aosMs - 1000), c.minElevationDeg);
    EXPECT_GE(elevationAt(track, c.station, pass.aosMs + 1000), c.minElevationDeg);
    EXPECT_GE(elevationAt(track, c.station, pass.losMs - 1000), c.minElevationDeg);
    EXPECT_LT(elevationAt(track, c.station, pass.losMs + 1000), c.minElevationDeg);
    EXPECT_LE(pass.aosMs, pass.maxElevationMs);
    EXPECT_LE(pass.maxElevationMs, pass.losMs);
    if (pass.durationMs() < 2000) continue;
    ASSERT_LT(matched, runs.size());
    const Interval& run = runs[matched++];
    EXPECT_NEAR(static_cast<double>(pass.aosMs), static_cast<double>(run.first), 1000);
    EXPECT_NEAR(static_cast<double>(pass.losMs), static_cast<double>(run.last), 1000);
    EXPECT_GE(pass.maxElevationDeg, run.highestDeg - 1e-4);
    EXPECT_LT(pass.maxElevationDeg, run.highestDeg + 0.05);
    EXPECT_NEAR(pass.aosAzimuthDeg,
                StationFrame(c.station).lookAt(*track(pass.aosMs), pass.aosMs).azimuthDeg, 1e-9);
  }
  EXPECT_EQ(matched, runs.size());
}

const ScanCase kScanCases[] = {
    {"LowPolarHorizon", {}, kBerlin, 0},
    {"LowPolarTen", {}, kBerlin, 10},
    // Passes above 70° last a minute or two: shorter than two coarse steps.
    {"LowPolarSeventy", {}, kBerlin, 70},
    {"StationInTheSouth", {6378.137 + 800, 98.6, 200, 45}, {-33.87, 151.21, 58}, 5},
    {"LowInclinedTropics", {6378.137 + 420, 51.6, 80, 10}, {-0.5, -78.5, 2800}, 0},
    {"MediumOrbit", {6378.137 + 8000, 55, 10, 0}, kBerlin, 0},
    {"NegativeMinimum", {}, kBerlin, -5},
};

INSTANTIATE_TEST_SUITE_P(Orbits, PassesAgainstScan, ::testing::ValuesIn(kScanCases),
                         [](const ::testing::TestParamInfo<ScanCase>& row) {
                           return std::string(row.param.name);
                         });

// The sunlight of each pass, against the Sun looked at every second.
TEST(Passes, SunlightOfEachPass) {
  int seen[3] = {0, 0, 0};
  for (const double raanDeg : {30.0, 150.0, 330.0}) {
    CircularOrbit orbit;
    orbit.raanDeg = raanDeg;
    const SatelliteTrack track = trackOf(orbit);
    for (const Pass& pass : findPasses(track, kBerlin, {orbit.epochMs, 24, 0})) {
      bool lit = false;
      bool dark = false;
      for (std::int64_t t = pass.aosMs; t <= pass.losMs; t += 1000) {
        const double percent = sunlitPercent(track(t)->positionKm, sunPositionTemeKm(t));
        lit = lit || percent > 0;
        dark = dark || percent < 100;
      }
      const PassSunlight expected = lit && dark ? PassSunlight::Partly
                                    : lit       ? PassSunlight::Sunlit
                                                : PassSunlight::Dark;
      EXPECT_EQ(pass.sunlight, expected) << raanDeg << " " << pass.aosMs;
      ++seen[static_cast<int>(pass.sunlight)];
    }
  }
  // The orbits are chosen so that all three occur.
  EXPECT_GT(seen[static_cast<int>(PassSunlight::Sunlit)], 0);
  EXPECT_GT(seen[static_cast<int>(PassSunlight::Partly)], 0);
  EXPECT_GT(seen[static_cast<int>(PassSunlight::Dark)], 0);
}

TEST(Passes, PassInProgressBeginsAtTheStart) {
  const CircularOrbit orbit;
  const SatelliteTrack track = trackOf(orbit);
  const std::vector<Pass> all = findPasses(track, kBerlin, {orbit.epochMs, 24, 0});
  ASSERT_FALSE(all.empty());
  const Pass& whole = all.front();
  const std::int64_t middle = whole.aosMs + whole.durationMs() / 3;
  const std::vector<Pass> later = findPasses(track, kBerlin, {middle, 24, 0});
  ASSERT_FALSE(later.empty());
  EXPECT_TRUE(later.front().upAtSearchStart);
  EXPECT_EQ(later.front().aosMs, middle);
  EXPECT_NEAR(static_cast<double>(later.front().losMs), static_cast<double>(whole.losMs), 200);
  EXPECT_FALSE(later[1].upAtSearchStart);
  EXPECT_NEAR(static_cast<double>(later[1].aosMs), static_cast<double>(all[1].aosMs), 200);
}

// A pass whose AOS is inside the span is followed past the span's end.
TEST(Passes, LastPassRunsToItsLos) {
  const CircularOrbit orbit;
  const SatelliteTrack track = trackOf(orbit);
  const std::vector<Pass> all = findPasses(track, kBerlin, {orbit.epochMs, 24, 0});
  ASSERT_GE(all.size(), 2u);
  const Pass& second = all[1];
  const double spanHours = static_cast<double>(second.aosMs + 5000 - orbit.epochMs) / 3600000;
  const std::vector<Pass> cut = findPasses(track, kBerlin, {orbit.epochMs, spanHours, 0});
  ASSERT_EQ(cut.size(), 2u);
  EXPECT_EQ(cut[1].losMs, second.losMs);
  EXPECT_FALSE(cut[1].upAtSearchLimit);
}

TEST(Passes, GeostationarySatellite) {
  // Over 10° W, as a circular equatorial orbit turning with the Earth.
  CircularOrbit geo{42164.17, 0, 0, 0, 0};
  geo.argumentOfLatitudeDeg = greenwichMeanSiderealTimeRad(0) * 180 / std::numbers::pi - 10;
  const SatelliteTrack track = trackOf(geo);
  const std::int64_t start = 3600000;
  const std::vector<Pass> up = findPasses(track, kBerlin, {start, 48, 0});
  ASSERT_EQ(up.size(), 1u);
  EXPECT_TRUE(up[0].upAtSearchStart);
  EXPECT_TRUE(up[0].upAtSearchLimit);
  EXPECT_EQ(up[0].aosMs, start);
  EXPECT_EQ(up[0].losMs, start + 48 * 3600000 + kPassFollowMs);
  EXPECT_NEAR(up[0].maxElevationDeg, elevationAt(track, kBerlin, start), 0.1);
  // From the other side of the Earth it never rises.
  EXPECT_TRUE(findPasses(track, {-30, 170, 0}, {start, 48, 0}).empty());
}

// An inclined geosynchronous orbit sways a few degrees a day; with the
// minimum just above its lowest elevation it dips below for less than one
// coarse step, which must still end one pass and begin the next.
TEST(Passes, ShortDipEndsAPass) {
  CircularOrbit sway{42164.17, 10, 0, 0, 0};
  sway.argumentOfLatitudeDeg = greenwichMeanSiderealTimeRad(0) * 180 / std::numbers::pi + 10;
  const SatelliteTrack track = trackOf(sway);
  const std::int64_t start = 3600000;
  const StationFrame frame(kBerlin);
  Sample lowest{0, 90};
  for (std::int64_t t = start; t <= start + kDay; t += 1000) {
    const double e = frame.lookAt(*track(t), t).elevationDeg;
    if (e < lowest.elevationDeg) lowest = {t, e};
  }
  ASSERT_GT(lowest.elevationDeg, 5);
  ASSERT_GT(lowest.t, start + 3600000);
  ASSERT_LT(lowest.t, start + kDay - 3600000);
  const double minimum = lowest.elevationDeg + 1e-4;
  const std::vector<Pass> passes = findPasses(track, kBerlin, {start, 24, minimum});
  ASSERT_EQ(passes.size(), 2u);
  EXPECT_TRUE(passes[0].upAtSearchStart);
  EXPECT_GT(passes[1].losMs, start + kDay);  // the next day's dip
  const std::int64_t gapMs = passes[1].aosMs - passes[0].losMs;
  EXPECT_GT(gapMs, 0);
  EXPECT_LT(gapMs, 300000) << gapMs;  // the longest coarse step
  EXPECT_LT(passes[0].losMs, lowest.t);
  EXPECT_GT(passes[1].aosMs, lowest.t);
  EXPECT_GE(elevationAt(track, kBerlin, passes[0].losMs - 1000), minimum);
  EXPECT_LT(elevationAt(track, kBerlin, passes[0].losMs + 1000), minimum);
  EXPECT_LT(elevationAt(track, kBerlin, passes[1].aosMs - 1000), minimum);
  EXPECT_GE(elevationAt(track, kBerlin, passes[1].aosMs + 1000), minimum);
}

// Where the track has no state (elements out of range, a decayed satellite),
// the satellite is out of sight.
TEST(Passes, TrackWithoutStates) {
  const CircularOrbit orbit;
  const std::int64_t decay = orbit.epochMs + kDay / 2;
  const SatelliteTrack decaying = [&](std::int64_t t) -> std::optional<TemeState> {
    if (t >= decay) return std::nullopt;
    return orbit(t);
  };
  const std::vector<Pass> passes = findPasses(decaying, kBerlin, {orbit.epochMs, 48, 0});
  ASSERT_FALSE(passes.empty());
  for (const Pass& pass : passes) EXPECT_LT(pass.losMs, decay);
  const SatelliteTrack none = [](std::int64_t) -> std::optional<TemeState> { return std::nullopt; };
  EXPECT_TRUE(findPasses(none, kBerlin, {orbit.epochMs, 48, 0}).empty());
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const SatelliteTrack broken = [nan](std::int64_t) -> std::optional<TemeState> {
    return TemeState{{nan, nan, nan}, {nan, nan, nan}};
  };
  EXPECT_TRUE(findPasses(broken, kBerlin, {orbit.epochMs, 48, 0}).empty());
}

// A stop ends the search at the next sample: the passes found until then,
// as the whole search finds them, and not the one in progress.
TEST(Passes, AStopEndsTheSearchWithThePassesFoundUntilThen) {
  const CircularOrbit orbit;
  const PassSearch search{orbit.epochMs, 48, 0};
  const std::vector<Pass> all = findPasses(trackOf(orbit), kBerlin, search);
  ASSERT_GE(all.size(), 6u);
  struct Case {
    const char* when;
    std::int64_t stopAtMs;  // once the search has looked this far
    std::size_t found;
  };
  const Case cases[] = {
      {"during the fourth pass", all[3].aosMs + 60000, 3},
      {"after the fourth pass", all[3].losMs + 10 * 60000, 4},
      {"before the first pass", orbit.epochMs + 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.when);
    std::int64_t furthest = 0;
    bool stopped = false;
    int askedAfterStop = 0;
    const SatelliteTrack track = [&](std::int64_t t) -> std::optional<TemeState> {
      furthest = std::max(furthest, t);
      if (stopped) ++askedAfterStop;
      return orbit(t);
    };
    const std::vector<Pass> found = findPasses(track, kBerlin, search, [&] {
      stopped = stopped || furthest >= c.stopAtMs;
      return stopped;
    });
    ASSERT_EQ(found.size(), c.found);
    for (std::size_t k = 0; k < found.size(); ++k) {
      EXPECT_EQ(found[k].aosMs, all[k].aosMs);
      EXPECT_EQ(found[k].losMs, all[k].losMs);
      EXPECT_EQ(found[k].maxElevationMs, all[k].maxElevationMs);
    }
    EXPECT_EQ(askedAfterStop, 0);
  }
  // A pass followed for days (here: a minimum elevation of -90°, never
  // set) looks at the Sun every 30 s of it: a stop among those ends it too.
  int asked = 0;
  const SatelliteTrack counted = [&](std::int64_t t) -> std::optional<TemeState> {
    ++asked;
    return orbit(t);
  };
  const PassSearch always{orbit.epochMs, 48, -90};
  ASSERT_EQ(findPasses(counted, kBerlin, always).size(), 1u);
  const int whole = asked;
  asked = 0;
  EXPECT_TRUE(findPasses(counted, kBerlin, always, [&] { return asked >= whole - 1000; }).empty());
  EXPECT_EQ(asked, whole - 1000);
}

TEST(Passes, SearchesThatFindNothing) {
  const CircularOrbit orbit;
  const SatelliteTrack track = trackOf(orbit);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const PassSearch searches[] = {
      {orbit.epochMs, nan, 0},
      {orbit.epochMs, inf, 0},
      {orbit.epochMs, 0, 0},
      {orbit.epochMs, -24, 0},
      {orbit.epochMs, kLongestPassSearchHours + 1, 0},
      {orbit.epochMs, 24, nan},
      {orbit.epochMs, 24, 90.5},
      {orbit.epochMs, 24, -inf},
      {std::numeric_limits<std::int64_t>::max(), 24, 0},
      {std::numeric_limits<std::int64_t>::min(), 24, 0},
  };
  for (const PassSearch& search : searches) {
    EXPECT_TRUE(findPasses(track, kBerlin, search).empty())
        << search.startMs << " " << search.spanHours << " " << search.minElevationDeg;
  }
}

TEST(Passes, CurrentOrNextPass) {
  const CircularOrbit orbit;
  const SatelliteTrack track = trackOf(orbit);
  const std::vector<Pass> all = findPasses(track, kBerlin, {orbit.epochMs, 24, 0});
  ASSERT_GE(all.size(), 2u);
  const std::optional<Pass> next = currentOrNextPass(track, kBerlin, all[0].losMs + 1000, 0);
  ASSERT_TRUE(next);
  EXPECT_NEAR(static_cast<double>(next->aosMs), static_cast<double>(all[1].aosMs), 200);
  const std::int64_t during = all[1].aosMs + 60000;
  const std::optional<Pass> current = currentOrNextPass(track, kBerlin, during, 0);
  ASSERT_TRUE(current);
  EXPECT_EQ(current->aosMs, during);
  const std::optional<PassStatus> status = passStatusAt(*current, during);
  ASSERT_TRUE(status);
  EXPECT_TRUE(status->inPass);
  EXPECT_NEAR(static_cast<double>(status->remainingMs), static_cast<double>(all[1].losMs - during),
              200);
}

TEST(Passes, LiveStatusTexts) {
  Pass pass;
  pass.aosMs = 10 * kDay;
  pass.losMs = pass.aosMs + 600000;
  pass.maxElevationDeg = 34.4;
  struct Case {
    std::int64_t fromAosMs;
    double maxDeg;
    bool upAtLimit;
    const char* text;  // nullptr: no status, the pass is over
  };
  const Case cases[] = {
      {-(1 * 3600 + 23 * 60 + 45) * 1000, 34.4, false, "next pass in 01:23:45, max 34\u00b0"},
      {-245000, 34.4, false, "next pass in 04:05, max 34\u00b0"},
      {-244001, 34.5, false, "next pass in 04:05, max 35\u00b0"},
      {-1, 89.6, false, "next pass in 00:01, max 90\u00b0"},
      {-123LL * 3600 * 1000, 3.2, false, "next pass in 123:00:00, max 3\u00b0"},
      {-59999, -3.4, false, "next pass in 01:00, max -3\u00b0"},
      {0, 34.4, false, "in pass, LOS in 10:00"},
      {600000 - 312000, 34.4, false, "in pass, LOS in 05:12"},
      {600000, 34.4, false, "in pass, LOS in 00:00"},
      {-3600000 * 2, 34.4, false, "next pass in 02:00:00, max 34\u00b0"},
      {1000, 34.4, true, "in pass, LOS after 09:59"},
      {600001, 34.4, false, nullptr},
  };
  for (const Case& c : cases) {
    pass.maxElevationDeg = c.maxDeg;
    pass.upAtSearchLimit = c.upAtLimit;
    const std::optional<PassStatus> status = passStatusAt(pass, pass.aosMs + c.fromAosMs);
    if (c.text == nullptr) {
      EXPECT_FALSE(status) << c.fromAosMs;
      continue;
    }
    ASSERT_TRUE(status) << c.fromAosMs;
    EXPECT_EQ(passStatusText(*status), c.text) << c.fromAosMs;
  }
}

}  // namespace
}  // namespace kwel
