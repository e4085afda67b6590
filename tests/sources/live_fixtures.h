// SPDX-License-Identifier: GPL-3.0-or-later
// Captures for the live tests, made by the sample generator, and the records
// a capture gives when it is read as a file.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "capture_generator.h"
#include "decode/capture_reader.h"
#include "decode/record_store.h"
#include "kiss_writer.h"

namespace kwel::test {

using Bytes = std::vector<std::uint8_t>;

// The frames of a generated capture, station frames left out or kept: what
// a software TNC serves, or what a ground-station program records.
class FrameCollector : public generator::CaptureSink {
 public:
  explicit FrameCollector(bool keepStationFrames) : keepStation_(keepStationFrames) {}
  void writeFrame(std::span<const std::uint8_t> kissBytes) override {
    if (!keepStation_ && kissBytes.size() > 1 && kissBytes[1] == 9) return;
    bytes.insert(bytes.end(), kissBytes.begin(), kissBytes.end());
  }
  Bytes bytes;

 private:
  bool keepStation_;
};

inline Bytes generatedCapture(generator::CapturePreset preset, bool keepStationFrames) {
  generator::CaptureOptions options;
  options.preset = preset;
  FrameCollector collector(keepStationFrames);
  generator::generateCapture(options, collector);
  return collector.bytes;
}

// A pass as a ground-station program records it, with its stamps.
inline Bytes onePassCapture() {
  return generatedCapture(generator::CapturePreset::OnePass, true);
}
// The same pass as a TNC serves it: radio frames only.
inline Bytes onePassRadioFrames() {
  return generatedCapture(generator::CapturePreset::OnePass, false);
}

// The pass as an SDR decoder serves it: each radio frame after its
// reception time, a second apart from firstMs on.
inline Bytes onePassWithReceptionTimes(std::uint64_t firstMs) {
  class TimeStamper : public generator::CaptureSink {
   public:
    explicit TimeStamper(std::uint64_t first) : next_(first) {}
    void writeFrame(std::span<const std::uint8_t> kissBytes) override {
      if (kissBytes.size() > 1 && kissBytes[1] == 9) return;
      Bytes time{9};
      for (int shift = 56; shift >= 0; shift -= 8)
        time.push_back(static_cast<std::uint8_t>(next_ >> shift));
      next_ += 1000;
      generator::appendKissFrame(time, bytes);
      bytes.insert(bytes.end(), kissBytes.begin(), kissBytes.end());
    }
    Bytes bytes;

   private:
    std::uint64_t next_;
  };
  generator::CaptureOptions options;
  TimeStamper stamper(firstMs);
  generator::generateCapture(options, stamper);
  return stamper.bytes;
}

inline std::vector<TelemetryRecord> recordsOf(const RecordStore& store) {
  std::vector<TelemetryRecord> records;
  for (int n = 1; n <= store.recordCount(); ++n) records.push_back(*store.recordAt(n));
  return records;
}

// The records of bytes read as one capture file.
inline std::vector<TelemetryRecord> recordsOfFile(std::span<const std::uint8_t> bytes) {
  RecordStore store;
  DecodeListener quiet;
  CaptureLoad(store, quiet).decodeCaptureBytes(bytes);
  return recordsOf(store);
}

inline void expectSameRecords(const std::vector<TelemetryRecord>& live,
                              const std::vector<TelemetryRecord>& file) {
  ASSERT_EQ(live.size(), file.size());
  for (std::size_t i = 0; i < live.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(live[i].values, file[i].values);
    EXPECT_EQ(live[i].frame, file[i].frame);
    EXPECT_EQ(live[i].utcStamp, file[i].utcStamp);
    EXPECT_EQ(live[i].call1, file[i].call1);
    if (::testing::Test::HasFailure()) return;
  }
}

}  // namespace kwel::test
