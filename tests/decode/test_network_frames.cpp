// The ground-station network's text lines and JSON: the frames and times
// they give, every kind of malformed entry skipped and counted, any chunking
// the same as the whole, and bounded memory for a line without end.
#include "decode/network_frames.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "frame_fixtures.h"

namespace kwel {
namespace {

using test::Bytes;

// What a reader reports for one entry.
struct Entry {
  bool frame = false;
  std::string stamp;
  Bytes stored;  // positions 1..min(frameLength, 512)
  int frameLength = 0;
  bool operator==(const Entry&) const = default;
};

struct Reading {
  std::vector<Entry> entries;
  bool cutShort = false;

  std::vector<Entry> frames() const {
    std::vector<Entry> found;
    for (const Entry& entry : entries)
      if (entry.frame) found.push_back(entry);
    return found;
  }
  int skipped() const {
    int count = 0;
    for (const Entry& entry : entries) count += entry.frame ? 0 : 1;
    return count;
  }
};

template <class Reader>
Entry entryOf(const Reader& reader, NetworkEvent event) {
  if (event == NetworkEvent::EntrySkipped) return {};
  const FrameBuffer& frame = reader.frame();
  // Nothing of an earlier frame may be left beyond this one.
  for (int p = frame.frameLength + 1; p <= kFrameCapacity; ++p) EXPECT_EQ(frame.at(p), 0) << p;
  return {true, std::string(reader.stampText()),
          Bytes(frame.bytes.begin(), frame.bytes.begin() + frame.storedLength()),
          frame.frameLength};
}

// Fed in pieces of `piece` bytes (0: all at once).
template <class Reader>
Reading readAll(Reader& reader, std::string_view text, std::size_t piece = 0) {
  reader.reset();
  Reading reading;
  const auto* data = reinterpret_cast<const std::uint8_t*>(text.data());
  if (piece == 0) piece = text.size() + 1;
  for (std::size_t start = 0; start < text.size(); start += piece) {
    const std::uint8_t* cursor = data + start;
    const std::uint8_t* const end = data + std::min(text.size(), start + piece);
    for (NetworkEvent event; (event = reader.push(cursor, end)) != NetworkEvent::NeedInput;)
      reading.entries.push_back(entryOf(reader, event));
  }
  const NetworkEvent last = reader.finish();
  if (last != NetworkEvent::NeedInput) reading.entries.push_back(entryOf(reader, last));
  if constexpr (requires { reader.cutShort(); }) reading.cutShort = reader.cutShort();
  return reading;
}

Reading lines(std::string_view text, std::size_t piece = 0) {
  NetworkLineReader reader;
  return readAll(reader, text, piece);
}

Reading json(std::string_view text, std::size_t piece = 0) {
  NetworkJsonReader reader;
  return readAll(reader, text, piece);
}

// A frame as a capture holds it: command 0, the AX.25 bytes, FEND.
Entry frameEntry(std::string_view stamp, const Bytes& ax25) {
  Bytes stored = test::concat({{0}, ax25, {kFend}});
  return {true, std::string(stamp), stored, static_cast<int>(stored.size())};
}

const Bytes kBeacon = [] {
  Bytes content = test::beaconContent();
  test::setAt(content, 100, {kFend, kFesc, 0x00, 0xFF});
  return Bytes(content.begin() + 1, content.end());  // without the command byte
}();

// ---- text lines ----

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
      "2014-01-19 10:54:15|AB\xC0"
      "CD",        // a FEND byte in the text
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

// ---- JSON ----

const std::string kTimestamp = R"("timestamp": "2014-01-19T10:54:15.123Z")";
const std::string kStamp = "2014-01-19 10:54:15.123 UTC";

std::string object(const std::string& members) {
  return "{" + members + "}";
}

TEST(NetworkJson, FramesAndTheirTimesWhateverElseTheObjectsHold) {
  const std::string text = R"(
    [ {"id": 1, "frame": ")" +
                           test::hexDigits(kBeacon) + R"(", )" + kTimestamp + R"(,
        "station": {"name": "DL0ABC", "loc": [48.1, 11.5e0, -3], "ok": true},
        "observer": null, "note": "\"quoted\" \\ \u00e9 \/ \n", "empty": {}, "list": []},
      {"timestamp": "2014-01-19T12:54:20+02:00", "fr\u0061me": "a0\u0046F", "frame_2": "zz"},
      {"frame": "01", "timestamp": "2014-01-19T10:54:25Z", "extra": [[[]]], "n": -0.5E-3, "f": false}
    ]
  )";
  const Reading reading = json(text);
  EXPECT_EQ(reading.skipped(), 0);
  EXPECT_FALSE(reading.cutShort);
  const std::vector<Entry> expected = {
      frameEntry(kStamp, kBeacon),
      frameEntry("2014-01-19 10:54:20.000 UTC", {0xA0, 0xFF}),
      frameEntry("2014-01-19 10:54:25.000 UTC", {0x01}),
  };
  EXPECT_EQ(reading.entries, expected);
  EXPECT_EQ(json("\xEF\xBB\xBF" + text).entries, expected) << "byte order mark";
  for (const std::size_t piece : {1, 2, 3, 5, 17, 64})
    EXPECT_EQ(json(text, piece).entries, expected) << piece;
  EXPECT_TRUE(json("[]").entries.empty());
  EXPECT_TRUE(json(" [ \n ] \n").entries.empty());
}

TEST(NetworkJson, MalformedElementsAreSkippedAndCounted) {
  const std::string good = object(R"("frame": "BB", )" + kTimestamp);
  const std::string deep = std::string(70, '[') + std::string(70, ']');
  const std::string bad[] = {
      "42",
      R"("a string")",
      "null",
      "[1, 2]",
      object(kTimestamp),                         // no frame
      object(R"("frame": "AB")"),                 // no timestamp
      object(R"("frame": null, )" + kTimestamp),  // frame not a string
      object(R"("frame": ["AB"], )" + kTimestamp),
      object(R"("frame": "ABC", )" + kTimestamp),   // odd number of digits
      object(R"("frame": "ABXY", )" + kTimestamp),  // not hex
      object(R"("frame": "", )" + kTimestamp),      // no bytes
      object(R"("frame": "AB\u00e9", )" + kTimestamp),
      object(R"("frame": "AB", "timestamp": 1390128855)"),
      object(R"("frame": "AB", "timestamp": "2014-01-19 10:54:15")"),
      object(R"("frame": "AB", "timestamp": "2014-01-19T10:54:15")"),  // no zone
      object(R"("frame": "AB", "timestamp": "2014-02-30T10:54:15Z")"),
      object(R"("frame": "AB", "timestamp": "0000-01-01T00:30:00+01:00")"),  // before year 0
      object(
          R"("frame": "AB", "timestamp": "2014-01-19T10:54:15.000000000000000000000000000000000000Z")"),
      object(R"("frame": "AB" )" + kTimestamp),             // no comma between members
      object(R"("frame" "AB", )" + kTimestamp),             // no colon
      object(R"("frame": "AB", )" + kTimestamp + ","),      // a comma before the end
      object(R"("frame": "AB", "x": [1}, )" + kTimestamp),  // brackets that do not match
      object(R"("frame": "AB", "x": tru, )" + kTimestamp),
      object(R"("frame": "AB", "x": "\q", )" + kTimestamp),
      object(R"("frame": "AB", "x": "\u12G4", )" + kTimestamp),
      object("\"frame\": \"AB\", \"x\": \"a\nb\", " + kTimestamp),   // a raw line feed in a string
      object(R"("frame": "AB", "x": )" + deep + ", " + kTimestamp),  // nested too deep
      object(R"(frame: "AB", )" + kTimestamp),
      "garbage",
  };
  for (const std::string& element : bad) {
    SCOPED_TRACE(element);
    const std::string text = "[" + good + ",\n" + element + ",\n" + good + "]";
    for (const std::size_t piece : {0, 1, 3}) {
      const Reading reading = json(text, piece);
      EXPECT_EQ(reading.skipped(), 1) << piece;
      EXPECT_EQ(reading.frames().size(), 2u) << piece;
      EXPECT_FALSE(reading.cutShort) << piece;
    }
  }
}

TEST(NetworkJson, ProblemsBetweenAndAfterTheElements) {
  const std::string good = object(R"("frame": "BB", )" + kTimestamp);
  struct Case {
    std::string text;
    std::size_t frames;
    int skipped;
    bool cutShort;
  };
  const Case cases[] = {
      {"[" + good + "," + good + ",]", 2, 0, false},  // a comma before the bracket is forgiven
      {"[" + good + " " + good + "]", 1, 1, false},   // a missing comma costs the element after it
      {"[" + good + "," + good + "] trailing", 2, 1, false},
      {"[" + good + " x," + good + "]", 2, 1, false},  // junk after an element
      {"[" + good + "]]", 1, 1, false},
      {"{" + kTimestamp + "}", 0, 1, false},  // not an array: one entry, the whole file
      // Cut by the end of the file: what came before is kept.
      {"[" + good + "," + good.substr(0, 12), 1, 1, true},
      {"[" + good + ",", 1, 0, true},
      {"[" + good, 1, 0, true},
      {"[" + good + R"(, {"frame": "AB", "note": "cut in a string)", 1, 1, true},
      {"[" + good + R"(, {"frame": "AB", "x": [1}, "y": "])", 1, 1, true},
      {"[", 0, 0, true},
      {"[1", 0, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    for (const std::size_t piece : {0, 1, 2}) {
      const Reading reading = json(c.text, piece);
      EXPECT_EQ(reading.frames().size(), c.frames) << piece;
      EXPECT_EQ(reading.skipped(), c.skipped) << piece;
      EXPECT_EQ(reading.cutShort, c.cutShort) << piece;
    }
  }
}

// Long members cost nothing but their reading.
TEST(NetworkJson, LongValuesAreBounded) {
  const std::string longKey(100000, 'k');
  const std::string longHex(60000, 'C');
  const std::string text = "[" +
                           object("\"" + longKey + "\": 1, \"frame\": \"" + longHex + "\", " +
                                  kTimestamp + ", \"n\": " + std::string(100000, '9')) +
                           "," + object(R"("frame": "BB", )" + kTimestamp) + "]";
  const Reading reading = json(text, 4096);
  ASSERT_EQ(reading.frames().size(), 2u);
  EXPECT_EQ(reading.frames()[0].frameLength, 30000 + 2);
  EXPECT_EQ(reading.frames()[0].stored.size(), static_cast<std::size_t>(kFrameCapacity));
  EXPECT_EQ(reading.frames()[1], frameEntry(kStamp, {0xBB}));
}

}  // namespace
}  // namespace kwel
