// SPDX-License-Identifier: GPL-3.0-or-later
// Frame classification: the satellite test, station stamps, text messages,
// beacons and the link summary.
#include "decode/frame_classifier.h"

#include <gtest/gtest.h>

#include <random>

#include "capture_generator.h"
#include "frame_fixtures.h"

namespace kwel {
namespace {

using test::Bytes;
using test::frameOf;

// Fixture that keeps one StationValues, RecordStore and listener for a whole test, so a stamp set
// by one classify call is still in force for the frames classified after it.
class FrameClassifierTest : public ::testing::Test {
 protected:
  // The same flag reaches frameOf negated and classifyFrame as is, so the built frame and the
  // classifier always agree on whether the end of the file cut the frame off.
  void classify(const Bytes& content, bool atEndOfFile = false) {
    classifyFrame(frameOf(content, !atEndOfFile), atEndOfFile, station, store, listener);
  }

  StationValues station;
  RecordStore store;
  test::RecordingListener listener;
};

// The satellite test is a substring test on the call text: "QB7TRW-15" passes because it begins
// with "QB7TRW-1", while "QB7TRW" (SSID 0), "QB7TRW-2" and the lower-case call do not contain it.
TEST(SourceCall, OnlyTheSatellitesCallPassesTheSatelliteTest) {
  struct CallCase {
    const char* call;
    int ssid;
    const char* expected;
    bool satellite;
  };
  const CallCase cases[] = {
      {"QB7TRW", 1, "QB7TRW-1", true},
      // Its text contains "QB7TRW-1", as the satellite test asks.
      {"QB7TRW", 10, "QB7TRW-10", true},
      {"QB7TRW", 15, "QB7TRW-15", true},
      {"QB7TRW", 0, "QB7TRW", false},
      {"QB7TRW", 2, "QB7TRW-2", false},
      {"qb7trw", 1, "qb7trw-1", false},
      {"QZ4M", 3, "QZ4M-3", false},  // blank padding trimmed
  };
  for (const CallCase& c : cases) {
    SCOPED_TRACE(c.expected);
    const Bytes content = test::textContent("Thello", c.call, c.ssid);
    EXPECT_EQ(sourceCall(frameOf(content)), c.expected);

    // Fresh station, store and listener for each case, so a text event from an earlier case cannot
    // be counted here.
    StationValues station;
    RecordStore store;
    test::RecordingListener listener;
    classifyFrame(frameOf(content), false, station, store, listener);
    EXPECT_EQ(listener.of("text").size(), c.satellite ? 1u : 0u);
  }
}

// The expected values show blanks, tabs and newlines inside the number being skipped ("1 2 3"
// gives 123, "- 5" gives -5), a comma ending the number whatever the locale ("3,5" gives 3), while
// a carriage return, no digits at all, or an overflowing "1e999" give 0.
TEST(StampNumber, ReadsTheLeadingNumberWhateverTheLocale) {
  struct NumberCase {
    const char* part;
    double value;
  };
  const NumberCase cases[] = {
      {"123.4", 123.4}, {" 12.5 ", 12.5}, {"1", 1},     {"-1.5e2", -150}, {"+7", 7}, {"2E+2", 200},
      {"1 2 3", 123},   {"\t4\n", 4},     {"- 5", -5},  {".5", 0.5},      {"5.", 5}, {"12abc", 12},
      {"1.2.3", 1.2},   {"3,5", 3},       {"1e", 1},    {"abc", 0},       {"", 0},   {"-", 0},
      {".", 0},         {"\r5", 0},       {"1e999", 0},  // beyond a double: no usable number
  };
  for (const NumberCase& c : cases) {
    EXPECT_EQ(stampNumber(c.part), c.value) << '"' << c.part << '"';
  }
}

// az, el and illum are the station values expected after classification; events are the listener's
// expected notifications, in order.
struct StampCase {
  const char* name;
  Bytes content;  // the whole frame, command byte included
  bool atEndOfFile;
  std::string stampText;
  double az, el, illum;
  std::vector<std::string> events;
};

TEST_F(FrameClassifierTest, StationStamps) {
  // Laid out by hand: clang-format would give every value of a case its own line.
  // clang-format off
  const StampCase cases[] = {
      {"a full stamp",
       test::stationContent("2014-01-19 12:34:56.789 UTC;123.4;12.5;1"), false,
       "2014-01-19 12:34:56.789 UTC", 123.4, 12.5, 1,
       {"stamp:2014-01-19 12:34:56.789 UTC"}},
      {"no UTC: the text empties, the values stay",
       test::stationContent("12:00;1;2;3"), false, "", 10, 20, 30, {}},
      {"utc in lower case is no stamp", test::stationContent("12:00 utc;1;2;3"), false, "", 10,
       20, 30, {}},
      {"one part after the time changes azimuth only", test::stationContent("12:00 UTC;200"),
       false, "12:00 UTC", 200, 20, 30, {"stamp:12:00 UTC"}},
      {"parts after the fourth are ignored", test::stationContent("T UTC;1;2;3;4;5"), false,
       "T UTC", 1, 2, 3, {"stamp:T UTC"}},
      {"UTC after the first ;", test::stationContent("12:00;UTC;7"), false, "12:00", 0, 7, 30,
       {"stamp:12:00"}},
      {"cut off by the end of the file: runs to its last byte",
       test::stationContent("12:00 UTC;5;6;7"), true, "12:00 UTC", 5, 6, 7,
       {"stamp:12:00 UTC"}},
      {"Latin-1 bytes are kept", test::stationContent("12:00 UTC \xB0;1"), false,
       "12:00 UTC \xB0", 1, 20, 30, {"stamp:12:00 UTC \xB0"}},
      {"a frame of the satellite with command 9 is a stamp only",
       [] {
         // A satellite beacon with a 'T' at position 39 would also pass the text test; with
         // command byte 9 it must give neither a text nor a record, only the stamp path, and
         // having no "UTC" it empties the stamp text.
         Bytes beacon = test::beaconContent();
         beacon[0] = 9;
         test::setAt(beacon, 39, {'T'});
         return beacon;
       }(),
       false, "", 10, 20, 30, {}},
  };
  // clang-format on
  for (const StampCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case starts from the same known values, so 10, 20 and 30 in an expectation mean "left
    // unchanged", e.g. "12:00 UTC;200" sets azimuth to 200 and keeps elevation 20 and illumination
    // 30.
    station = {"earlier", 10, 20, 30};
    listener.events.clear();
    classify(c.content, c.atEndOfFile);
    EXPECT_EQ(station.stampText, c.stampText);
    EXPECT_EQ(station.az, c.az);
    EXPECT_EQ(station.el, c.el);
    EXPECT_EQ(station.illum, c.illum);
    EXPECT_EQ(listener.events, c.events);
    // No stamp case, the satellite frame included, may add a record.
    EXPECT_EQ(store.recordCount(), 0);
  }
}

// The binary time form is taken only at the exact length of timeStampContent: 1'390'134'896'789 ms
// gives 2014-01-19 12:34:56.789 UTC, while 253'402'300'800'000, the first millisecond of year
// 10000, is a BadTimeStamp that leaves "earlier" and notifies nothing.
TEST_F(FrameClassifierTest, ReceptionTimesOfSdrDecoders) {
  struct TimeCase {
    const char* name;
    Bytes content;
    FrameKind kind;
    std::string stampText;
    std::vector<std::string> events;
  };
  // Contents one byte shorter and one byte longer than the binary time, to show they fall back to
  // station text.
  Bytes sevenBytes = test::timeStampContent(1);
  sevenBytes.pop_back();
  Bytes nineBytes = test::timeStampContent(1);
  nineBytes.push_back(0);
  const TimeCase cases[] = {
      {"the epoch",
       test::timeStampContent(0),
       FrameKind::TimeStamp,
       "1970-01-01 00:00:00.000 UTC",
       {"stamp:1970-01-01 00:00:00.000 UTC"}},
      {"during a pass",
       test::timeStampContent(1'390'134'896'789),
       FrameKind::TimeStamp,
       "2014-01-19 12:34:56.789 UTC",
       {"stamp:2014-01-19 12:34:56.789 UTC"}},
      {"a leap day",
       test::timeStampContent(951'827'696'001),
       FrameKind::TimeStamp,
       "2000-02-29 12:34:56.001 UTC",
       {"stamp:2000-02-29 12:34:56.001 UTC"}},
      {"the last millisecond of 9999",
       test::timeStampContent(253'402'300'799'999),
       FrameKind::TimeStamp,
       "9999-12-31 23:59:59.999 UTC",
       {"stamp:9999-12-31 23:59:59.999 UTC"}},
      {"year 10000: no time, the stamp stays",
       test::timeStampContent(253'402'300'800'000),
       FrameKind::BadTimeStamp,
       "earlier",
       {}},
      {"all bits set",
       test::timeStampContent(~std::uint64_t{0}),
       FrameKind::BadTimeStamp,
       "earlier",
       {}},
      {"eight bytes holding UTC are a station text",
       test::stationContent("1 UTC;2;"),
       FrameKind::StationStamp,
       "1 UTC",
       {"stamp:1 UTC"}},
      {"seven bytes are a text without UTC", sevenBytes, FrameKind::StationStamp, "", {}},
      {"nine bytes are a text without UTC", nineBytes, FrameKind::StationStamp, "", {}},
  };
  for (const TimeCase& c : cases) {
    SCOPED_TRACE(c.name);
    station = {"earlier", 10, 20, 30};
    listener.events.clear();
    const FrameKind kind = classifyFrame(test::frameOf(c.content), false, station, store, listener);
    EXPECT_EQ(kind, c.kind);
    EXPECT_EQ(station.stampText, c.stampText);
    EXPECT_EQ(listener.events, c.events);
    // Only the "UTC" text sets the angles and the illumination.
    if (c.kind != FrameKind::StationStamp) {
      EXPECT_EQ(station.az, 10);
      EXPECT_EQ(station.el, 20);
      EXPECT_EQ(station.illum, 30);
    }
  }
}

// The first 1000 times step by 86'399'999 ms, one ms short of a day, so each lands a millisecond
// earlier in its day (i = 1 gives 1970-01-01 23:59:59.999); the rest are random up to the last
// millisecond of 9999.
TEST(FormatReceptionTime, AgreesWithTheCalendarOfTheStandardLibrary) {
  std::mt19937_64 random(7);
  std::uniform_int_distribution<std::uint64_t> anyTime(0, 253'402'300'799'999);
  std::string text;
  text.reserve(kFrameCapacity);
  for (int i = 0; i < 20000; ++i) {
    const std::uint64_t ms =
        i < 1000 ? static_cast<std::uint64_t>(i) * 86'399'999 : anyTime(random);
    ASSERT_TRUE(formatReceptionTime(ms, text)) << ms;
    ASSERT_EQ(text, generator::formatStampTime(static_cast<std::int64_t>(ms))) << ms;
  }
}

// Each message carries the stamp in force when its frame came: a stamp text
// without "UTC" empties it, a time beyond 9999 leaves the one before.
TEST_F(FrameClassifierTest, TextMessagesCarryTheStampInForce) {
  classify(test::textContent("Tbefore any stamp"));
  classify(test::stationContent("2014-01-19 12:34:56.789 UTC;1;2;3"));
  classify(test::textContent("Tfirst"));
  classify(test::timeStampContent(253'402'300'800'000));
  classify(test::textContent("Tsecond"));
  classify(test::timeStampContent(1'390'134'900'000));
  classify(test::textContent("Tthird"));
  classify(test::stationContent("no time here"));
  classify(test::textContent("Tfourth"));
  // Spaces come out as dots, the same rule that dots 0x20 in the unprintable test below.
  EXPECT_EQ(listener.of("text"), (std::vector<std::string>{"Tbefore.any.stamp", "Tfirst", "Tsecond",
                                                           "Tthird", "Tfourth"}));
  // One stamp per text, in order: none before any stamp, the station stamp kept across the
  // year-10000 time, the binary time 1'390'134'900'000 giving 12:35:00.000, and the text without
  // "UTC" emptying it.
  EXPECT_EQ(listener.messageStamps, (std::vector<std::string>{"", "2014-01-19 12:34:56.789 UTC",
                                                              "2014-01-19 12:34:56.789 UTC",
                                                              "2014-01-19 12:35:00.000 UTC", ""}));
}

TEST_F(FrameClassifierTest, TextMessagesRunFromPosition39AndDotTheUnprintable) {
  // Per the expected text, 0x7F, 0x8F and '!' pass unchanged while 0x20, 0x90 and 0xFF become
  // dots.
  classify(test::textContent("T\x7F\x8F\x20\x90!\xFF"));
  classify(test::textContent("T"));  // reaches position 39 exactly
  EXPECT_EQ(listener.of("text"), (std::vector<std::string>{"T\x7F\x8F..!.", "T"}));

  listener.events.clear();
  // A text frame needs a byte at position 39, and one cut off by the end of the file gives no text
  // either.
  Bytes shortFrame = test::textContent("");  // ends at position 38
  classify(shortFrame);
  classify(test::textContent("Tcut off"), true);
  EXPECT_TRUE(listener.events.empty());
}

TEST_F(FrameClassifierTest, ABeaconBecomesARecordWithTheStationValues) {
  // These station values must be copied into the record: the stamp as utcStamp and the azimuth as
  // values[100].
  station = {"2014-01-19 12:34:56.789 UTC", 123.4, 12.5, 87};
  Bytes beacon = test::beaconContent();
  test::setAt(beacon, 47, {150});
  classify(beacon);

  ASSERT_EQ(store.recordCount(), 1);
  const TelemetryRecord& record = *store.recordAt(1);
  EXPECT_EQ(record.utcStamp, "2014-01-19 12:34:56.789 UTC");
  EXPECT_EQ(record.values[0], 0);  // decoded: 150 / 2 - 75
  EXPECT_EQ(record.values[100], 123.4);
  const std::string dump = hexDump(record);
  // One three-character entry ("XX ") for the opening C0 and one for each of the 266 positions,
  // the last being the closing C0.
  EXPECT_EQ(dump.size(), 3u + 266u * 3u);
  EXPECT_TRUE(dump.starts_with("C0 00 A2 B4 68 9A 40 40 60 A2 84 6E A8 A4 AE 62 03 CC 45 "));
  EXPECT_TRUE(dump.ends_with(" 00 C0 "));
  EXPECT_EQ(listener.events,
            (std::vector<std::string>{
                "link:QB7TRW-1>QZ4M-X-1>UI,?,CC - IP: UDP, Source: 192.168.1.10, Dest: 10.0.0.1"}));
}

TEST_F(FrameClassifierTest, OnlyWholeBeaconsOfTheSatelliteAreRecorded) {
  struct BeaconCase {
    const char* name;
    Bytes content;
    bool atEndOfFile;
  };
  // Each case runs on the shared fixture, so the zero counts also show that no earlier rejected
  // case left a record or a link event behind.
  const BeaconCase rejected[] = {
      {"one field byte short",
       [] {
         Bytes b = test::beaconContent();
         b.pop_back();
         return b;
       }(),
       false},
      {"cut off by the end of the file", test::beaconContent(), true},
      {"from another station", test::beaconContent("QZ4M", 1), false},
      {"marker other than 1",
       [] {
         Bytes b = test::beaconContent();
         b[45] = 2;
         return b;
       }(),
       false},
  };
  for (const BeaconCase& c : rejected) {
    SCOPED_TRACE(c.name);
    classify(c.content, c.atEndOfFile);
    EXPECT_EQ(store.recordCount(), 0);
    EXPECT_TRUE(listener.events.empty());
  }
}

// Order matters here: the text event comes before the beacon's link summary, and the frame is
// still recorded.
TEST_F(FrameClassifierTest, AFramePassingBothTestsIsATextAndThenABeacon) {
  Bytes frame = test::beaconContent();
  test::setAt(frame, 39, {'T', 'x'});
  classify(frame);
  ASSERT_EQ(listener.events.size(), 2u);
  EXPECT_TRUE(listener.events[0].starts_with("text:Tx"));
  EXPECT_TRUE(listener.events[1].starts_with("link:"));
  EXPECT_EQ(store.recordCount(), 1);
}

TEST_F(FrameClassifierTest, LongBeaconsKeep512PositionsInTheirHexDump) {
  Bytes beacon = test::beaconContent();
  // A 600-byte beacon; its dump stops at 512 positions, the same capacity the deframer keeps.
  beacon.resize(600, 0x55);
  classify(beacon);
  ASSERT_EQ(store.recordCount(), 1);
  EXPECT_EQ(hexDump(*store.recordAt(1)).size(), 3u + 512u * 3u);
}

TEST_F(FrameClassifierTest, BeaconsBeyondTheStoreAreCountedNotStored) {
  // Fill the store until appendRecord refuses, so the next beacon can only be dropped.
  while (store.appendRecord() != nullptr) {
  }
  const int dropped = store.droppedCount();
  classify(test::beaconContent());
  EXPECT_EQ(store.recordCount(), RecordStore::kCapacity);
  EXPECT_EQ(store.droppedCount(), dropped + 1);
  // A dropped beacon still produces its link summary; only the record is lost, counted in
  // droppedCount.
  EXPECT_EQ(listener.of("link").size(), 1u);  // the frame was still read
}

}  // namespace
}  // namespace kwel
