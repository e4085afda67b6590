// Reading whole captures: framing as files come, station values across the
// files of a load, the store's limit, stopping, and files that fail.
#include "capture_reader.h"

#include <gtest/gtest.h>

#include <fstream>

#include "fifo_watch.h"
#include "frame_fixtures.h"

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

Bytes stamp(std::string_view text) { return kissFrame(test::stationContent(text)); }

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
       concat({{kFend}, bare, {kFend}, bare, {kFend}, bare, {kFend}}), 3, {}},
      {"CR LF between frames", concat({beacon, {0x0D, 0x0A}, beacon, beacon}), 3, {}},
      {"an empty frame after a beacon adds no copy", concat({beacon, {kFend, kFend}}), 1, {}},
      {"the last byte closes a beacon", concat({{0x0D}, beacon}), 1, {}},
      {"a beacon cut off by the end", concat({beacon, {kFend}, bare}), 1, {}},
      {"a stamp cut off by the end runs to the last byte",
       concat({beacon, {kFend, 9}, test::bytesOf("2 UTC;4")}), 1, {"2 UTC"}},
      // A short frame of the satellite after a beacon: its marker byte is
      // its own, the missing fields are not the beacon's.
      {"a short frame after a beacon is judged on its own bytes",
       concat({beacon, kissFrame(headOfBeacon)}),
       1, {}},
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
  EXPECT_EQ(store.recordAt(1)->az, 100);
  EXPECT_EQ(store.recordAt(1)->values[102], 87);
  EXPECT_EQ(store.recordAt(2)->utcStamp, "12:00 UTC");
  EXPECT_EQ(store.recordAt(2)->az, 0);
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
  decode(concat({repeat(kissFrame(beaconWith(1)), RecordStore::kCapacity + extra),
                 stamp("late UTC;1;2;3")}));
  EXPECT_EQ(store.recordCount(), RecordStore::kCapacity);
  EXPECT_EQ(store.droppedCount(), extra);
  EXPECT_EQ(listener.of("stamp"), std::vector<std::string>{"late UTC"});
}

class CaptureFileTest : public CaptureReaderTest {
 protected:
  void SetUp() override {
    folder = std::filesystem::temp_directory_path() /
             ("kwel-capture-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::create_directories(folder);
  }
  void TearDown() override { std::filesystem::remove_all(folder); }

  std::filesystem::path write(const char* name, const Bytes& bytes) {
    const std::filesystem::path path = folder / name;
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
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
