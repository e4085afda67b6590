// SPDX-License-Identifier: GPL-3.0-or-later
// Drives a capture: walks the passes, lets the satellite model run between
// beacons, and writes the frames a ground station would have heard.
#include "capture_generator.h"

#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "kiss_writer.h"
#include "orbit_lighting.h"
#include "radio_frames.h"
#include "random_source.h"
#include "satellite_model.h"

namespace kwel::generator {

namespace {

constexpr std::int64_t kMsPerDay = 86400LL * 1000;
constexpr double kLightKmPerMs = 299.792458;

// Other stations of the amateur satellite service, with the SSID they use for
// position reports and where they are.
struct KnownStation {
  std::string call;
  int ssid;
  double latitude;
  double longitude;
  std::string_view comment;
};

constexpr std::array<std::string_view, 14> kCalls{"DL9QXA", "OE3QZB", "PA0QXC", "G7QXD",  "LA1QZE",
                                                  "OH5QXF", "OZ1QZG", "EA4QXH", "OK2QZJ", "F4QXK",
                                                  "ON4QZL", "SP9QXM", "I2QZN",  "HB9QXP"};
constexpr std::array<std::string_view, 6> kAprsComments{"Portable 5W, thanks for the digi",
                                                        "Testing via KWEL",
                                                        "QRV on the satellite pass",
                                                        "Field day station",
                                                        "Handheld and yagi",
                                                        "Mobile, 73"};
constexpr std::array<int, 6> kAprsSsids{0, 1, 5, 7, 9, 10};
constexpr std::array<std::string_view, 8> kTexts{
    "Hello from KWEL! 73 to all stations",
    "KWEL: all systems nominal, battery charging",
    "Thanks for your reports, please keep sending them",
    "Next telemetry campaign starts at 1200 UTC",
    "KWEL says hi from orbit",
    "Digipeater open for APRS position reports",
    "Greetings to the ground station team",
    "Beacon interval 10 s, please report reception",
};

std::int64_t dayStartMs(std::chrono::year_month_day date) {
  using namespace std::chrono;
  return duration_cast<milliseconds>(sys_days{date}.time_since_epoch()).count();
}

// Tenths as "123.4" or "-0.5", without any locale.
std::string formatTenths(long long tenths) {
  const char* sign = tenths < 0 ? "-" : "";
  const long long magnitude = tenths < 0 ? -tenths : tenths;
  char text[32];
  std::snprintf(text, sizeof text, "%s%lld.%lld", sign, magnitude / 10, magnitude % 10);
  return text;
}

// ddmm.mm with hemisphere letter, as APRS writes positions.
std::string formatAprsAngle(double degrees, int degreeDigits, char positive, char negative) {
  const long long hundredths = std::llround(std::fabs(degrees) * 6000);
  char text[32];
  std::snprintf(text, sizeof text, "%0*lld%02lld.%02lld%c", degreeDigits, hundredths / 6000,
                (hundredths % 6000) / 100, hundredths % 100, degrees < 0 ? negative : positive);
  return text;
}

// How often, per beacon slot, the station hears each other kind of frame. The
// stress preset has fewer and larger ones, so that about half of its frames
// are beacons and 100,000 frames come to about 16 MB.
struct TrafficRates {
  double aprs;
  double command;
  double fileChunk;
  double text;
  std::size_t chunkBytes;  // largest chunk of a stored file
};
constexpr TrafficRates kSampleTraffic{0.10, 0.01, 0.01, 0.03, 160};
constexpr TrafficRates kStressTraffic{0.02, 0.005, 0.025, 0.01, 300};

// The draws in a fixed order (the last parameter's first, the order the
// bundled samples were made in): arguments of one call are evaluated in an
// order each compiler picks.
OrbitLighting tumblingLighting(std::int64_t dayStartMs, RandomSource& random, const SkyTrack* sky) {
  const double periodSeconds = random.uniform(120, 240);
  const double axisTilt = random.uniform(20, 70);
  const double axisAzimuth = random.uniform(0, 360);
  return OrbitLighting(dayStartMs, axisAzimuth, axisTilt, periodSeconds, sky);
}

class CaptureRun {
 public:
  CaptureRun(const CaptureOptions& options, CaptureSink& sink)
      : options_(options),
        sink_(sink),
        random_(options.seed),
        dayStartMs_(presetStartMs(options.preset)),
        lighting_(tumblingLighting(dayStartMs_, random_, options.sky)),
        schedule_(options.sky != nullptr
                      ? PassSchedule(options.preset, *options.sky,
                                     options.startMs.value_or(dayStartMs_), random_)
                      : PassSchedule(options.preset, random_, dayStartMs_)),
        timeStamps_(options.preset == CapturePreset::SdrPass) {
    for (std::string_view call : kCalls) {
      stations_.push_back({std::string(call), kAprsSsids[random_.below(kAprsSsids.size())],
                           random_.uniform(38, 58), random_.uniform(-8, 24),
                           kAprsComments[random_.below(kAprsComments.size())]});
      calls_.emplace_back(call);
    }
    const bool stress = options.preset == CapturePreset::Stress;
    frameLimit_ = stress ? options.frames : -1;
    traffic_ = stress ? kStressTraffic : kSampleTraffic;
  }

  CaptureSummary run() {
    std::optional<PlannedPass> pass = schedule_.next();
    if (!pass) return summary_;
    // Booted a few days before the capture, so the beacon count has not wrapped.
    const std::int64_t bootMs =
        pass->aosMs - kMsPerDay * 2 - static_cast<std::int64_t>(random_.below(3 * kMsPerDay));
    SatelliteModel satellite(random_, lighting_, bootMs, pass->aosMs, calls_);
    for (int index = 0; pass && !full(); ++index, pass = schedule_.next()) {
      summary_.passes = index + 1;
      runPass(satellite, *pass, index);
    }
    return summary_;
  }

 private:
  bool full() const { return frameLimit_ >= 0 && summary_.frames >= frameLimit_; }

  // Writes the frame in frame_ unless the frame budget is spent; after an SDR
  // decoder's time stamp of its reception when the capture has those.
  bool emit(std::int64_t receivedMs) {
    if (timeStamps_) {
      buildTimeStampFrame(receivedMs, stamp_);
      if (!emitFrame(stamp_)) return false;
      ++summary_.stationFrames;
    }
    return emitFrame(frame_);
  }

  bool emitFrame(const std::vector<std::uint8_t>& frame) {
    if (full()) return false;
    kiss_.clear();
    appendKissFrame(frame, kiss_);
    sink_.writeFrame(kiss_);
    ++summary_.frames;
    summary_.bytes += static_cast<std::int64_t>(kiss_.size());
    return true;
  }

  // The satellite's beacon scheduler is a little late by a varying amount;
  // drawn from the beacon number so that it does not depend on what else
  // the run drew.
  std::int64_t transmitMs(std::int64_t bootMs, std::uint64_t beaconNumber) const {
    std::uint64_t state = options_.seed ^ (beaconNumber * 0xD1B54A32D192ED03ULL);
    return bootMs + static_cast<std::int64_t>(beaconNumber) * SatelliteModel::kBeaconPeriodMs +
           static_cast<std::int64_t>(splitMix64(state) % 251);
  }

  void runPass(SatelliteModel& satellite, const PlannedPass& pass, int index) {
    const std::int64_t bootMs = satellite.bootMs();
    const std::int64_t period = SatelliteModel::kBeaconPeriodMs;
    const auto first = static_cast<std::uint64_t>((pass.aosMs - bootMs + period - 1) / period);
    const auto last = static_cast<std::uint64_t>((pass.losMs - bootMs) / period);
    for (std::uint64_t n = first; n <= last && !full(); ++n) {
      const std::int64_t tx = transmitMs(bootMs, n);
      if (tx < pass.aosMs || tx > pass.losMs) continue;
      const LookAngles look = lookAt(pass, tx);
      const std::int64_t delay = std::llround(look.rangeKm / kLightKmPerMs);
      otherTraffic(satellite, tx, delay);
      satellite.advanceTo(tx);
      const std::int64_t rx = tx + delay;
      // Low over the horizon the station misses more beacons.
      if (random_.chance(look.elevation < 6 ? 0.25 : 0.03)) continue;
      beaconWithStamp(satellite, pass, index, n, tx, rx, look);
    }
  }

  // Where the station sees the satellite: from the orbit when there is one.
  LookAngles lookAt(const PlannedPass& pass, std::int64_t timeMs) const {
    if (options_.sky == nullptr) return lookAngles(pass.geometry, timeMs);
    const SkySighting seen = options_.sky->at(timeMs);
    return {seen.azimuth, seen.elevation, seen.rangeKm};
  }

  void beaconWithStamp(SatelliteModel& satellite, const PlannedPass& pass, int index,
                       std::uint64_t n, std::int64_t tx, std::int64_t rx, const LookAngles& look) {
    truth_.pass = index;
    truth_.stampText = formatStampTime(rx);
    if (timeStamps_) {
      truth_.az = truth_.el = truth_.illum = 0;
      beacon(satellite, pass, n, tx, rx);
      return;
    }
    const long long azTenths = std::llround(look.azimuth * 10) % 3600;
    const long long elTenths = std::llround(look.elevation * 10);
    const int illum = lighting_.illuminationPercent(rx);
    // The value a reader gets back from the text: tenths / 10 is the double
    // nearest to the decimal written.
    truth_.az = static_cast<double>(azTenths) / 10;
    truth_.el = static_cast<double>(elTenths) / 10;
    truth_.illum = illum;
    const std::string stamp = truth_.stampText + ';' + formatTenths(azTenths) + ';' +
                              formatTenths(elTenths) + ';' + std::to_string(illum);
    buildStationFrame(stamp, frame_);
    if (!emitFrame(frame_)) return;
    ++summary_.stationFrames;
    beacon(satellite, pass, n, tx, rx);
  }

  void beacon(SatelliteModel& satellite, const PlannedPass& pass, std::uint64_t n, std::int64_t tx,
              std::int64_t rx) {
    satellite.fillBeacon(truth_.fields, tx, n, pass.losMs);
    buildBeaconFrame(truth_.fields, nextPacketId(), frame_);
    if (!emit(rx)) return;
    ++summary_.beacons;
    sink_.beaconWritten(truth_);
  }

  // What else the station hears in the ten seconds before a beacon, each
  // frame delayMs after the satellite sent it.
  void otherTraffic(SatelliteModel& satellite, std::int64_t beaconTx, std::int64_t delayMs) {
    const auto before = [&](double low, double high) {
      return beaconTx - std::llround(random_.uniform(low, high) * 1000);
    };
    if (random_.chance(traffic_.aprs)) {
      const std::int64_t t = before(6, 9);
      satellite.advanceTo(t);
      const KnownStation& s = stations_[random_.below(stations_.size())];
      // Appended piece by piece: GCC 12 at -O3 reports a false -Wrestrict for
      // a literal + std::string.
      std::string info;
      if (random_.chance(0.8)) {
        info += '=';
        info += formatAprsAngle(s.latitude, 2, 'N', 'S');
        info += '/';
        info += formatAprsAngle(s.longitude, 3, 'E', 'W');
        info += '-';
      } else {
        info += '>';
      }
      info += s.comment;
      buildAprsFrame(s.call, s.ssid, info, frame_);
      satellite.hear(s.call, -88 - static_cast<int>(random_.below(30)), t, true, frame_.size());
      if (!emit(t + delayMs)) return;
      ++summary_.otherStationFrames;
    }
    if (random_.chance(traffic_.command)) {
      const std::int64_t t = before(4, 5);
      satellite.advanceTo(t);
      // A housekeeping command: opcode and two argument bytes.
      const std::array<std::uint8_t, 4> command{0x10, static_cast<std::uint8_t>(random_.below(16)),
                                                static_cast<std::uint8_t>(random_.below(256)),
                                                static_cast<std::uint8_t>(random_.below(256))};
      buildUplinkFrame(command, nextPacketId(), frame_);
      satellite.commandReceived(frame_.size());
      if (!emit(t + delayMs)) return;
      ++summary_.otherStationFrames;
    }
    if (random_.chance(traffic_.fileChunk)) {
      const std::int64_t t = before(3, 4);
      satellite.advanceTo(t);
      // A chunk of a stored file: chunk number, then data.
      std::vector<std::uint8_t> data(2 + 64 + random_.below(traffic_.chunkBytes - 63));
      data[0] = static_cast<std::uint8_t>(fileChunk_ >> 8);
      data[1] = static_cast<std::uint8_t>(fileChunk_ & 0xFF);
      ++fileChunk_;
      for (std::size_t i = 2; i < data.size(); ++i)
        data[i] = static_cast<std::uint8_t>(random_.below(256));
      buildSatelliteDataFrame(2, data, nextPacketId(), frame_);
      satellite.sent(frame_.size());
      if (!emit(t + delayMs)) return;
      ++summary_.otherSatelliteFrames;
    }
    if (random_.chance(traffic_.text)) {
      const std::int64_t t = before(1, 2);
      satellite.advanceTo(t);
      const std::string_view text = kTexts[random_.below(kTexts.size())];
      buildTextFrame(text, textSequence_++, nextPacketId(), frame_);
      satellite.sent(frame_.size());
      if (!emit(t + delayMs)) return;
      ++summary_.textMessages;
      sink_.textWritten(std::string("T") + std::string(text));
    }
  }

  std::uint16_t nextPacketId() { return packetId_++; }

  const CaptureOptions& options_;
  CaptureSink& sink_;
  RandomSource random_;
  std::int64_t dayStartMs_;
  OrbitLighting lighting_;
  PassSchedule schedule_;
  std::vector<KnownStation> stations_;
  std::vector<std::string> calls_;
  std::int64_t frameLimit_ = -1;
  TrafficRates traffic_ = kSampleTraffic;
  CaptureSummary summary_;
  BeaconTruth truth_;
  bool timeStamps_;  // an SDR decoder's time stamps instead of station stamps
  std::vector<std::uint8_t> frame_;
  std::vector<std::uint8_t> stamp_;
  std::vector<std::uint8_t> kiss_;
  std::uint16_t packetId_ = 4711;
  std::uint16_t fileChunk_ = 0;
  std::uint8_t textSequence_ = 0;
};

class MemorySink : public CaptureSink {
 public:
  explicit MemorySink(GeneratedCapture& capture) : capture_(capture) {}
  void writeFrame(std::span<const std::uint8_t> kissBytes) override {
    capture_.bytes.insert(capture_.bytes.end(), kissBytes.begin(), kissBytes.end());
  }
  void beaconWritten(const BeaconTruth& beacon) override { capture_.beacons.push_back(beacon); }
  void textWritten(std::string_view text) override { capture_.textMessages.emplace_back(text); }

 private:
  GeneratedCapture& capture_;
};

}  // namespace

std::optional<CapturePreset> presetNamed(std::string_view name) {
  for (CapturePreset p : {CapturePreset::OnePass, CapturePreset::OneDay, CapturePreset::Stress,
                          CapturePreset::SdrPass})
    if (presetName(p) == name) return p;
  return std::nullopt;
}

std::string_view presetName(CapturePreset preset) {
  switch (preset) {
    case CapturePreset::OnePass: return "one-pass";
    case CapturePreset::OneDay: return "one-day";
    case CapturePreset::Stress: return "stress";
    case CapturePreset::SdrPass: return "sdr-pass";
  }
  return "";
}

std::int64_t presetStartMs(CapturePreset preset) {
  using namespace std::chrono;
  if (preset == CapturePreset::SdrPass) return dayStartMs(year{2026} / October / 17);
  return dayStartMs(year{2014} / January / 19);
}

std::string formatStampTime(std::int64_t unixMs) {
  using namespace std::chrono;
  const sys_time<milliseconds> time{milliseconds{unixMs}};
  const sys_days day = floor<days>(time);
  const year_month_day date{day};
  const auto ms = (time - day).count();
  char text[96];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u %02lld:%02lld:%02lld.%03lld UTC",
                static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
                static_cast<unsigned>(date.day()), static_cast<long long>(ms / 3600000),
                static_cast<long long>(ms / 60000 % 60), static_cast<long long>(ms / 1000 % 60),
                static_cast<long long>(ms % 1000));
  return text;
}

CaptureSummary generateCapture(const CaptureOptions& options, CaptureSink& sink) {
  if (options.preset == CapturePreset::Stress &&
      (options.frames < 1 || options.frames > kMaxStressFrames))
    throw std::invalid_argument("the frame count must be between 1 and " +
                                std::to_string(kMaxStressFrames));
  if (options.preset == CapturePreset::Stress && options.sky != nullptr)
    throw std::invalid_argument("the stress preset has no real orbit");
  return CaptureRun(options, sink).run();
}

GeneratedCapture generateCapture(const CaptureOptions& options) {
  GeneratedCapture capture;
  MemorySink sink(capture);
  capture.summary = generateCapture(options, sink);
  return capture;
}

}  // namespace kwel::generator
