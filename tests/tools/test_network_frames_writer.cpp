// SPDX-License-Identifier: GPL-3.0-or-later
// The generator's captures written as the ground-station network publishes
// them, then read back by the decoder: the same beacons as the capture they
// were made from, but for the station angles, which the network does not
// carry, and the fraction of a second the text lines drop.
#include "network_frames_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "capture_generator.h"
#include "decode/capture_reader.h"
#include "decode/record_store.h"

namespace kwel {
namespace {

using generator::NetworkFormat;
using generator::NetworkFramesWriter;

// The capture's bytes and both network texts, frame by frame.
class ThreeWaySink : public generator::CaptureSink {
 public:
  ThreeWaySink() {
    lines_.begin(linesText);
    json_.begin(jsonText);
  }
  void writeFrame(std::span<const std::uint8_t> kissBytes) override {
    capture.insert(capture.end(), kissBytes.begin(), kissBytes.end());
    lines_.addKissFrame(kissBytes, linesText);
    json_.addKissFrame(kissBytes, jsonText);
  }
  void finish() {
    lines_.end(linesText);
    json_.end(jsonText);
  }

  std::vector<std::uint8_t> capture;
  std::string linesText;
  std::string jsonText;

 private:
  NetworkFramesWriter lines_{NetworkFormat::Lines};
  NetworkFramesWriter json_{NetworkFormat::Json};
};

class Collecting : public DecodeListener {
 public:
  void onTextMessage(std::string_view text, std::string_view, std::string_view) override {
    texts.emplace_back(text);
  }
  std::vector<std::string> texts;
};

struct Loaded {
  RecordStore store;
  Collecting listener;
  FileReadResult result;
};

void load(std::span<const std::uint8_t> bytes, Loaded& loaded) {
  CaptureLoad capture(loaded.store, loaded.listener);
  loaded.result = capture.decodeCaptureBytes(bytes);
}

std::span<const std::uint8_t> bytesOf(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

TEST(NetworkFramesWriter, GivesTheRecordsOfTheCaptureItWasMadeFrom) {
  for (const generator::CapturePreset preset :
       {generator::CapturePreset::OnePass, generator::CapturePreset::OneDay,
        generator::CapturePreset::SdrPass}) {
    ThreeWaySink sink;
    generator::CaptureOptions options;
    options.preset = preset;
    generator::generateCapture(options, sink);
    sink.finish();

    Loaded captured, lines, json;
    load(sink.capture, captured);
    load(bytesOf(sink.linesText), lines);
    load(bytesOf(sink.jsonText), json);
    EXPECT_EQ(lines.result.kind, InputKind::NetworkLines);
    EXPECT_EQ(json.result.kind, InputKind::NetworkJson);
    for (const Loaded* network : {&lines, &json}) {
      EXPECT_EQ(network->result.skippedEntries, 0);
      EXPECT_FALSE(network->result.cutShort);
      EXPECT_EQ(network->listener.texts, captured.listener.texts);
    }

    ASSERT_GT(captured.store.recordCount(), 50);
    ASSERT_EQ(lines.store.recordCount(), captured.store.recordCount());
    ASSERT_EQ(json.store.recordCount(), captured.store.recordCount());
    for (int n = 1; n <= captured.store.recordCount(); ++n) {
      SCOPED_TRACE(n);
      const TelemetryRecord& expected = *captured.store.recordAt(n);
      for (const Loaded* network : {&lines, &json}) {
        const TelemetryRecord& record = *network->store.recordAt(n);
        for (int i = 0; i < 100; ++i) ASSERT_EQ(record.values[i], expected.values[i]) << i;
        for (int i = 100; i < kParameterCount; ++i) ASSERT_EQ(record.values[i], 0) << i;
        EXPECT_EQ(record.call1, expected.call1);
        EXPECT_EQ(record.call2, expected.call2);
        EXPECT_EQ(record.call3, expected.call3);
        EXPECT_EQ(record.frameSize, expected.frameSize);
        EXPECT_TRUE(record.frame == expected.frame);
      }
      EXPECT_EQ(json.store.recordAt(n)->utcStamp, expected.utcStamp);
      // "2014-01-19 10:54:15.666 UTC" in the capture, whole seconds in lines.
      EXPECT_EQ(lines.store.recordAt(n)->utcStamp, expected.utcStamp.substr(0, 19) + ".000 UTC");
    }
  }
}

}  // namespace
}  // namespace kwel
