// SPDX-License-Identifier: GPL-3.0-or-later
// The propagator's interface beyond the verification set: UTC times in
// milliseconds, elements it cannot start from, and times it refuses
// (not finite, or so far from the epoch that the deep-space integration
// would run for long).
#include "orbit/sgp4.h"

#include <gtest/gtest.h>

#include <bit>
#include <chrono>
#include <cmath>
#include <limits>
#include <set>
#include <string>

#include "orbit/tle_reader.h"

namespace kwel {
namespace {

OrbitalElements elementsOf(const std::string& line1, const std::string& line2) {
  const ElementReading reading = readTleText(line1 + "\n" + line2 + "\n");
  EXPECT_TRUE(reading.ok()) << reading.error;
  return reading.elements.front();
}

// A near-Earth set, a 24 h resonant one and a 12 h resonant one (e 0.69).
const OrbitalElements kIss =
    elementsOf("1 25544U 98067A   08264.51782528 -.00002182  00000-0 -11606-4 0  2927",
               "2 25544  51.6416 247.4627 0006703 130.5360 325.0288 15.72125391563537");
const OrbitalElements kGeostationary =
    elementsOf("1 28626U 05008A   06176.46683397 -.00000205  00000-0  10000-3 0  2190",
               "2 28626   0.0019 286.9433 0000335  13.7918  55.6504  1.00270176  4891");

const OrbitalElements kMolniya =
    elementsOf("1 08195U 75081A   06176.33215444  .00000099  00000-0  11873-3 0   813",
               "2 08195  64.1586 279.0717 6877146 264.7651  20.2257  2.00491383225656");

Sgp4Propagator propagatorOf(const OrbitalElements& elements) {
  auto created = Sgp4Propagator::create(elements);
  EXPECT_TRUE(std::holds_alternative<Sgp4Propagator>(created));
  return std::get<Sgp4Propagator>(created);
}

TEST(Sgp4, AUtcTimeIsMinutesFromTheEpoch) {
  const Sgp4Propagator iss = propagatorOf(kIss);
  // The epoch, 2008-09-20 12:25:40.104192 UTC, in milliseconds since 1970.
  const std::int64_t epochMs = 1221913540104;
  // The whole millisecond before the epoch's 0.192 ms.
  const double offset = -0.000192 / 60;
  EXPECT_NEAR(iss.minutesSinceEpoch(epochMs), offset, 1e-9);
  EXPECT_NEAR(iss.minutesSinceEpoch(epochMs + 90 * 60000), 90.0 + offset, 1e-9);
  EXPECT_NEAR(iss.minutesSinceEpoch(epochMs - 3 * 86400000LL), -4320.0 + offset, 1e-9);
  const Sgp4Result byTime = iss.atUnixMs(epochMs + 90 * 60000);
  const Sgp4Result byMinutes = iss.at(iss.minutesSinceEpoch(epochMs + 90 * 60000));
  ASSERT_TRUE(byTime.ok());
  EXPECT_EQ(byTime.state.positionKm.x, byMinutes.state.positionKm.x);
  // The ISS is some 6,700 km from the Earth's centre, at some 7.7 km/s.
  const Vector3& r = byTime.state.positionKm;
  const Vector3& v = byTime.state.velocityKmPerSecond;
  EXPECT_NEAR(std::hypot(r.x, r.y, r.z), 6730, 60);
  EXPECT_NEAR(std::hypot(v.x, v.y, v.z), 7.7, 0.1);
}

TEST(Sgp4, RefusesElementsItCannotStartFrom) {
  struct Case {
    const char* what;
    void (*change)(OrbitalElements&);
    Sgp4Error error;
  };
  const Case cases[] = {
      {"eccentricity 1", [](OrbitalElements& e) { e.eccentricity = 1.0; },
       Sgp4Error::MeanEccentricity},
      {"eccentricity below 0", [](OrbitalElements& e) { e.eccentricity = -0.1; },
       Sgp4Error::MeanEccentricity},
      {"no mean motion", [](OrbitalElements& e) { e.meanMotionRevPerDay = 0; },
       Sgp4Error::MeanMotion},
      {"inclination NaN",
       [](OrbitalElements& e) { e.inclinationDeg = std::numeric_limits<double>::quiet_NaN(); },
       Sgp4Error::NotFinite},
      {"BSTAR infinite",
       [](OrbitalElements& e) { e.bstarPerEarthRadius = std::numeric_limits<double>::infinity(); },
       Sgp4Error::NotFinite},
      {"epoch beyond the year 9999", [](OrbitalElements& e) { e.epochJulianDay = 1e300; },
       Sgp4Error::NotFinite},
      // Under the surface at the epoch: a perigee of -3000 km.
      {"inside the Earth",
       [](OrbitalElements& e) {
         e.eccentricity = 0.5;
         e.meanAnomalyDeg = 0;
       },
       Sgp4Error::Decayed},
  };
  for (const Case& c : cases) {
    OrbitalElements elements = kIss;
    c.change(elements);
    const auto created = Sgp4Propagator::create(elements);
    ASSERT_TRUE(std::holds_alternative<Sgp4Error>(created)) << c.what;
    EXPECT_EQ(std::get<Sgp4Error>(created), c.error) << c.what;
  }
}

TEST(Sgp4, RefusesTimesNotFiniteOrTooFarWithoutRunningLong) {
  const Sgp4Propagator geostationary = propagatorOf(kGeostationary);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(geostationary.at(std::numeric_limits<double>::quiet_NaN()).error, Sgp4Error::NotFinite);
  EXPECT_EQ(geostationary.at(-std::numeric_limits<double>::infinity()).error, Sgp4Error::NotFinite);
  EXPECT_EQ(geostationary.at(1e15).error, Sgp4Error::TooFarFromEpoch);
  EXPECT_EQ(geostationary.atUnixMs(std::numeric_limits<std::int64_t>::max()).error,
            Sgp4Error::TooFarFromEpoch);
  // The longest time allowed integrates the resonance in 73,000 steps.
  EXPECT_NE(geostationary.at(-Sgp4Propagator::kMaxMinutesFromEpoch).error,
            Sgp4Error::TooFarFromEpoch);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

// The resonance's steps kept from call to call change what a time costs,
// never its answer: bit for bit what a propagator that was asked nothing
// before gives, whatever the order of the times.
TEST(Sgp4, StepsKeptGiveTheStatesOfAFreshPropagator) {
  // In minutes, in the order asked: on from the epoch, back within the steps
  // kept and before them, a year on (525,960) and about, before the epoch and
  // across it, the century's ends (52,596,000), decades on.
  const double times[] = {0,        1e-9,       719.999,  720,       720.0001,  1439.5,   1440,
                          5000,     4000,       2161,     2160,      100,       525960,   525000,
                          520201,   520199,     525961,   530280,    525970,    -0.0,     -1e-9,
                          -1,       -720,       -721,     -100000,   -99999,    -100721,  3,
                          1e7,      52596000,   52595300, -52596000, -52590000, 15778800, 15778080,
                          15777360, 15778800.5, -5259600, 525960};
  for (const OrbitalElements* elements : {&kMolniya, &kGeostationary, &kIss}) {
    SCOPED_TRACE(elements->catalogueNumber);
    const Sgp4Propagator kept = propagatorOf(*elements);
    for (const double t : times) {
      SCOPED_TRACE(t);
      const Sgp4Result fresh = propagatorOf(*elements).at(t);
      const Sgp4Result again = kept.at(t);
      ASSERT_EQ(again.error, fresh.error);
      for (const auto& [a, b] :
           {std::pair(again.state.positionKm, fresh.state.positionKm),
            std::pair(again.state.velocityKmPerSecond, fresh.state.velocityKmPerSecond)}) {
        EXPECT_EQ(std::bit_cast<std::uint64_t>(a.x), std::bit_cast<std::uint64_t>(b.x));
        EXPECT_EQ(std::bit_cast<std::uint64_t>(a.y), std::bit_cast<std::uint64_t>(b.y));
        EXPECT_EQ(std::bit_cast<std::uint64_t>(a.z), std::bit_cast<std::uint64_t>(b.z));
      }
      // A copy goes on with the steps kept so far and answers the same.
      const Sgp4Propagator copy = kept;
      EXPECT_EQ(copy.at(t + 30).state.positionKm.x,
                propagatorOf(*elements).at(t + 30).state.positionKm.x);
    }
  }
}

// What the resonance costs is its whole steps. Old elements cost their age
// once, and then the span asked for: a day of minutes a year after the
// epoch, and the same again backwards, a minute at a time.
TEST(Sgp4, OldElementsCostTheirAgeOnceAndThenTheirSpan) {
  constexpr double kYear = 525960;
  constexpr std::int64_t kStepsToAYear = 730;  // 12 h each
  const Sgp4Propagator molniya = propagatorOf(kMolniya);
  for (int minute = 0; minute <= 1440; ++minute) ASSERT_TRUE(molniya.at(kYear + minute).ok());
  EXPECT_LE(molniya.resonanceStepsIntegrated(), kStepsToAYear + 2);
  for (int minute = 1440; minute >= 0; --minute) ASSERT_TRUE(molniya.at(kYear + minute).ok());
  EXPECT_LE(molniya.resonanceStepsIntegrated(), kStepsToAYear + 2);
  // Before the steps kept: from the epoch again.
  ASSERT_TRUE(molniya.at(kYear / 2).ok());
  EXPECT_LE(molniya.resonanceStepsIntegrated(), kStepsToAYear * 3 / 2 + 2);
}

TEST(Sgp4, EachErrorHasItsOwnText) {
  std::set<std::string> texts;
  for (Sgp4Error e : {Sgp4Error::None, Sgp4Error::MeanEccentricity, Sgp4Error::MeanMotion,
                      Sgp4Error::PerturbedEccentricity, Sgp4Error::SemiLatusRectum,
                      Sgp4Error::Decayed, Sgp4Error::NotFinite, Sgp4Error::TooFarFromEpoch}) {
    texts.insert(sgp4ErrorText(e));
  }
  EXPECT_EQ(texts.size(), 8u);
  EXPECT_EQ(std::string(sgp4ErrorText(Sgp4Error::Decayed)), "the satellite has decayed");
}

}  // namespace
}  // namespace kwel
