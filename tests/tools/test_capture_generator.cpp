// SPDX-License-Identifier: GPL-3.0-or-later
// The sample capture generator: its captures read back through the decoder
// give the values it encoded, its framing is sound, its output is
// deterministic and the bundled samples are what it makes now, and what it
// simulates is plausible.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "capture_generator.h"
#include "decode/capture_reader.h"
#include "decode/parameter_table.h"
#include "decode/record_store.h"
#include "kiss_writer.h"

namespace kwel {
namespace {

// The generator's names; the decoder's are those of kwel itself.
using generator::BeaconField;
using generator::BeaconFieldSpec;
using generator::BeaconTruth;
using generator::callsignField;
using generator::CaptureOptions;
using generator::CapturePreset;
using generator::CaptureSummary;
using generator::encodedWidth;
using generator::FieldEncoding;
using generator::fieldPosition;
using generator::fieldSpec;
using generator::formatStampTime;
using generator::generateCapture;
using generator::GeneratedCapture;
using generator::kBeaconFieldCount;
using generator::kBeaconFields;
using generator::kDefaultSeed;
using generator::kMaxStressFrames;

class CollectingListener : public DecodeListener {
 public:
  void onStationStamp(std::string_view stamp) override { stamps.emplace_back(stamp); }
  void onTextMessage(std::string_view text, std::string_view, std::string_view) override {
    texts.emplace_back(text);
  }
  std::vector<std::string> stamps;
  std::vector<std::string> texts;
};

const BeaconFieldSpec* generatorField(std::string_view name) {
  for (const BeaconFieldSpec& described : kBeaconFields)
    if (described.name == name) return &described;
  return nullptr;
}

int widthOf(FieldReader reader) {
  switch (reader) {
    case FieldReader::U8:
    case FieldReader::S8: return 1;
    case FieldReader::U16: return 2;
    case FieldReader::U32: return 4;
    case FieldReader::Text: return 7;
    case FieldReader::Station: return 0;
  }
  return 0;
}

// How the decoder shows a text message: printable bytes 33..143, others '.'.
std::string asShownText(const std::string& text) {
  std::string shown = text;
  for (char& c : shown) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 33 || byte > 143) c = '.';
  }
  return shown;
}

// The decoder's table and the generator's layout were written apart from each
// other; where they disagree, one of them misreads the beacon.
TEST(GeneratorLayout, AgreesWithTheDecoderTableFieldByField) {
  int matched = 0;
  for (const ParameterDef& def : kParameterTable) {
    if (def.reader == FieldReader::Station) continue;
    SCOPED_TRACE(std::string(def.name));
    const BeaconFieldSpec* described = generatorField(def.name);
    ASSERT_NE(described, nullptr) << "no generator field of that name";
    ++matched;
    EXPECT_EQ(fieldPosition(described->field), def.position);
    EXPECT_EQ(encodedWidth(described->encoding), widthOf(def.reader));
    if (def.reader == FieldReader::Text) {
      EXPECT_EQ(described->encoding, FieldEncoding::Callsign7);
      continue;
    }
    EXPECT_EQ(described->encoding == FieldEncoding::Signed8, def.reader == FieldReader::S8);
    for (const double raw : {0.0, 1.0, 100.0}) {
      EXPECT_DOUBLE_EQ(convert(def.conversion, raw), raw * described->scale + described->offset)
          << "raw " << raw;
    }
  }
  const auto spare = static_cast<int>(
      std::count_if(kBeaconFields.begin(), kBeaconFields.end(),
                    [](const BeaconFieldSpec& s) { return s.encoding == FieldEncoding::Spare16; }));
  EXPECT_EQ(matched + spare, static_cast<int>(kBeaconFieldCount))
      << "the generator sends a field the decoder does not read";
}

struct RoundTripCase {
  const char* name;
  CapturePreset preset;
  std::uint64_t seed;
  std::int64_t frames;
};

class RoundTrip : public testing::TestWithParam<RoundTripCase> {};

TEST_P(RoundTrip, DecoderGivesBackWhatTheGeneratorEncoded) {
  const RoundTripCase& c = GetParam();
  const GeneratedCapture capture = generateCapture({c.preset, c.seed, c.frames});
  ASSERT_GT(capture.beacons.size(), 20u);
  ASSERT_LE(capture.beacons.size(), static_cast<std::size_t>(RecordStore::kCapacity));

  RecordStore store;
  CollectingListener listener;
  CaptureLoad load(store, listener);
  const FileReadResult result = load.decodeCaptureBytes(capture.bytes);
  ASSERT_TRUE(result.ok) << result.error;

  ASSERT_EQ(store.recordCount(), static_cast<int>(capture.beacons.size()));
  EXPECT_EQ(store.droppedCount(), 0);
  EXPECT_EQ(static_cast<std::int64_t>(listener.stamps.size()), capture.summary.stationFrames);
  ASSERT_EQ(listener.texts.size(), capture.textMessages.size());
  for (std::size_t i = 0; i < listener.texts.size(); ++i)
    EXPECT_EQ(listener.texts[i], asShownText(capture.textMessages[i])) << "text " << i;

  int failures = 0;
  const auto fail = [&](int record, std::string_view what, const std::string& detail) {
    if (++failures <= 12) ADD_FAILURE() << "record " << record << ", " << what << ": " << detail;
  };
  for (int n = 1; n <= store.recordCount(); ++n) {
    const TelemetryRecord& record = *store.recordAt(n);
    const BeaconTruth& truth = capture.beacons[static_cast<std::size_t>(n - 1)];
    if (record.frameSize != 266) fail(n, "frame size", std::to_string(record.frameSize));
    if (record.utcStamp != truth.stampText) fail(n, "stamp", record.utcStamp);
    const std::array<double, 3> station{truth.az, truth.el, truth.illum};
    for (std::size_t k = 0; k < station.size(); ++k) {
      if (record.values[100 + k] != station[k])
        fail(n, kParameterTable[100 + k].name, std::to_string(record.values[100 + k]));
    }
    const std::array<const std::string*, 3> calls{&record.call1, &record.call2, &record.call3};
    for (std::size_t k = 0; k < 3; ++k) {
      if (*calls[k] != callsignField(truth.fields.calls[k]))
        fail(n, "call " + std::to_string(k + 1), *calls[k]);
    }
    for (const ParameterDef& def : kParameterTable) {
      if (def.reader == FieldReader::Station || def.reader == FieldReader::Text) continue;
      const BeaconFieldSpec* described = generatorField(def.name);
      if (described == nullptr) continue;  // reported by the layout test
      const double expected = truth.fields.get(described->field);
      const double decoded = record.values[static_cast<std::size_t>(def.index)];
      // The encoder rounds to the nearest step, so half a step is the most it may be off.
      if (std::fabs(decoded - expected) > described->scale / 2 + 1e-9)
        fail(n, def.name,
             "decoded " + std::to_string(decoded) + ", encoded " + std::to_string(expected));
    }
  }
  EXPECT_EQ(failures, 0) << "mismatches in all (the first 12 are listed)";
}

INSTANTIATE_TEST_SUITE_P(
    Presets, RoundTrip,
    testing::Values(RoundTripCase{"OnePass", CapturePreset::OnePass, kDefaultSeed, 0},
                    RoundTripCase{"OneDay", CapturePreset::OneDay, kDefaultSeed, 0},
                    RoundTripCase{"OnePassOtherSeed", CapturePreset::OnePass, 99, 0},
                    RoundTripCase{"Stress", CapturePreset::Stress, 5, 6000},
                    RoundTripCase{"SdrPass", CapturePreset::SdrPass, kDefaultSeed, 0}),
    [](const testing::TestParamInfo<RoundTripCase>& param) { return param.param.name; });

std::vector<std::uint8_t> readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(BundledSamples, AreWhatTheGeneratorMakesNow) {
  const struct {
    const char* file;
    CapturePreset preset;
  } samples[] = {{"one-pass.kss", CapturePreset::OnePass}, {"one-day.kss", CapturePreset::OneDay}};
  for (const auto& sample : samples) {
    SCOPED_TRACE(sample.file);
    const std::vector<std::uint8_t> onDisk =
        readFile(std::string(KWEL_SAMPLES_DIR) + "/" + sample.file);
    ASSERT_FALSE(onDisk.empty());
    EXPECT_TRUE(onDisk == generateCapture({sample.preset, kDefaultSeed, 0}).bytes)
        << "the sample is out of date: regenerate it with `make samples`";
  }
}

TEST(GeneratorOutput, IsTheSameForTheSameOptionsAndDiffersWithTheSeed) {
  const CaptureOptions options{CapturePreset::OnePass, 12345, 0};
  const GeneratedCapture first = generateCapture(options);
  EXPECT_EQ(first.bytes, generateCapture(options).bytes);
  EXPECT_NE(first.bytes, generateCapture({CapturePreset::OnePass, 12346, 0}).bytes);
}

// Every frame has its own opening and closing FEND, no FEND stands inside a
// frame, and every escape is complete.
struct FrameScan {
  std::int64_t frames = 0;
  std::int64_t escapedFend = 0;
  std::int64_t escapedFesc = 0;
  bool sound = true;
};

FrameScan scanFrames(const std::vector<std::uint8_t>& bytes) {
  FrameScan scan;
  std::size_t i = 0;
  while (i < bytes.size() && scan.sound) {
    if (bytes[i] != generator::kFend) {
      scan.sound = false;
      break;
    }
    ++i;
    std::size_t length = 0;
    while (i < bytes.size() && bytes[i] != generator::kFend) {
      if (bytes[i] == generator::kFesc) {
        const std::uint8_t next = i + 1 < bytes.size() ? bytes[i + 1] : 0;
        if (next != generator::kTfend && next != generator::kTfesc) {
          scan.sound = false;
          break;
        }
        (next == generator::kTfend ? scan.escapedFend : scan.escapedFesc) += 1;
        ++i;
      }
      ++i;
      ++length;
    }
    if (i >= bytes.size() || length == 0) scan.sound = false;
    ++i;  // the closing FEND
    ++scan.frames;
  }
  return scan;
}

TEST(GeneratorFraming, EveryFrameIsDelimitedAndEscaped) {
  const struct {
    const char* name;
    CapturePreset preset;
    std::int64_t frames;
  } cases[] = {
      {"one-pass", CapturePreset::OnePass, 0},
      {"one-day", CapturePreset::OneDay, 0},
      {"stress of 1 frame", CapturePreset::Stress, 1},
      {"stress of 2 frames", CapturePreset::Stress, 2},
      {"stress of 3 frames", CapturePreset::Stress, 3},
      {"stress of 2001 frames", CapturePreset::Stress, 2001},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const GeneratedCapture capture = generateCapture({c.preset, kDefaultSeed, c.frames});
    const FrameScan scan = scanFrames(capture.bytes);
    EXPECT_TRUE(scan.sound);
    EXPECT_EQ(scan.frames, capture.summary.frames);
    EXPECT_EQ(static_cast<std::int64_t>(capture.bytes.size()), capture.summary.bytes);
    if (c.preset == CapturePreset::Stress) {
      EXPECT_EQ(scan.frames, c.frames);
    }
    if (c.frames == 0 || c.frames > 1000) {
      // Real data holds both special bytes; a reader must see both escapes.
      EXPECT_GT(scan.escapedFend, 0);
      EXPECT_GT(scan.escapedFesc, 0);
    }
  }
}

TEST(GeneratorOptions, RejectsAStressFrameCountOutOfRange) {
  for (const std::int64_t frames : {std::int64_t{0}, std::int64_t{-1}, kMaxStressFrames + 1}) {
    EXPECT_THROW(generateCapture({CapturePreset::Stress, kDefaultSeed, frames}),
                 std::invalid_argument)
        << frames;
  }
}

TEST(GeneratorStress, IsAboutHalfBeaconsAndAbout160BytesAFrame) {
  const GeneratedCapture capture = generateCapture({CapturePreset::Stress, kDefaultSeed, 20000});
  const CaptureSummary& s = capture.summary;
  EXPECT_EQ(s.frames, 20000);
  EXPECT_EQ(
      s.beacons + s.stationFrames + s.textMessages + s.otherSatelliteFrames + s.otherStationFrames,
      s.frames);
  EXPECT_NEAR(static_cast<double>(s.beacons) / static_cast<double>(s.frames), 0.5, 0.05);
  EXPECT_NEAR(static_cast<double>(s.bytes) / static_cast<double>(s.frames), 160, 15);
  EXPECT_GT(s.textMessages, 0);
  EXPECT_GT(s.otherSatelliteFrames, 0);
  EXPECT_GT(s.otherStationFrames, 0);
}

TEST(GeneratorStamps, FormatTheTimeAsTheGroundStationDoes) {
  const struct {
    std::int64_t unixMs;
    const char* text;
  } cases[] = {
      {0, "1970-01-01 00:00:00.000 UTC"},
      {1390134896789, "2014-01-19 12:34:56.789 UTC"},
      {1393632000001, "2014-03-01 00:00:00.001 UTC"},
      {951868799999, "2000-02-29 23:59:59.999 UTC"},
  };
  for (const auto& c : cases) EXPECT_EQ(formatStampTime(c.unixMs), c.text);
}

// What the one-day sample simulates, beacon after beacon.
class OneDay : public testing::Test {
 protected:
  const GeneratedCapture* capture_ = &oneDay();
  double value(std::size_t beacon, BeaconField field) const {
    return capture_->beacons[beacon].fields.get(field);
  }

 private:
  // Made once for all the cases; never changed.
  static const GeneratedCapture& oneDay() {
    static const GeneratedCapture capture =
        generateCapture({CapturePreset::OneDay, kDefaultSeed, 0});
    return capture;
  }
};

TEST_F(OneDay, HasSeveralPassesOfRealShape) {
  const auto& beacons = capture_->beacons;
  EXPECT_GE(capture_->summary.passes, 5);
  EXPECT_EQ(beacons.back().pass + 1, capture_->summary.passes);
  for (int pass = 0; pass < capture_->summary.passes; ++pass) {
    SCOPED_TRACE("pass " + std::to_string(pass));
    std::vector<double> el;
    std::vector<double> az;
    for (const BeaconTruth& b : beacons)
      if (b.pass == pass) {
        el.push_back(b.el);
        az.push_back(b.az);
      }
    ASSERT_GE(el.size(), 10u);
    const auto top = std::max_element(el.begin(), el.end());
    // Rises from the horizon, culminates, sets.
    EXPECT_LT(el.front(), 10);
    EXPECT_LT(el.back(), 10);
    EXPECT_TRUE(std::is_sorted(el.begin(), top + 1));
    EXPECT_TRUE(std::is_sorted(top, el.end(), std::greater<>()));
    // The azimuth sweeps across the sky.
    const double sweep = std::fabs(az.back() - az.front());
    EXPECT_GT(std::min(sweep, 360 - sweep), 60);
  }
}

TEST_F(OneDay, SolarPanelsFollowIlluminationBetweenSunlightAndEclipse) {
  using F = BeaconField;
  const std::array<F, 5> currents{F::MinusZPanelCurrent, F::MinusXPanelCurrent,
                                  F::PlusXPanelCurrent, F::MinusYPanelCurrent,
                                  F::PlusYPanelCurrent};
  int sunlit = 0;
  int eclipse = 0;
  for (std::size_t i = 0; i < capture_->beacons.size(); ++i) {
    double total = 0;
    for (F f : currents) total += value(i, f);
    const double illum = capture_->beacons[i].illum;
    if (illum == 100) {
      ++sunlit;
      EXPECT_GT(total, 0.1) << "beacon " << i;
      EXPECT_GT(value(i, F::BatteryVoltage), 3.9);
    } else if (illum == 0) {
      ++eclipse;
      EXPECT_LT(total, 0.02) << "beacon " << i;
      EXPECT_LT(value(i, F::BatteryCurrent), 0) << "beacon " << i;
    }
  }
  EXPECT_GT(sunlit, 50);
  EXPECT_GT(eclipse, 50);
}

TEST_F(OneDay, CountersOnlyGrowAndTheClockKeepsTheBeaconPace) {
  using F = BeaconField;
  const F growing[] = {F::UserCpuTime,     F::NiceCpuTime,
                       F::SysCpuTime,      F::IdleCpuTime,
                       F::Processes,       F::LoopbackBytes,
                       F::LoopbackPackets, F::NandErasures,
                       F::BootTime,        F::RxCount,
                       F::TxCount,         F::RxBytes,
                       F::TxBytes,         F::Heartbeat,
                       F::Errors,          F::Warnings,
                       F::SatGoals,        F::SuccessfulGoals,
                       F::ComparedOk,      F::PppTxPackets,
                       F::PppRxBytes,      F::LongDurationCounter};
  for (std::size_t i = 1; i < capture_->beacons.size(); ++i) {
    for (F f : growing)
      EXPECT_GE(value(i, f), value(i - 1, f)) << fieldSpec(f).name << " at beacon " << i;
    const double beacons = value(i, F::BeaconCount) - value(i - 1, F::BeaconCount);
    const double seconds = value(i, F::Time) - value(i - 1, F::Time);
    EXPECT_GE(beacons, 1) << "beacon " << i;
    EXPECT_NEAR(seconds, 10 * beacons, 1) << "beacon " << i;
  }
}

TEST_F(OneDay, LastHeardStationsArePlausibleForTheCaptureDate) {
  using F = BeaconField;
  const std::array<std::pair<F, F>, 3> heard{{{F::Call1Rssi, F::Call1LastRx},
                                              {F::Call2Rssi, F::Call2LastRx},
                                              {F::Call3Rssi, F::Call3LastRx}}};
  for (std::size_t i = 0; i < capture_->beacons.size(); ++i) {
    const double nowMinute = std::floor(value(i, F::Time) / 60);
    double previous = nowMinute;
    for (std::size_t k = 0; k < heard.size(); ++k) {
      const std::string& call = capture_->beacons[i].fields.calls[k];
      EXPECT_GE(call.size(), 4u);
      const double rssi = value(i, heard[k].first);
      EXPECT_LT(rssi, -80);
      EXPECT_GT(rssi, -125);
      // Latest first, never in the future, at most a few days old.
      const double minute = value(i, heard[k].second);
      EXPECT_LE(minute, previous) << "beacon " << i << " station " << k;
      EXPECT_GT(minute, nowMinute - 5 * 1440);
      previous = minute;
    }
  }
}

}  // namespace
}  // namespace kwel
