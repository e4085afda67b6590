// SPDX-License-Identifier: GPL-3.0-or-later
// The ground-station network's text lines: the frames and times they give,
// every kind of malformed line skipped and counted, any chunking the same as
// the whole, and bounded memory for a line without end.
#include "decode/network_lines.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "network_reading.h"

namespace kwel {
namespace {

// The readings and byte fixtures of network_reading.h.
using namespace test;

Reading lines(std::string_view text, std::size_t piece = 0) {
  NetworkLineReader reader;
  return readAll(reader, text, piece);
}

TEST(NetworkLines, FramesAndTheirTimes) {
  const std::string text = "2014-01-19 10:54:15|" + test::hexDigits(kBeacon) + "\n" +
                           "2014-01-19 10:54:20|a0ff\r\n" +    // lower case, Windows line end
                           "\n  \r\n" +                        // blank lines say nothing
                           "2014-01-19 10:54:25|C0DB  \t\n" +  // blanks after the hex
                           "2014-01-19 10:54:30|01";           // no line end at the end
  const Reading reading = lines(text);
  EXPECT_EQ(reading.skipped(), 0);
  const std::vector<Entry> expected = {
      frameEntry("2014-01-19 10:54:15.000 UTC", kBeacon),
      frameEntry("2014-01-19 10:54:20.000 UTC", {0xA0, 0xFF}),
      frameEntry("2014-01-19 10:54:25.000 UTC", {0xC0, 0xDB}),
      frameEntry("2014-01-19 10:54:30.000 UTC", {0x01}),
  };
  EXPECT_EQ(reading.entries, expected);
  EXPECT_EQ(lines("\xEF\xBB\xBF" + text).entries, expected) << "byte order mark";
}

// The times as the database and as ISO 8601 write them, zones converted to
// UTC; a first line of column names is passed over without a word.
TEST(NetworkLines, TimeSpellingsAndAHeaderLine) {
  struct Case {
    const char* time;
    const char* stamp;
  };
  const Case cases[] = {
      {"2014-01-19 10:54:15", "2014-01-19 10:54:15.000 UTC"},
      {"2014-01-19T10:54:15", "2014-01-19 10:54:15.000 UTC"},
      {"2014-01-19 10:54:15.5", "2014-01-19 10:54:15.500 UTC"},
      {"2014-01-19T10:54:15.123456Z", "2014-01-19 10:54:15.123 UTC"},
      {"2014-01-19T10:54:15z", "2014-01-19 10:54:15.000 UTC"},
      {"2014-01-19T12:54:15+02:00", "2014-01-19 10:54:15.000 UTC"},
      {"2014-01-19 12:54:15.25+0200", "2014-01-19 10:54:15.250 UTC"},
      {"2014-01-19T23:30:00-01:00", "2014-01-20 00:30:00.000 UTC"},
      {"2014-01-20T00:30:00+01", "2014-01-19 23:30:00.000 UTC"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.time);
    const std::string line = std::string(c.time) + "|A0FF\n";
    for (const std::string& header : {std::string(), std::string("timestamp|frame\n"),
                                      std::string("\r\ntime stamp | frame_hex \r\n")}) {
      const Reading reading = lines(header + line + line);
      EXPECT_EQ(reading.skipped(), 0) << header;
      EXPECT_EQ(reading.entries, std::vector<Entry>(2, frameEntry(c.stamp, {0xA0, 0xFF})))
          << header;
    }
  }
  // Names that are no header cost their line.
  for (const char* first : {"timestamp frame\n", "2timestamp|frame\n", "timestamp|frame!\n"})
    EXPECT_EQ(lines(std::string(first) + "2014-01-19 10:54:15|A0\n").skipped(), 1) << first;
}

TEST(NetworkLines, MalformedLinesAreSkippedAndCounted) {
  const char* const bad[] = {
      "2014-01-19 10:54:15|ABC",       // odd number of digits
      "2014-01-19 10:54:15|ABXY",      // not hex
      "2014-01-19 10:54:15|AB CD",     // a gap in the hex
      "2014-01-19 10:54:15|",          // no frame
      "2014-01-19 10:54:15 ABCD",      // no bar
      "2014-02-30 10:54:15|ABCD",      // no such day
      "2014-01-19 25:54:15|ABCD",      // no such hour
      "2014-01-19 10:54|ABCD",         // time too short
      "2014-01-19T10:54:15+25:00|AB",  // no such offset
      "2014-01-19T10:54:15.|AB",       // a point without a fraction
      "2014-01-19 10:54:15.000000000000000000000000000000000000000|AB",  // longer than any time
      "timestamp|frame",            // column names, but not on the first line
      " 2014-01-19 10:54:15|ABCD",  // indented
      ("2014-01-19 10:54:15|AB\xC0"
       "CD"),      // a FEND byte in the text
      "\xEF\xBB",  // half a byte order mark, not at the start
      "x",
  };
  for (const char* line : bad) {
    SCOPED_TRACE(line);
    const std::string text =
        std::string("2014-01-19 10:54:10|AA\n") + line + "\n2014-01-19 10:54:20|BB\n";
    const Reading reading = lines(text);
    EXPECT_EQ(reading.skipped(), 1);
    ASSERT_EQ(reading.frames().size(), 2u);
    EXPECT_EQ(reading.frames()[1], frameEntry("2014-01-19 10:54:20.000 UTC", {0xBB}));
    // The same as the last line of a file without a line end.
    EXPECT_EQ(lines(std::string("2014-01-19 10:54:10|AA\n") + line).skipped(), 1);
  }
}

TEST(NetworkLines, ChunkingDoesNotMatter) {
  std::string text = "\xEF\xBB\xBFtimestamp|frame\r\n";
  std::mt19937 random(7);
  const char* const zones[] = {"", ".5", "Z", ".123+02:00", "-0130"};
  for (int i = 0; i < 200; ++i) {
    const int kind = static_cast<int>(random() % 5);
    text += i % 2 == 0 ? "2014-01-19 10:" : "2014-01-19T10:";
    text += std::to_string(10 + i % 50) + ":1" + std::to_string(i % 10) + zones[i % 5] + "|";
    Bytes frame(1 + random() % 300);
    for (std::uint8_t& byte : frame) byte = static_cast<std::uint8_t>(random());
    text += test::hexDigits(frame);
    if (kind == 1) text += "X";  // a bad line now and then
    text += kind == 2 ? "\r\n" : kind == 3 ? "\n\n" : "\n";
  }
  const Reading whole = lines(text);
  EXPECT_GT(whole.frames().size(), 100u);
  EXPECT_GT(whole.skipped(), 10);
  for (const std::size_t piece : {1, 2, 3, 7, 19, 20, 21, 64, 511, 4096})
    EXPECT_EQ(lines(text, piece).entries, whole.entries) << piece;
}

// A frame keeps 512 positions whatever its length; one longer than a
// capture's longest frame is skipped, as a capture would drop it, and a line
// of any length costs no memory.
TEST(NetworkLines, LongLinesAreBounded) {
  NetworkLineReader reader;
  const auto feed = [&](std::string_view text) {
    const auto* cursor = reinterpret_cast<const std::uint8_t*>(text.data());
    const auto* end = cursor + text.size();
    return reader.push(cursor, end);
  };
  const std::string head = "2014-01-19 10:54:15|";
  // The longest frame a capture keeps: the command byte and this many bytes.
  const std::string longest(2 * (kMaxFrameBytes - 2), 'A');
  EXPECT_EQ(feed(head + longest), NetworkEvent::NeedInput);
  ASSERT_EQ(feed("\n"), NetworkEvent::FrameComplete);
  EXPECT_EQ(reader.frame().frameLength, kMaxFrameLength);
  EXPECT_EQ(reader.frame().at(1), 0);
  for (int p = 2; p <= kFrameCapacity; ++p) ASSERT_EQ(reader.frame().at(p), 0xAA) << p;

  const std::string block(64 * 1024, 'B');
  EXPECT_EQ(feed(head), NetworkEvent::NeedInput);
  for (int i = 0; i < 512; ++i) ASSERT_EQ(feed(block), NetworkEvent::NeedInput);  // 32 MiB
  EXPECT_EQ(feed("\n"), NetworkEvent::EntrySkipped);

  // The next, short frame leaves nothing of the long ones behind.
  ASSERT_EQ(feed("2014-01-19 10:54:16|0102\n"), NetworkEvent::FrameComplete);
  EXPECT_EQ(reader.frame().frameLength, 4);
  EXPECT_EQ(reader.frame().at(4), kFend);
  for (int p = 5; p <= kFrameCapacity; ++p) ASSERT_EQ(reader.frame().at(p), 0) << p;
}

}  // namespace
}  // namespace kwel
