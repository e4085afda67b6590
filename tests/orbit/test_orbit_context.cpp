// SPDX-License-Identifier: GPL-3.0-or-later
// The orbit seen from a station: the epoch, answers at a time and the
// propagator's reason where there is none (a decayed orbit), elements it cannot start from,
// and the track the pass finder takes surviving its context.
#include "orbit/orbit_context.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <variant>

#include "orbit/element_reader.h"
#include "vector_upper_state.h"

namespace kwel {
namespace {

constexpr const char* kIss =
    "ISS (ZARYA)\n"
    "1 25544U 98067A   24122.50000000  .00016717  00000-0  30092-3 0  9995\n"
    "2 25544  51.6393 185.2133 0004514  68.4567  58.6301 15.50100107451230\n";
constexpr std::int64_t kIssEpochMs = 1714564800000;  // 2024-05-01 12:00 UTC
const Station kBerlin{52.52, 13.40, 35};

OrbitalElements issElements() {
  ElementReading reading = readElementText(kIss);
  EXPECT_TRUE(reading.ok()) << reading.error;
  return reading.elements.at(0);
}

OrbitContext contextOf(const OrbitalElements& elements) {
  auto made = OrbitContext::create(elements, kBerlin);
  EXPECT_TRUE(std::holds_alternative<OrbitContext>(made));
  return std::get<OrbitContext>(made);
}

TEST(OrbitContext, TheEpochIsTheElementsOwnToTheMillisecond) {
  const OrbitContext context = contextOf(issElements());
  EXPECT_EQ(context.epochUnixMs(), kIssEpochMs);
  EXPECT_EQ(context.elements().name, "ISS (ZARYA)");
  EXPECT_EQ(context.station().latitudeDeg, 52.52);
}

TEST(OrbitContext, AnswersStayInRangeAndARangeFitsALowOrbit) {
  const OrbitContext context = contextOf(issElements());
  for (std::int64_t t = kIssEpochMs; t < kIssEpochMs + 6 * 3600 * 1000; t += 97 * 1000) {
    const SkyAnswer answer = context.at(t);
    ASSERT_TRUE(answer.ok());
    EXPECT_GE(answer.position.azimuthDeg, 0);
    EXPECT_LT(answer.position.azimuthDeg, 360);
    EXPECT_GE(answer.position.elevationDeg, -90);
    EXPECT_LE(answer.position.elevationDeg, 90);
    EXPECT_TRUE(answer.position.illuminationPct >= 0 && answer.position.illuminationPct <= 100);
    // 400 km up: from overhead to the far side of the Earth.
    EXPECT_GT(answer.position.rangeKm, 390);
    EXPECT_LT(answer.position.rangeKm, 13200);
  }
}

TEST(OrbitContext, ADecayedOrbitSaysSoWhereTheTrackHasNoState) {
  OrbitalElements low = issElements();
  low.meanMotionRevPerDay = 16.4;  // about 150 km up
  low.bstarPerEarthRadius = 0.05;  // and a heavy drag
  const OrbitContext context = contextOf(low);
  EXPECT_TRUE(context.at(context.epochUnixMs()).ok());
  const std::int64_t later = context.epochUnixMs() + 60LL * 24 * 3600 * 1000;
  const SkyAnswer gone = context.at(later);
  ASSERT_FALSE(gone.ok());
  // Drag takes the eccentricity below zero or the satellite into the Earth.
  EXPECT_TRUE(gone.error == Sgp4Error::Decayed || gone.error == Sgp4Error::MeanEccentricity)
      << sgp4ErrorText(gone.error);
  EXPECT_FALSE(context.track()(later).has_value());
}

// A search tells the times the orbit had no answer for, by reason, from
// the first to the last, and whether it had none at all.
TEST(OrbitContext, ASearchTellsTheTimesTheOrbitHadNoAnswerFor) {
  OrbitalElements low = issElements();
  low.meanMotionRevPerDay = 16.2;
  low.bstarPerEarthRadius = 0.02;
  const OrbitContext decaying = contextOf(low);
  const PassSearchOutcome lastPasses = decaying.searchPasses({kIssEpochMs, 96, 0});
  ASSERT_FALSE(lastPasses.passes.empty());
  EXPECT_GT(lastPasses.orbitTimes, 0);
  EXPECT_FALSE(lastPasses.noOrbitAtAll());
  EXPECT_FALSE(lastPasses.stopped);
  ASSERT_FALSE(lastPasses.noOrbit.empty());
  const NoOrbitTimes& gone = lastPasses.noOrbit.front();
  EXPECT_GT(gone.count, 100);
  EXPECT_GT(gone.firstMs, lastPasses.passes.back().losMs);
  EXPECT_FALSE(decaying.at(gone.firstMs).ok());
  EXPECT_FALSE(decaying.at(gone.lastMs).ok());
  // Past the search's span: its last pass followed for a day.
  EXPECT_GE(gone.lastMs, kIssEpochMs + 96 * 3600 * 1000LL);
  EXPECT_LE(gone.lastMs, kIssEpochMs + 121 * 3600 * 1000LL);

  const OrbitContext iss = contextOf(issElements());
  const PassSearchOutcome fresh = iss.searchPasses({kIssEpochMs, 24, 0});
  EXPECT_TRUE(fresh.noOrbit.empty());
  EXPECT_EQ(fresh.passes.size(), iss.passes({kIssEpochMs, 24, 0}).size());
  // Two centuries on, every time is too far from the epoch.
  const std::int64_t farMs = kIssEpochMs + 200LL * 366 * 24 * 3600 * 1000;
  const PassSearchOutcome far = iss.searchPasses({farMs, 24, 0});
  EXPECT_TRUE(far.passes.empty());
  EXPECT_TRUE(far.noOrbitAtAll());
  ASSERT_EQ(far.noOrbit.size(), 1u);
  EXPECT_EQ(far.noOrbit.front().error, Sgp4Error::TooFarFromEpoch);
  EXPECT_EQ(far.noOrbit.front().firstMs, farMs);
  // Stopped at once.
  const PassSearchOutcome stopped = iss.searchPasses({kIssEpochMs, 24, 0}, [] { return true; });
  EXPECT_TRUE(stopped.stopped);
  EXPECT_TRUE(stopped.passes.empty());
}

TEST(OrbitContext, ElementsThePropagatorCannotStartFromGiveItsError) {
  OrbitalElements bad = issElements();
  bad.eccentricity = 1.5;
  const auto made = OrbitContext::create(bad, kBerlin);
  ASSERT_TRUE(std::holds_alternative<Sgp4Error>(made));
  EXPECT_EQ(std::get<Sgp4Error>(made), Sgp4Error::MeanEccentricity);
}

TEST(OrbitContext, ItsTrackOutlivesItAndItsPassesAreTheFindersOwn) {
  SatelliteTrack track;
  std::vector<Pass> passes;
  {
    auto context = std::make_unique<OrbitContext>(contextOf(issElements()));
    track = context->track();
    passes = context->passes({kIssEpochMs, 24, 0});
  }
  const std::vector<Pass> again = findPasses(track, kBerlin, {kIssEpochMs, 24, 0});
  ASSERT_FALSE(passes.empty());
  ASSERT_EQ(again.size(), passes.size());
  for (std::size_t i = 0; i < passes.size(); ++i) EXPECT_EQ(again[i].aosMs, passes[i].aosMs);
}

// Callers come from Qt's event loop and the command line, which may leave
// the vector registers' upper halves dirty (Qt's string hash and image
// fill); the orbit's SSE code would pay for that at every instruction on
// Intel processors. Each entry clears them first.
TEST(OrbitContext, EachEntryLeavesTheUpperHalvesClean) {
  if (!test::upperStateWatchable()) GTEST_SKIP() << "no AVX, or no record of the state in use";
  const OrbitContext context = contextOf(issElements());
  const PassSearch day{kIssEpochMs, 24, 0};
  struct Entry {
    const char* name;
    std::function<void()> call;
  };
  const Entry entries[] = {
      {"at", [&] { EXPECT_TRUE(context.at(kIssEpochMs).ok()); }},
      {"passes", [&] { EXPECT_FALSE(context.passes(day).empty()); }},
      {"currentOrNextPass",
       [&] { EXPECT_TRUE(context.currentOrNextPass(kIssEpochMs, 0).has_value()); }},
  };
  for (const Entry& entry : entries) {
    SCOPED_TRACE(entry.name);
    test::dirtyUpperHalves();
    ASSERT_TRUE(test::upperHalvesDirty());
    entry.call();
    EXPECT_FALSE(test::upperHalvesDirty());
  }
}

}  // namespace
}  // namespace kwel
