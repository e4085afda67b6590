// SPDX-License-Identifier: GPL-3.0-or-later
// The way from a source's bytes to the decoder and the recording: any
// chunking gives the records of the file, arrival stamps where the source
// has none, the recording read as a file gives the records seen live.
#include "decode/live_stream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "decode/frame_buffer.h"
#include "live_fixtures.h"

namespace kwel {
namespace {

using test::Bytes;

class ByteSink : public StreamSink {
 public:
  void write(std::span<const std::uint8_t> written) override {
    bytes.insert(bytes.end(), written.begin(), written.end());
  }
  Bytes bytes;
};

// One live session over input cut at random, the clock a millisecond on per
// read.
struct Session {
  RecordStore store;
  DecodeListener quiet;
  LiveStream stream{store, quiet};
  ByteSink recording;
  std::int64_t now = 1'390'134'896'000;

  Session() {
    stream.setSink(&recording);
    stream.start();
  }
  void feed(const Bytes& input, std::mt19937& random, std::size_t largest) {
    std::uniform_int_distribution<std::size_t> pieceSize(1, largest);
    for (std::size_t start = 0; start < input.size();) {
      const std::size_t size = std::min(pieceSize(random), input.size() - start);
      stream.take(std::span(input).subspan(start, size), ++now);
      start += size;
    }
  }
};

TEST(LiveStream, AStampedCaptureIsRecordedAsItCameInAnyChunking) {
  const Bytes capture = test::onePassCapture();
  const std::vector<TelemetryRecord> expected = test::recordsOfFile(capture);
  ASSERT_GT(expected.size(), 20u);
  std::mt19937 random(3);
  for (const std::size_t largest :
       {std::size_t{1}, std::size_t{7}, std::size_t{500}, std::size_t{70000}}) {
    SCOPED_TRACE(largest);
    Session session;
    session.feed(capture, random, largest);
    session.stream.finish();
    EXPECT_EQ(session.recording.bytes, capture);  // the source's own stamps: nothing added
    test::expectSameRecords(test::recordsOf(session.store), expected);
    EXPECT_TRUE(session.stream.sourceStamps());
  }
}

TEST(LiveStream, RadioFramesWithoutStampsGetTheirArrivalTime) {
  const Bytes frames = test::onePassRadioFrames();
  std::mt19937 random(5);
  Session session;
  session.feed(frames, random, 300);
  session.stream.finish();
  const std::vector<TelemetryRecord> live = test::recordsOf(session.store);
  ASSERT_GT(live.size(), 20u);
  for (const TelemetryRecord& record : live) {
    EXPECT_TRUE(record.utcStamp.starts_with("2014-01-19 ")) << record.utcStamp;
    EXPECT_TRUE(record.utcStamp.ends_with(" UTC")) << record.utcStamp;
  }
  EXPECT_NE(live.front().utcStamp, live.back().utcStamp);
  // The recording holds the added stamps, so it reads back as seen live.
  test::expectSameRecords(test::recordsOfFile(session.recording.bytes), live);
  // One added stamp before every radio frame.
  EXPECT_EQ(session.stream.counts().frames, 2 * session.stream.framesReceived());
  EXPECT_FALSE(session.stream.sourceStamps());
}

TEST(LiveStream, AStampFromTheSourceEndsTheArrivalStamps) {
  const Bytes frames = test::onePassRadioFrames();
  const Bytes stamp = {kFend, 9, '1', ' ', 'U', 'T', 'C', kFend};
  Bytes input = frames;
  input.insert(input.end(), stamp.begin(), stamp.end());
  input.insert(input.end(), frames.begin(), frames.end());
  std::mt19937 random(9);
  Session session;
  session.feed(input, random, 64);
  session.stream.finish();
  const std::vector<TelemetryRecord> live = test::recordsOf(session.store);
  ASSERT_EQ(live.size() % 2, 0u);
  EXPECT_NE(live[live.size() / 2 - 1].utcStamp, "1 UTC");
  EXPECT_EQ(live[live.size() / 2].utcStamp, "1 UTC");
  EXPECT_EQ(live.back().utcStamp, "1 UTC");
  test::expectSameRecords(test::recordsOfFile(session.recording.bytes), live);
}

TEST(LiveStream, AFrameCutByALostConnectionIsNeitherDecodedNorRecorded) {
  const Bytes frames = test::onePassRadioFrames();
  const std::vector<TelemetryRecord> whole = test::recordsOfFile(frames);
  // The first connection breaks in the middle of the first beacon.
  const std::size_t beaconStart = [&] {
    for (std::size_t i = 1; i + 1 < frames.size(); ++i) {  // not the first frame
      // Only beacons run beyond 265 bytes.
      if (frames[i] == kFend && frames[i + 1] == 0 && i + 300 < frames.size() &&
          std::find(frames.begin() + static_cast<long>(i) + 1,
                    frames.begin() + static_cast<long>(i) + 266,
                    kFend) == frames.begin() + static_cast<long>(i) + 266)
        return i;
    }
    return std::size_t{0};
  }();
  ASSERT_GT(beaconStart, 0u);
  Session session;
  session.stream.take(std::span(frames).first(beaconStart + 100), 1000);
  session.stream.dropFrameInProgress();
  EXPECT_EQ(session.stream.framesCut(), 1);
  session.stream.take(frames, 2000);  // the second connection sends everything
  session.stream.finish();
  const std::vector<TelemetryRecord> live = test::recordsOf(session.store);
  EXPECT_EQ(live.size(),
            test::recordsOfFile(std::span(frames).first(beaconStart)).size() + whole.size());
  test::expectSameRecords(test::recordsOfFile(session.recording.bytes), live);
  // Had the cut frame been recorded, its bytes would be there twice.
  const Bytes cut(frames.begin() + static_cast<long>(beaconStart),
                  frames.begin() + static_cast<long>(beaconStart + 100));
  const Bytes& recorded = session.recording.bytes;
  int copies = 0;
  for (auto at = recorded.begin();
       (at = std::search(at, recorded.end(), cut.begin(), cut.end())) != recorded.end(); ++at)
    ++copies;
  EXPECT_EQ(copies, 1);
}

TEST(LiveStream, JunkOverlongFramesAndAFrameLeftOpenReadBackAsSeenLive) {
  const Bytes frames = test::onePassRadioFrames();
  Bytes input = {0x0D, 0x0A, 0x55};  // before the first FEND
  input.insert(input.end(), frames.begin(), frames.begin() + static_cast<long>(frames.size() / 2));
  input.insert(input.end(), {kFend, kFend, 0x00});
  input.insert(input.end(), 3 * kMaxFrameBytes, 0x41);  // no FEND for 192 KiB
  input.insert(input.end(), frames.begin(), frames.end());
  input.insert(input.end(), {kFend, 9, 'e', 'n', 'd', ' ', 'U', 'T', 'C'});  // left open
  std::mt19937 random(13);
  Session session;
  session.feed(input, random, 5000);
  session.stream.finish();
  EXPECT_EQ(session.stream.counts().overlongFrames, 1);
  const std::vector<TelemetryRecord> live = test::recordsOf(session.store);
  test::expectSameRecords(test::recordsOfFile(session.recording.bytes), live);
  EXPECT_GT(live.size(), test::recordsOfFile(frames).size());
}

// A recording continued by a second session is read as one file: how the
// first session ended and how the second began must not join a frame of
// the one to bytes of the other.
TEST(LiveStream, ARecordingContinuedByAnotherSessionReadsBackAsSeenLive) {
  const Bytes frames = test::onePassRadioFrames();
  // A beacon after the first frame: a frame beyond 260 bytes.
  std::size_t beacon = 0;
  for (std::size_t at = 0, start = 0; at < frames.size(); ++at) {
    if (frames[at] != kFend) continue;
    if (start > 0 && at - start > 260) {
      beacon = start;
      break;
    }
    start = at;
  }
  ASSERT_GT(beacon, 0u);
  const Bytes uptoBeacon(frames.begin(), frames.begin() + static_cast<long>(beacon));
  // Whole but for its closing FEND: decoded live as cut off, it would be a
  // beacon once a later FEND closed it in the file.
  std::size_t beaconEnd = beacon + 1;
  while (frames[beaconEnd] != kFend) ++beaconEnd;
  const Bytes openBeacon(frames.begin(), frames.begin() + static_cast<long>(beaconEnd));
  Bytes overlong = uptoBeacon;
  overlong.insert(overlong.end(), {kFend, 0x00});
  overlong.insert(overlong.end(), kMaxFrameBytes + 10, 0x41);
  // The second session starts in the middle of a beacon: its tail comes
  // before the first FEND.
  const Bytes tail(frames.begin() + static_cast<long>(beacon) + 1, frames.end());

  struct Case {
    const char* name;
    const Bytes& first;
    const Bytes& second;
  };
  const Case cases[] = {
      {"the first ends on a beacon without its closing FEND", openBeacon, frames},
      {"the first ends in an over-long frame", overlong, frames},
      {"the second starts in the middle of a beacon", frames, tail},
      {"both", openBeacon, tail},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ByteSink recording;
    std::vector<TelemetryRecord> live;
    std::int64_t beacons = 0;
    std::int64_t overlongFrames = 0;
    for (const Bytes* input : {&c.first, &c.second}) {
      RecordStore store;
      DecodeListener quiet;
      LiveStream stream(store, quiet);
      stream.setSink(&recording);
      stream.start();
      stream.take(*input, 1'390'134'896'000);
      stream.finish();
      const std::vector<TelemetryRecord> seen = test::recordsOf(store);
      live.insert(live.end(), seen.begin(), seen.end());
      beacons += stream.counts().beacons;
      overlongFrames += stream.counts().overlongFrames;
    }
    RecordStore file;
    DecodeListener quiet;
    CaptureLoad load(file, quiet);
    load.decodeCaptureBytes(recording.bytes);
    EXPECT_EQ(load.counts().beacons, beacons);
    EXPECT_EQ(load.counts().overlongFrames, overlongFrames);
    test::expectSameRecords(test::recordsOf(file), live);
  }
}

}  // namespace
}  // namespace kwel
