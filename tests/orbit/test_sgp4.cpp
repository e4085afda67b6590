// SPDX-License-Identifier: GPL-3.0-or-later
// The propagator's interface beyond the verification set: UTC times in
// milliseconds, elements it cannot start from, and times it refuses
// (not finite, or so far from the epoch that the deep-space integration
// would run for long).
#include "orbit/sgp4.h"

#include <gtest/gtest.h>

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

// A near-Earth set and a 24 h resonant one.
const OrbitalElements kIss =
    elementsOf("1 25544U 98067A   08264.51782528 -.00002182  00000-0 -11606-4 0  2927",
               "2 25544  51.6416 247.4627 0006703 130.5360 325.0288 15.72125391563537");
const OrbitalElements kGeostationary =
    elementsOf("1 28626U 05008A   06176.46683397 -.00000205  00000-0  10000-3 0  2190",
               "2 28626   0.0019 286.9433 0000335  13.7918  55.6504  1.00270176  4891");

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
