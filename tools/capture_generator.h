// SPDX-License-Identifier: GPL-3.0-or-later
// Generator of realistic capture files (.kss), as a ground station records
// them: station stamps (or an SDR decoder's time stamps), the satellite's
// beacons and texts, other traffic; over made-up passes or a real orbit's.
// Deterministic: the same options always give the same bytes. Besides the
// bytes it tells what it encoded, so that a decoder can be checked against it.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "beacon_encoder.h"
#include "pass_schedule.h"
#include "sky_track.h"

namespace kwel::generator {

inline constexpr std::uint64_t kDefaultSeed = 20140119;
inline constexpr std::int64_t kDefaultStressFrames = 100000;
inline constexpr std::int64_t kMaxStressFrames = 10000000;

std::optional<CapturePreset> presetNamed(std::string_view name);
std::string_view presetName(CapturePreset preset);

struct CaptureOptions {
  CapturePreset preset = CapturePreset::OnePass;
  std::uint64_t seed = kDefaultSeed;
  // Stress only: exactly this many frames, 1 .. kMaxStressFrames.
  std::int64_t frames = kDefaultStressFrames;
  // The passes, look angles and sunlight of a real orbit instead of made-up
  // ones (not for the stress preset); it must outlive the run.
  const SkyTrack* sky = nullptr;
  // Where the search for the orbit's passes begins; the preset's day by default.
  std::optional<std::int64_t> startMs = std::nullopt;
};

// The start of the preset's day, Unix ms.
std::int64_t presetStartMs(CapturePreset preset);

// One beacon as written, with the station stamp (or time stamp) written just
// before it.
struct BeaconTruth {
  BeaconValues fields;
  std::string stampText;  // e.g. "2014-01-19 12:34:56.789 UTC"
  // As the stamp carries them: tenths of a degree, whole percent; 0 after a
  // time stamp, which carries none.
  double az = 0;
  double el = 0;
  double illum = 0;
  int pass = 0;  // counted from 0
};

struct CaptureSummary {
  std::int64_t frames = 0;
  std::int64_t beacons = 0;
  std::int64_t stationFrames = 0;  // station stamps and time stamps
  std::int64_t textMessages = 0;
  std::int64_t otherSatelliteFrames = 0;  // neither beacon nor text
  std::int64_t otherStationFrames = 0;    // APRS traffic and commands
  std::int64_t bytes = 0;
  int passes = 0;
};

// Where a capture goes, frame by frame, in file order.
class CaptureSink {
 public:
  virtual ~CaptureSink() = default;
  // One frame as it goes into the file: FEND, escaped content, FEND.
  virtual void writeFrame(std::span<const std::uint8_t> kissBytes) = 0;
  // After the beacon's frame.
  virtual void beaconWritten(const BeaconTruth& /*beacon*/) {}
  // After a text message's frame; text is the frame from the letter T on.
  virtual void textWritten(std::string_view /*text*/) {}
};

// Throws std::invalid_argument for a frame count out of range or a sky with
// the stress preset, and what the sky throws.
CaptureSummary generateCapture(const CaptureOptions& options, CaptureSink& sink);

struct GeneratedCapture {
  std::vector<std::uint8_t> bytes;
  std::vector<BeaconTruth> beacons;
  std::vector<std::string> textMessages;
  CaptureSummary summary;
};

// The whole capture in memory, with everything it holds.
GeneratedCapture generateCapture(const CaptureOptions& options);

// "YYYY-MM-DD hh:mm:ss.mmm UTC" of a Unix time in milliseconds.
std::string formatStampTime(std::int64_t unixMs);

}  // namespace kwel::generator
