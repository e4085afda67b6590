// SPDX-License-Identifier: GPL-3.0-or-later
// Captures over a real orbit: the generator's station frames against look
// angles and sunlight worked out here from the same elements, its beacons
// inside the orbit's passes, and the bundled SDR-stamped sample.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <iterator>
#include <numbers>
#include <string>
#include <vector>

#include "capture_generator.h"
#include "decode/capture_reader.h"
#include "decode/record_store.h"
#include "decode/utc_time.h"
#include "element_sky.h"
#include "orbit/earth_frames.h"
#include "orbit/element_reader.h"
#include "orbit/passes.h"
#include "orbit/sgp4.h"
#include "orbit/sun.h"

namespace kwel {
namespace {

using generator::BeaconField;
using generator::BeaconTruth;
using generator::CaptureOptions;
using generator::CapturePreset;
using generator::ElementSky;
using generator::generateCapture;
using generator::GeneratedCapture;
using generator::kDefaultSeed;

// The bundled elements and the station the bundled sample was made for.
const std::string kElementFile = std::string(KWEL_SAMPLES_DIR) + "/kwel.tle";
constexpr const char* kSampleStation = "JO62qm";
// 2026-10-17 00:00 UTC: the sdr-pass preset's day.
constexpr std::int64_t kSampleDayMs = 1792195200000;

Sgp4Propagator propagatorOf(const std::string& elementFile) {
  const ElementReading reading = readElementFile(elementFile);
  EXPECT_TRUE(reading.ok()) << reading.error;
  EXPECT_TRUE(reading.warnings.empty());
  const auto propagator = Sgp4Propagator::create(reading.elements.at(0));
  return std::get<Sgp4Propagator>(propagator);
}

Station stationOf(const char* text) {
  return *readStation(text).station;
}

std::vector<Pass> passesOf(const Sgp4Propagator& propagator, const Station& station,
                           std::int64_t fromMs, double minElevation) {
  const SatelliteTrack track = [&](std::int64_t t) -> std::optional<TemeState> {
    const Sgp4Result result = propagator.atUnixMs(t);
    if (!result.ok()) return std::nullopt;
    return result.state;
  };
  return findPasses(track, station, {fromMs, 24, minElevation});
}

std::int64_t timeOf(const std::string& stampText) {
  const std::optional<std::int64_t> ms = stampTimeMs(stampText);
  EXPECT_TRUE(ms) << stampText;
  return ms.value_or(0);
}

bool insideAPass(const std::vector<Pass>& passes, std::int64_t t) {
  return std::any_of(passes.begin(), passes.end(),
                     [&](const Pass& p) { return t >= p.aosMs && t <= p.losMs + 1000; });
}

TEST(OrbitCapture, StationFramesAreTheOrbitsLookAnglesAndSunlight) {
  const Station station = stationOf(kSampleStation);
  const Sgp4Propagator propagator = propagatorOf(kElementFile);
  const ElementSky sky(propagator, station);
  CaptureOptions options;
  options.preset = CapturePreset::OneDay;
  options.sky = &sky;
  options.startMs = kSampleDayMs;
  const GeneratedCapture capture = generateCapture(options);

  // Every pass of the day that the station hears, and nothing outside them.
  const std::vector<Pass> passes = passesOf(propagator, station, kSampleDayMs, 3);
  ASSERT_GE(passes.size(), 4u);
  EXPECT_EQ(capture.summary.passes, static_cast<int>(passes.size()));
  EXPECT_EQ(capture.summary.stationFrames, capture.summary.beacons);
  ASSERT_GT(capture.beacons.size(), 150u);

  const StationFrame frame(station);
  int eclipsed = 0;
  for (std::size_t i = 0; i < capture.beacons.size(); ++i) {
    const BeaconTruth& beacon = capture.beacons[i];
    SCOPED_TRACE("beacon " + std::to_string(i) + " at " + beacon.stampText);
    const std::int64_t t = timeOf(beacon.stampText);
    EXPECT_TRUE(insideAPass(passes, t));
    EXPECT_GE(beacon.el, 0);
    // The stamp is rounded to tenths and the satellite sent a few ms before.
    const Sgp4Result state = propagator.atUnixMs(t);
    ASSERT_TRUE(state.ok());
    const LookAngles look = frame.lookAt(state.state, t);
    const double azimuthError = std::remainder(beacon.az - look.azimuthDeg, 360.0);
    EXPECT_NEAR(azimuthError, 0,
                0.1 / std::max(0.05, std::cos(look.elevationDeg * std::numbers::pi / 180)));
    EXPECT_NEAR(beacon.el, look.elevationDeg, 0.1);
    EXPECT_NEAR(beacon.illum, sunlitPercent(state.state.positionKm, sunPositionTemeKm(t)), 1);
    // The on-board model sees the same shadow: no current from the panels.
    if (beacon.illum == 0) {
      ++eclipsed;
      double current = 0;
      for (BeaconField f : {BeaconField::MinusZPanelCurrent, BeaconField::MinusXPanelCurrent,
                            BeaconField::PlusXPanelCurrent, BeaconField::MinusYPanelCurrent,
                            BeaconField::PlusYPanelCurrent})
        current += beacon.fields.get(f);
      EXPECT_LT(current, 0.02);
    }
  }
  EXPECT_GT(eclipsed, 20);
}

TEST(OrbitCapture, OnePassIsTheFirstThatClimbsHighEnoughFromTheStart) {
  const Station station = stationOf(kSampleStation);
  const Sgp4Propagator propagator = propagatorOf(kElementFile);
  const ElementSky sky(propagator, station);
  const std::vector<Pass> passes = passesOf(propagator, station, kSampleDayMs, 3);
  const auto high = std::find_if(passes.begin(), passes.end(), [](const Pass& p) {
    return p.maxElevationDeg >= generator::kOnePassMinPeak;
  });
  ASSERT_NE(high, passes.begin()) << "the case needs a low pass first";
  ASSERT_NE(high, passes.end());
  for (const CapturePreset preset : {CapturePreset::OnePass, CapturePreset::SdrPass}) {
    CaptureOptions options;
    options.preset = preset;
    options.sky = &sky;
    options.startMs = kSampleDayMs;
    const GeneratedCapture capture = generateCapture(options);
    EXPECT_EQ(capture.summary.passes, 1);
    ASSERT_GT(capture.beacons.size(), 20u);
    EXPECT_GE(timeOf(capture.beacons.front().stampText), high->aosMs);
    EXPECT_LE(timeOf(capture.beacons.back().stampText), high->losMs + 1000);
  }
}

TEST(OrbitCapture, StressHasNoRealOrbit) {
  const ElementSky sky(propagatorOf(kElementFile), stationOf(kSampleStation));
  CaptureOptions options;
  options.preset = CapturePreset::Stress;
  options.frames = 100;
  options.sky = &sky;
  EXPECT_THROW(generateCapture(options), std::invalid_argument);
}

std::vector<std::uint8_t> readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// What `make samples` writes for it.
GeneratedCapture sdrSample() {
  const ElementSky sky(propagatorOf(kElementFile), stationOf(kSampleStation));
  CaptureOptions options;
  options.preset = CapturePreset::SdrPass;
  options.sky = &sky;
  return generateCapture(options);
}

TEST(SdrSample, IsWhatTheGeneratorMakesNow) {
  const std::vector<std::uint8_t> onDisk =
      readFile(std::string(KWEL_SAMPLES_DIR) + "/sdr-pass.kss");
  ASSERT_FALSE(onDisk.empty());
  EXPECT_TRUE(onDisk == sdrSample().bytes)
      << "the sample is out of date: regenerate it with `make samples`";
}

// The live case: the reception times of an SDR decoder and no station frame,
// so the station's values read 0 until elements and a station are set; with
// the bundled ones, every beacon was heard in a pass.
TEST(SdrSample, DecodesWithoutStationValuesAndWithTimesInsideThePass) {
  RecordStore store;
  DecodeListener listener;
  CaptureLoad load(store, listener);
  const FileReadResult result =
      load.decodeCaptureFile(std::string(KWEL_SAMPLES_DIR) + "/sdr-pass.kss");
  ASSERT_TRUE(result.ok) << result.error;
  ASSERT_GT(store.recordCount(), 40);
  EXPECT_EQ(store.recordCount(), static_cast<int>(sdrSample().beacons.size()));

  const std::vector<Pass> passes =
      passesOf(propagatorOf(kElementFile), stationOf(kSampleStation), kSampleDayMs, 0);
  ASSERT_FALSE(passes.empty());
  const auto pass = std::find_if(passes.begin(), passes.end(), [&](const Pass& p) {
    return insideAPass({p}, timeOf(store.recordAt(1)->utcStamp));
  });
  ASSERT_NE(pass, passes.end()) << store.recordAt(1)->utcStamp;
  std::int64_t previous = 0;
  for (int n = 1; n <= store.recordCount(); ++n) {
    const TelemetryRecord& record = *store.recordAt(n);
    SCOPED_TRACE("record " + std::to_string(n) + " at " + record.utcStamp);
    for (std::size_t k = 100; k <= 102; ++k) EXPECT_EQ(record.values[k], 0);
    const std::int64_t t = timeOf(record.utcStamp);
    EXPECT_TRUE(insideAPass({*pass}, t));
    EXPECT_GT(t, previous);
    previous = t;
  }
}

}  // namespace
}  // namespace kwel
