// SPDX-License-Identifier: GPL-3.0-or-later
// Reading whole captures: framing as files come, station values across the
// files of a load and where they came from, the store's limit, stopping, and
// files that fail.
#include "decode/capture_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <optional>
#include <random>

#include "fifo_watch.h"
#include "frame_fixtures.h"
#include "vector_upper_state.h"

namespace kwel {
namespace {

using test::Bytes;
using test::concat;
using test::kissFrame;
using test::repeat;

Bytes beaconWith(std::uint8_t temperatureByte) {
  Bytes beacon = test::beaconContent();
  test::setAt(beacon, 47, {temperatureByte});
  // Field bytes that must be escaped on the way.
  test::setAt(beacon, 100, {kFend, kFesc, kFend});
  return beacon;
}

Bytes stamp(std::string_view text) {
  return kissFrame(test::stationContent(text));
}

class CaptureReaderTest : public ::testing::Test {
 protected:
  FileReadResult decode(const Bytes& bytes) { return load.decodeCaptureBytes(bytes); }

  RecordStore store;
  test::RecordingListener listener;
  CaptureLoad load{store, listener};
};

struct StreamCase {
  const char* name;
  Bytes bytes;
  int records;
  std::vector<std::string> stamps;
};

TEST_F(CaptureReaderTest, Streams) {
  const Bytes beacon = kissFrame(beaconWith(150));
  const Bytes bare = test::kissEscape(beaconWith(150));
  Bytes headOfBeacon = test::beaconContent();  // marker at 46, but no fields
  headOfBeacon.resize(50);
  const StreamCase cases[] = {
      {"empty file", {}, 0, {}},
      {"doubly delimited", concat({stamp("1 UTC;1;2;3"), beacon, beacon}), 2, {"1 UTC"}},
      {"one FEND shared between frames",
       concat({{kFend}, bare, {kFend}, bare, {kFend}, bare, {kFend}}),
       3,
       {}},
      {"CR LF between frames", concat({beacon, {0x0D, 0x0A}, beacon, beacon}), 3, {}},
      {"an empty frame after a beacon adds no copy", concat({beacon, {kFend, kFend}}), 1, {}},
      {"the last byte closes a beacon", concat({{0x0D}, beacon}), 1, {}},
      {"a beacon cut off by the end", concat({beacon, {kFend}, bare}), 1, {}},
      {"a stamp cut off by the end runs to the last byte",
       concat({beacon, {kFend, 9}, test::bytesOf("2 UTC;4")}),
       1,
       {"2 UTC"}},
      // A short frame of the satellite after a beacon: its marker byte is
      // its own, the missing fields are not the beacon's.
      {"a short frame after a beacon is judged on its own bytes",
       concat({beacon, kissFrame(headOfBeacon)}),
       1,
       {}},
  };
  for (const StreamCase& c : cases) {
    SCOPED_TRACE(c.name);
    store.resetRecords();
    listener.events.clear();
    const FileReadResult result = decode(c.bytes);
    EXPECT_TRUE(result.ok);
    EXPECT_FALSE(result.stopped);
    EXPECT_EQ(store.recordCount(), c.records);
    EXPECT_EQ(listener.of("stamp"), c.stamps);
    EXPECT_EQ(listener.events.front(), "started");
    EXPECT_EQ(listener.events.back(), "finished");
    for (int n = 1; n <= store.recordCount(); ++n) {
      EXPECT_EQ(store.recordAt(n)->values, store.recordAt(1)->values) << "record " << n;
    }
  }
}

TEST_F(CaptureReaderTest, AnglesStartAtZeroWithEachFileAndTheStampLastsTheLoad) {
  decode(concat({stamp("12:00 UTC;100;20;87"), kissFrame(beaconWith(1))}));
  decode(kissFrame(beaconWith(2)));  // second file of the same load
  ASSERT_EQ(store.recordCount(), 2);
  EXPECT_EQ(store.recordAt(1)->utcStamp, "12:00 UTC");
  EXPECT_EQ(store.recordAt(1)->values[100], 100);
  EXPECT_EQ(store.recordAt(1)->values[102], 87);
  EXPECT_EQ(store.recordAt(2)->utcStamp, "12:00 UTC");
  EXPECT_EQ(store.recordAt(2)->values[100], 0);
  EXPECT_EQ(store.recordAt(2)->values[100], 0);

  // A new load (a new Open) never sees the stamp of an earlier one.
  store.resetRecords();
  CaptureLoad next(store, listener);
  next.decodeCaptureBytes(kissFrame(beaconWith(2)));
  ASSERT_EQ(store.recordCount(), 1);
  EXPECT_EQ(store.recordAt(1)->utcStamp, "");
}

TEST_F(CaptureReaderTest, EveryFrameAndSkippedStretchIsReported) {
  decode(concat({{0x0D, 0x0A}, kissFrame(beaconWith(1)), stamp("x UTC;1"), {0x55}}));
  EXPECT_EQ(listener.framesDone, 4);  // stretch, beacon, stamp, cut-off frame
}

TEST_F(CaptureReaderTest, AListenerCanStopTheFile) {
  listener.stopAfterFrames = 2;
  const FileReadResult result = decode(repeat(kissFrame(beaconWith(1)), 5));
  EXPECT_TRUE(result.stopped);
  EXPECT_EQ(store.recordCount(), 2);
  EXPECT_EQ(listener.events.back(), "finished");
}

TEST_F(CaptureReaderTest, BeaconsBeyondTheStoreAreCountedAndReadingGoesOn) {
  const int extra = 5;
  decode(concat(
      {repeat(kissFrame(beaconWith(1)), RecordStore::kCapacity + extra), stamp("late UTC;1;2;3")}));
  EXPECT_EQ(store.recordCount(), RecordStore::kCapacity);
  EXPECT_EQ(store.droppedCount(), extra);
  EXPECT_EQ(listener.of("stamp"), std::vector<std::string>{"late UTC"});
}

TEST_F(CaptureReaderTest, ReceptionTimesStampTheBeaconsAfterThem) {
  // 0xC0 and 0xDB among the time's bytes arrive escaped.
  const std::uint64_t escapedTime = 0x0000'0143'C0DB'0000;
  decode(concat({stamp("x UTC;100;20;87"), kissFrame(test::timeStampContent(1'390'134'896'789)),
                 kissFrame(beaconWith(1)), kissFrame(test::timeStampContent(escapedTime)),
                 kissFrame(beaconWith(2)), kissFrame(test::timeStampContent(253'402'300'800'000)),
                 kissFrame(beaconWith(3))}));
  ASSERT_EQ(store.recordCount(), 3);
  EXPECT_EQ(store.recordAt(1)->utcStamp, "2014-01-19 12:34:56.789 UTC");
  EXPECT_EQ(store.recordAt(1)->values[100], 100);  // the angles of the text stamp stay
  EXPECT_EQ(store.recordAt(1)->values[102], 87);
  EXPECT_EQ(store.recordAt(2)->utcStamp, "2014-01-23 20:46:54.464 UTC");
  EXPECT_EQ(store.recordAt(3)->utcStamp, "2014-01-23 20:46:54.464 UTC");
  EXPECT_EQ(load.counts().badTimeStamps, 1);
  EXPECT_EQ(load.counts().beacons, 3);
  EXPECT_EQ(load.counts().frames, 7);
}

TEST_F(CaptureReaderTest, FramesBeyond64KiBAreDroppedAndCounted) {
  const Bytes overlong = concat({{kFend, 0x00}, Bytes(kMaxFrameBytes, 0x41), {kFend}});
  // A beacon padded to the limit with its escapes.
  const Bytes escapedBeacon = test::kissEscape(beaconWith(1));
  const Bytes justFits =
      concat({{kFend}, escapedBeacon, Bytes(kMaxFrameBytes - escapedBeacon.size(), 0x41), {kFend}});
  // An overlong run of escapes is measured as it came, not as unescaped.
  const Bytes escapes =
      concat({{kFend, 0x00}, repeat({kFesc, kTfend}, kMaxFrameBytes / 2), {kFend}});
  decode(concat({overlong, justFits, escapes, kissFrame(beaconWith(2)), overlong}));
  EXPECT_EQ(load.counts().overlongFrames, 3);
  EXPECT_EQ(store.recordCount(), 2);
  // The last one, cut off by the end, is dropped as well.
  decode(concat({kissFrame(beaconWith(1)), {kFend}, Bytes(kMaxFrameBytes + 1, 0x41)}));
  EXPECT_EQ(load.counts().overlongFrames, 4);
}

// Computed station values as a test sees them: each question noted, the
// rows set to 1, 2, 3, and no answer for the time it cannot do.
class NotingValueSource : public StationValueSource {
 public:
  static constexpr std::int64_t kUnanswered = 1'390'000'000'000;
  std::vector<std::optional<std::int64_t>> asked;

  bool fillStationValues(std::optional<std::int64_t> receptionMs,
                         TelemetryRecord& record) override {
    asked.push_back(receptionMs);
    if (!receptionMs || *receptionMs == kUnanswered) return false;
    record.values[100] = 1;
    record.values[101] = 2;
    record.values[102] = 3;
    return true;
  }
};

TEST(StationOrigin, OnlyBeaconsNoStationFrameOfTheirFileGaveValuesAreComputed) {
  using Origins = std::vector<StationOrigin>;
  using Times = std::vector<std::optional<std::int64_t>>;
  constexpr std::int64_t kTime = 1'390'134'896'789;  // 2014-01-19 12:34:56.789 UTC
  const Bytes sdrStamp = kissFrame(test::timeStampContent(kTime));
  const Bytes beacon = kissFrame(beaconWith(1));
  struct OriginCase {
    const char* name;
    std::vector<Bytes> files;
    Origins origins;
    Times asked;
  };
  const OriginCase cases[] = {
      {"station frame with values",
       {concat({stamp("2014-01-19 12:34:56 UTC;10;20;30"), beacon})},
       {StationOrigin::Station},
       {}},
      {"station frame with empty values",
       {concat({stamp("2014-01-19 12:34:56 UTC;;;"), beacon})},
       {StationOrigin::Station},
       {}},
      {"SDR time stamp", {concat({sdrStamp, beacon})}, {StationOrigin::Orbit}, {kTime}},
      // As a live session adds it for a source without stamps.
      {"arrival stamp without values",
       {concat({stamp("2014-01-19 12:34:56.789 UTC"), beacon})},
       {StationOrigin::Orbit},
       {kTime}},
      {"values, then a time stamp",
       {concat({stamp("x UTC;10;20;30"), sdrStamp, beacon})},
       {StationOrigin::Station},
       {}},
      {"no stamp at all", {beacon}, {StationOrigin::None}, {std::nullopt}},
      {"a stamp without a time",
       {concat({stamp("noon UTC"), beacon})},
       {StationOrigin::None},
       {std::nullopt}},
      {"no answer for that time",
       {concat({kissFrame(test::timeStampContent(NotingValueSource::kUnanswered)), beacon})},
       {StationOrigin::None},
       {NotingValueSource::kUnanswered}},
      {"the next file starts without station values",
       {concat({stamp("2014-01-19 12:34:56.789 UTC;10;20;30"), beacon}), beacon},
       {StationOrigin::Station, StationOrigin::Orbit},
       {kTime}},
  };
  for (const OriginCase& c : cases) {
    SCOPED_TRACE(c.name);
    RecordStore store;
    test::RecordingListener listener;
    NotingValueSource source;
    CaptureLoad load(store, listener);
    load.setStationValueSource(&source);
    for (const Bytes& file : c.files) load.decodeCaptureBytes(file);
    ASSERT_EQ(store.recordCount(), static_cast<int>(c.origins.size()));
    for (int n = 1; n <= store.recordCount(); ++n) {
      const TelemetryRecord& record = *store.recordAt(n);
      EXPECT_EQ(record.stationOrigin, c.origins[static_cast<std::size_t>(n - 1)]) << n;
      if (record.stationOrigin == StationOrigin::Orbit) {
        EXPECT_EQ(record.values[101], 2);
      } else if (record.stationOrigin == StationOrigin::None) {
        EXPECT_EQ(record.values[101], 0);
      }
    }
    EXPECT_EQ(source.asked, c.asked);

    // Without a source nothing is asked and nothing computed.
    RecordStore plain;
    CaptureLoad without(plain, listener);
    for (const Bytes& file : c.files) without.decodeCaptureBytes(file);
    for (int n = 1; n <= plain.recordCount(); ++n)
      EXPECT_NE(plain.recordAt(n)->stationOrigin, StationOrigin::Orbit);
  }
}

// Computed values are kept as a station frame gives them: the record holds
// what the same values written in a station frame read as, to the bit.
TEST(StationOrigin, ComputedValuesAreKeptAsAStationFrameGivesThem) {
  struct FixedValueSource : StationValueSource {
    std::array<double, 3> values{};
    bool fillStationValues(std::optional<std::int64_t>, TelemetryRecord& record) override {
      std::copy(values.begin(), values.end(), record.values.begin() + 100);
      return true;
    }
  };
  struct RoundingCase {
    std::array<double, 3> computed;
    const char* station;  // what a station frame writes for them
  };
  const RoundingCase cases[] = {
      {{174.09675723, 72.0359441038412, 87.4999}, "174.1;72.0;87"},
      {{0.04, 9.95001, 0.5}, "0.0;10.0;1"},
      // 360 is north again; just below the horizon rounds to a plain 0.
      {{359.96, -0.04, 100}, "0.0;0.0;100"},
      {{180.25, -3.26, 99.6}, "180.3;-3.3;100"},
  };
  const Bytes time = kissFrame(test::timeStampContent(1'390'134'896'789));
  for (const RoundingCase& c : cases) {
    SCOPED_TRACE(c.station);
    RecordStore computed;
    RecordStore received;
    test::RecordingListener listener;
    FixedValueSource source;
    source.values = c.computed;
    CaptureLoad load(computed, listener);
    load.setStationValueSource(&source);
    load.decodeCaptureBytes(concat({time, kissFrame(beaconWith(1))}));
    CaptureLoad plain(received, listener);
    plain.decodeCaptureBytes(concat({stamp(std::string("2014-01-19 12:34:56.789 UTC;") + c.station),
                                     kissFrame(beaconWith(1))}));
    ASSERT_EQ(computed.recordCount(), 1);
    ASSERT_EQ(received.recordCount(), 1);
    ASSERT_EQ(computed.recordAt(1)->stationOrigin, StationOrigin::Orbit);
    for (int row = 100; row <= 102; ++row) {
      const double got = computed.recordAt(1)->values[static_cast<std::size_t>(row)];
      const double read = received.recordAt(1)->values[static_cast<std::size_t>(row)];
      EXPECT_EQ(got, read) << row;
      EXPECT_EQ(std::signbit(got), std::signbit(read)) << row;
    }
  }
}

TEST(StationOrigin, NetworkFramesAreAskedForAtTheirLinesTime) {
  RecordStore store;
  test::RecordingListener listener;
  NotingValueSource source;
  CaptureLoad load(store, listener);
  load.setStationValueSource(&source);
  const std::string text = test::networkLine("2014-01-19 12:34:56", beaconWith(1));
  load.decodeCaptureBytes(Bytes(text.begin(), text.end()));
  ASSERT_EQ(store.recordCount(), 1);
  EXPECT_EQ(store.recordAt(1)->stationOrigin, StationOrigin::Orbit);
  EXPECT_EQ(source.asked, (std::vector<std::optional<std::int64_t>>{1'390'134'896'000}));
}

// Notes what the listener hears, and the records, to compare two loads.
struct LoadTrace {
  std::vector<std::string> events;
  std::vector<TelemetryRecord> records;
  LoadCounts counts;
};

void expectSameLoad(const LoadTrace& fed, const LoadTrace& whole) {
  EXPECT_EQ(fed.events, whole.events);
  ASSERT_EQ(fed.records.size(), whole.records.size());
  for (std::size_t i = 0; i < fed.records.size(); ++i) {
    EXPECT_EQ(fed.records[i].values, whole.records[i].values) << i;
    EXPECT_EQ(fed.records[i].frame, whole.records[i].frame) << i;
    EXPECT_EQ(fed.records[i].utcStamp, whole.records[i].utcStamp) << i;
  }
  EXPECT_EQ(fed.counts.frames, whole.counts.frames);
  EXPECT_EQ(fed.counts.beacons, whole.counts.beacons);
  EXPECT_EQ(fed.counts.overlongFrames, whole.counts.overlongFrames);
  EXPECT_EQ(fed.counts.badTimeStamps, whole.counts.badTimeStamps);
}

LoadTrace traceOf(const RecordStore& store, const test::RecordingListener& listener,
                  const CaptureLoad& load) {
  LoadTrace trace{listener.events, {}, load.counts()};
  for (int n = 1; n <= store.recordCount(); ++n) trace.records.push_back(*store.recordAt(n));
  return trace;
}

TEST(CaptureStream, AnyChunkingGivesTheRecordsOfTheWholeFile) {
  const Bytes bare = test::kissEscape(beaconWith(9));
  const Bytes stream = concat({
      {0x0D, 0x0A},  // junk before the first FEND
      stamp("1 UTC;10;20;30"),
      kissFrame(beaconWith(1)),
      kissFrame(test::timeStampContent(0x0000'0143'C0DB'DBC0)),
      kissFrame(beaconWith(kFend)),
      kissFrame(test::textContent("Thello")),
      {0x55, 0x66},  // junk between frames
      kissFrame(beaconWith(kFesc)),
      {kFend},
      bare,
      {kFend},
      bare,
      {kFend},                                    // shared FENDs
      {kFend, 0x00, kFesc, 0x41, kTfend, kFend},  // a protocol error
      concat({{kFend, 0x00}, Bytes(kMaxFrameBytes + 3, 0x42), {kFend}}),
      kissFrame(test::timeStampContent(~std::uint64_t{0})),
      kissFrame(beaconWith(4)),
      {kFend, 9},
      test::bytesOf("cut UTC;5"),  // cut off by the end
  });
  RecordStore wholeStore;
  test::RecordingListener wholeListener;
  CaptureLoad whole(wholeStore, wholeListener);
  whole.decodeCaptureBytes(stream);
  const LoadTrace expected = traceOf(wholeStore, wholeListener, whole);
  ASSERT_EQ(expected.records.size(), 6u);

  std::mt19937 random(11);
  for (int round = 0; round < 200; ++round) {
    // Mostly small pieces, so that every escape and FEND is cut somewhere.
    const std::size_t largest = round % 4 == 0 ? 70000 : (round % 2 == 0 ? 3 : 300);
    std::uniform_int_distribution<std::size_t> pieceSize(1, largest);
    RecordStore store;
    test::RecordingListener listener;
    CaptureLoad load(store, listener);
    load.startStream();
    for (std::size_t start = 0; start < stream.size();) {
      const std::size_t size = std::min(pieceSize(random), stream.size() - start);
      ASSERT_TRUE(load.feedStream(std::span(stream).subspan(start, size)));
      start += size;
    }
    load.finishStream();
    SCOPED_TRACE(round);
    expectSameLoad(traceOf(store, listener, load), expected);
    if (::testing::Test::HasFailure()) break;
  }
}

TEST(CaptureStream, AListenerCanStopAStream) {
  RecordStore store;
  test::RecordingListener listener;
  listener.stopAfterFrames = 2;
  CaptureLoad load(store, listener);
  load.startStream();
  EXPECT_FALSE(load.feedStream(repeat(kissFrame(beaconWith(1)), 5)));
  EXPECT_EQ(store.recordCount(), 2);
}

class CaptureFileTest : public CaptureReaderTest {
 protected:
  void SetUp() override {
    folder = std::filesystem::temp_directory_path() /
             ("kwel-capture-" +
              std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::create_directories(folder);
  }
  void TearDown() override { std::filesystem::remove_all(folder); }

  std::filesystem::path write(const char* name, const Bytes& bytes) {
    const std::filesystem::path path = folder / name;
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return path;
  }

  std::filesystem::path folder;
};

TEST_F(CaptureFileTest, AFileOfManyBlocksDecodesLikeItsBytes) {
  // Several read blocks, so that frames and escapes straddle block ends.
  const Bytes bytes = concat({stamp("9 UTC;1;2;3"), repeat(kissFrame(beaconWith(7)), 800)});
  ASSERT_GT(bytes.size(), 3u * 64 * 1024);
  const FileReadResult result = load.decodeCaptureFile(write("pass.kss", bytes));
  EXPECT_TRUE(result.ok);
  EXPECT_TRUE(result.error.empty());
  ASSERT_EQ(store.recordCount(), 800);

  RecordStore fromMemory;
  test::RecordingListener quiet;
  CaptureLoad(fromMemory, quiet).decodeCaptureBytes(bytes);
  for (int n = 1; n <= 800; ++n) {
    ASSERT_EQ(store.recordAt(n)->values, fromMemory.recordAt(n)->values) << n;
    ASSERT_EQ(store.recordAt(n)->frame, fromMemory.recordAt(n)->frame) << n;
  }
}

TEST_F(CaptureFileTest, FilesThatCannotBeReadSayWhy) {
  struct FailCase {
    std::filesystem::path path;
    const char* reason;
  };
  const FailCase cases[] = {
      {folder / "missing.kss", "No such file or directory"},
      {folder, "Is a directory"},  // opens, then the first read fails
  };
  for (const FailCase& c : cases) {
    SCOPED_TRACE(c.path.string());
    listener.events.clear();
    const FileReadResult result = load.decodeCaptureFile(c.path);
    EXPECT_FALSE(result.ok);
    EXPECT_FALSE(result.stopped);
    EXPECT_EQ(result.error, c.reason);
    EXPECT_EQ(listener.events, (std::vector<std::string>{"started", "finished"}));
    EXPECT_EQ(store.recordCount(), 0);
  }
}

// Zeros or a run of FENDs hold no frame; the listener hears of every block
// all the same, and can stop there.
TEST_F(CaptureReaderTest, EveryBlockIsReportedWhateverItHolds) {
  struct BlockCounter : test::RecordingListener {
    int blocks = 0;
    int stopAtBlock = -1;
    bool onBlockDone() override { return ++blocks != stopAtBlock; }
  };
  const Bytes tail = repeat(kissFrame(beaconWith(1)), 2);
  for (const std::uint8_t filler : {std::uint8_t{0}, kFend}) {
    SCOPED_TRACE(int{filler});
    const Bytes bytes = concat({Bytes(10 * kReadBlockSize, filler), tail});
    BlockCounter counter;
    RecordStore records;
    FileReadResult result = CaptureLoad(records, counter).decodeCaptureBytes(bytes);
    EXPECT_FALSE(result.stopped);
    EXPECT_EQ(counter.blocks, 11);
    EXPECT_EQ(records.recordCount(), 2);

    BlockCounter stopping;
    stopping.stopAtBlock = 3;
    result = CaptureLoad(records, stopping).decodeCaptureBytes(bytes);
    EXPECT_TRUE(result.stopped);
    EXPECT_EQ(stopping.blocks, 3);
    EXPECT_EQ(stopping.framesDone, 0);
    EXPECT_EQ(stopping.events.back(), "finished");
  }
}

// What runs between two blocks (the window's progress, Qt looking a name
// up) may leave the vector registers' upper halves dirty, and then every SSE
// instruction of the decoder pays on Intel processors: each block, and each
// piece of a stream, is decoded with them clean.
TEST_F(CaptureFileTest, EveryBlockIsDecodedWithTheUpperHalvesClean) {
  if (!test::upperStateWatchable()) GTEST_SKIP() << "no AVX, or no record of the state in use";
  struct DirtyingListener : test::RecordingListener {
    int blocks = 0;
    int framesDirty = 0;
    bool onFrameDone() override {
      if (test::upperHalvesDirty()) ++framesDirty;
      return RecordingListener::onFrameDone();
    }
    bool onBlockDone() override {
      ++blocks;
      test::dirtyUpperHalves();
      return true;
    }
  };
  const Bytes bytes = repeat(kissFrame(beaconWith(7)), 800);
  const std::filesystem::path file = write("pass.kss", bytes);
  for (const bool stream : {false, true}) {
    SCOPED_TRACE(stream ? "a stream in pieces" : "a file");
    DirtyingListener dirtying;
    RecordStore records;
    CaptureLoad reader(records, dirtying);
    test::dirtyUpperHalves();
    ASSERT_TRUE(test::upperHalvesDirty());
    if (stream) {
      reader.startStream();
      for (std::size_t start = 0; start < bytes.size(); start += 5000)
        ASSERT_TRUE(reader.feedStream(
            std::span(bytes).subspan(start, std::min<std::size_t>(5000, bytes.size() - start))));
      reader.finishStream();
    } else {
      ASSERT_TRUE(reader.decodeCaptureFile(file).ok);
    }
    EXPECT_EQ(records.recordCount(), 800);
    EXPECT_GE(dirtying.blocks, 3);
    EXPECT_EQ(dirtying.framesDirty, 0);
  }
}

TEST_F(CaptureFileTest, OnlyRegularFilesWhereAskedAndNothingElseIsOpened) {
  test::WatchedFifo fifo((folder / "pipe.kss").string());
  ASSERT_TRUE(fifo.made());
  std::filesystem::create_symlink("/dev/null", folder / "device.kss");
  const std::filesystem::path refused[] = {folder / "pipe.kss", "/dev/null", folder / "device.kss",
                                           folder};
  for (const std::filesystem::path& path : refused) {
    SCOPED_TRACE(path.string());
    listener.events.clear();
    const FileReadResult result = load.decodeCaptureFile(path, FileKinds::RegularOnly);
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.notRegularFile);
    EXPECT_EQ(listener.events, (std::vector<std::string>{"started", "finished"}));
  }
  EXPECT_FALSE(fifo.wasOpened());

  // A regular file, also through a link, reads as ever; a missing one says why.
  const std::filesystem::path capture = write("pass.kss", kissFrame(beaconWith(7)));
  std::filesystem::create_symlink(capture, folder / "link.kss");
  EXPECT_TRUE(load.decodeCaptureFile(folder / "link.kss", FileKinds::RegularOnly).ok);
  EXPECT_EQ(store.recordCount(), 1);
  const FileReadResult missing =
      load.decodeCaptureFile(folder / "missing.kss", FileKinds::RegularOnly);
  EXPECT_FALSE(missing.notRegularFile);
  EXPECT_EQ(missing.error, "No such file or directory");
  // Without the rule a device is read to its end.
  EXPECT_TRUE(load.decodeCaptureFile("/dev/null").ok);
}

}  // namespace
}  // namespace kwel
