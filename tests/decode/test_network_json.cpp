// SPDX-License-Identifier: GPL-3.0-or-later
// The ground-station network's JSON: the frames and times it gives whatever
// else the objects hold, every kind of malformed element skipped and
// counted, problems between and after the elements, and bounded memory for
// long values.
#include "decode/network_json.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "network_reading.h"

namespace kwel {
namespace {

// The readings and byte fixtures of network_reading.h.
using namespace test;

Reading json(std::string_view text, std::size_t piece = 0) {
  NetworkJsonReader reader;
  return readAll(reader, text, piece);
}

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
