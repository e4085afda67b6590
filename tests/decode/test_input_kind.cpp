// SPDX-License-Identifier: GPL-3.0-or-later
// Files told apart by content: the judgement on the first bytes, and a load
// of network text that gives records, stamps and radio frames as a capture
// would, with its problems reported in the read result.
#include "decode/input_kind.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "decode/capture_reader.h"
#include "frame_fixtures.h"

namespace kwel {
namespace {

using test::Bytes;
using test::bytesOf;

// ASCII text as UTF-16 in either byte order.
std::string widened(const std::string& text, bool bigEndian) {
  std::string bytes;
  for (const char c : text) bytes += bigEndian ? std::string{'\0', c} : std::string{c, '\0'};
  return bytes;
}

TEST(InputKind, JudgedOnTheFirstBytes) {
  struct Case {
    std::string head;
    InputKind kind;
    bool networkTextWithFend;
  };
  const std::string line = "2014-01-19 10:54:15|A0\n";
  const Case cases[] = {
      {"", InputKind::Capture, false},
      {line, InputKind::NetworkLines, false},
      {"\xEF\xBB\xBF\r\n\t " + line, InputKind::NetworkLines, false},
      {"9999-99-99 99:99:99|", InputKind::NetworkLines, false},  // the shape, not the date
      {"2014-01-19 10:54:15", InputKind::Capture, false},        // too short to tell
      {"2014-01-19T10:54:15|A0\n", InputKind::NetworkLines, false},
      {"2014-01-19T10:54:15.123+02:00|A0\n", InputKind::NetworkLines, false},
      {"2014-01-19 10:54:15.5z|A0\n", InputKind::NetworkLines, false},
      {"timestamp|frame\r\n\n" + line, InputKind::NetworkLines, false},
      {"timestamp|frame\n", InputKind::Capture, false},  // names, then nothing
      {"timestamp|frame\nx" + line, InputKind::Capture, false},
      {"timestamp;frame\n" + line, InputKind::Capture, false},
      {"2014-01-19 10:54:15 UTC|A0\n", InputKind::Capture, false},
      {"2014-01-19T10:54:15" + std::string(30, '0') + "|A0\n", InputKind::Capture, false},
      {"\xFF\xFE" + widened(line, false), InputKind::NetworkLines, false},
      {"\xFE\xFF" + widened("timestamp|frame\n" + line, true), InputKind::NetworkLines, false},
      {"\xFF\xFE" + widened("[]", false), InputKind::NetworkJson, false},
      {widened(line, false), InputKind::Capture, false},  // UTF-16 only with its mark
      {"\xFE\xFF" + widened("2014-01-19 10:54:15\u00e9|", true), InputKind::Capture, false},
      {"x" + line, InputKind::Capture, false},
      {"[]", InputKind::NetworkJson, false},
      {"\xEF\xBB\xBF\n  [{\"frame\": \"A0\"}]", InputKind::NetworkJson, false},
      {"{\"frame\": \"A0\"}", InputKind::Capture, false},
      {"\xC0\x00\xC0", InputKind::Capture, false},
      {line + "2014-01-19 10:54:16|\xC0\n", InputKind::Capture, true},
      {"[\xC0]", InputKind::Capture, true},
      {"\xC0" + line, InputKind::Capture, false},
  };
  for (const Case& c : cases) {
    const Bytes head = bytesOf(c.head);
    EXPECT_EQ(inputKindOf(head), c.kind) << c.head;
    EXPECT_EQ(looksLikeNetworkText(head), c.networkTextWithFend) << c.head;
  }
  // A pipe is judged as soon as its first bytes tell.
  const std::pair<std::string, bool> known[] = {
      {"", false},
      {" \r\n", false},
      {"\xEF\xBB", false},
      {"2014-01-19 10:5", false},
      {"2014-01-19 10:5x", true},
      {"[", true},
      {"x!", true},
      {"timestamp|fr", false},
      {"timestamp|frame\n", false},
      {"timestamp|frame\n2014-01-19 10:54:15.1", false},
      {"timestamp|frame\n2014-01-19 10:54:15.1|", true},
      {"\xFF", false},
      {"\xFF\xFE" + widened("2014-01-19", false), false},
      {"\xFF\xFE" + widened("2014-01-19 10:54:15|", false), true},
      {"\xC0", true},
      {line, true},
  };
  for (const auto& [head, isKnown] : known)
    EXPECT_EQ(inputKindKnown(bytesOf(head)), isKnown) << head;

  // Only the head counts: a FEND further on leaves network text as it is.
  Bytes far = bytesOf(line);
  far.resize(kInputKindHead, '\n');
  far.push_back(kFend);
  EXPECT_EQ(inputKindOf(far), InputKind::NetworkLines);
}

// Records the radio frames besides the other notifications.
class Listener : public test::RecordingListener {
 public:
  std::vector<std::pair<int, std::string>> radio;  // frame length, stamp
  void onRadioFrame(const FrameBuffer& frame, std::string_view stamp) override {
    radio.emplace_back(frame.frameLength, std::string(stamp));
  }
};

class NetworkLoad : public ::testing::Test {
 protected:
  RecordStore store;
  Listener listener;
  CaptureLoad load{store, listener};
  Bytes beacon = [] {
    Bytes content = test::beaconContent();
    test::setAt(content, 47, {200});
    return content;
  }();
};

TEST_F(NetworkLoad, LinesGiveRecordsAsTheCaptureWould) {
  // The angles of an earlier capture of the load do not carry over.
  load.decodeCaptureBytes(test::kissFrame(test::stationContent("x UTC;10;20;30")));
  const std::string text = "2014-01-19 10:54:15|" + test::hexDigits(beacon, 1) + "\r\n" +
                           "2014-01-19 10:54:16|0102zz\r\n" + "2014-01-19 10:54:17|" +
                           test::hexDigits(test::textContent("Thello"), 1) + "\r\n";
  const FileReadResult result = load.decodeCaptureBytes(bytesOf(text));
  EXPECT_TRUE(result.ok);
  EXPECT_EQ(result.kind, InputKind::NetworkLines);
  EXPECT_EQ(result.skippedEntries, 1);
  EXPECT_FALSE(result.cutShort);

  ASSERT_EQ(store.recordCount(), 1);
  const TelemetryRecord& record = *store.recordAt(1);
  EXPECT_EQ(record.values[0], 200 / 2.0 - 75);
  EXPECT_EQ(record.utcStamp, "2014-01-19 10:54:15.000 UTC");
  EXPECT_EQ(record.values[100], 0);
  EXPECT_EQ(record.values[101], 0);
  EXPECT_EQ(record.values[102], 0);
  EXPECT_EQ(record.frameSize, 266);
  EXPECT_EQ(hexDump(record), hexDump([&] {
              // The same beacon read from a capture.
              RecordStore captured;
              test::RecordingListener quiet;
              CaptureLoad(captured, quiet).decodeCaptureBytes(test::kissFrame(beacon));
              return *captured.recordAt(1);
            }()));

  EXPECT_EQ(listener.of("stamp"), (std::vector<std::string>{"x UTC", "2014-01-19 10:54:15.000 UTC",
                                                            "2014-01-19 10:54:17.000 UTC"}));
  EXPECT_EQ(listener.of("text"), std::vector<std::string>{"Thello"});
  const std::vector<std::pair<int, std::string>> radio = {{266, "2014-01-19 10:54:15.000 UTC"},
                                                          {45, "2014-01-19 10:54:17.000 UTC"}};
  EXPECT_EQ(listener.radio, radio);
  EXPECT_EQ(listener.framesDone, 1 + 3) << "one capture frame, two frames and one skipped line";
}

// The same records from UTF-16 text, with a header line and ISO times, as
// from the text in UTF-8, however the file is cut into blocks.
TEST_F(NetworkLoad, Utf16TextGivesTheSameRecords) {
  std::string text = "timestamp|frame\r\n";
  for (int i = 0; i < 40; ++i)
    text += "2014-01-19T1" + std::to_string(i % 10) + ":54:15.5+02:00|" +
            test::hexDigits(beacon, 1) + "\r\n";
  text += "2014-01-19 10:54:15|0102zz\r\n";
  const auto records = [](CaptureLoad& reader, RecordStore& into, const Bytes& bytes) {
    const FileReadResult result = reader.decodeCaptureBytes(bytes);
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(result.kind, InputKind::NetworkLines);
    EXPECT_EQ(result.skippedEntries, 1);
    std::vector<std::string> stamps;
    for (int n = 1; n <= into.recordCount(); ++n)
      stamps.push_back(into.recordAt(n)->utcStamp + hexDump(*into.recordAt(n)));
    return stamps;
  };
  const std::vector<std::string> expected = records(load, store, bytesOf(text));
  ASSERT_EQ(expected.size(), 40u);
  EXPECT_EQ(store.recordAt(1)->utcStamp, "2014-01-19 08:54:15.500 UTC");
  for (const bool bigEndian : {false, true}) {
    SCOPED_TRACE(bigEndian);
    RecordStore utf16Store;
    test::RecordingListener quiet;
    CaptureLoad utf16Load(utf16Store, quiet);
    const std::string mark = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    EXPECT_EQ(records(utf16Load, utf16Store, bytesOf(mark + widened(text, bigEndian))), expected);
  }
  // Longer than a block, and odd at its end: the half unit becomes a line
  // of its own that cannot be read.
  std::string many = text;
  while (many.size() < 2 * kReadBlockSize) many += text.substr(17);
  RecordStore bigStore;
  test::RecordingListener quiet;
  const FileReadResult result =
      CaptureLoad(bigStore, quiet)
          .decodeCaptureBytes(bytesOf("\xFF\xFE" + widened(many, false) + "x"));
  EXPECT_EQ(result.kind, InputKind::NetworkLines);
  const auto count = [&](std::string_view part) {
    int found = 0;
    for (std::size_t at = many.find(part); at != std::string::npos; at = many.find(part, at + 1))
      ++found;
    return found;
  };
  EXPECT_EQ(bigStore.recordCount(), count("+02:00|"));
  EXPECT_EQ(result.skippedEntries, count("zz") + 1);
}

// A file that holds neither a FEND nor network text: not a capture of
// nothing, as an empty file or a capture without beacons is.
TEST_F(NetworkLoad, AFileWithoutFramesIsToldApart) {
  struct Case {
    std::string bytes;
    bool noFrames;
  };
  const Case cases[] = {
      {"Hello, this is a letter.\n", true},
      {std::string(100000, '\0'), true},
      {"timestamp|frame\n", true},
      {"\xFF\xFEx", true},
      {"", false},
      {"\xC0\xC0", false},
      {"garbage\xC0", false},
      {"2014-01-19 10:54:15|zz\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.bytes));
    EXPECT_EQ(load.decodeCaptureBytes(bytesOf(c.bytes)).noFrames, c.noFrames);
  }
}

TEST_F(NetworkLoad, JsonGivesRecordsAndSaysWhenItIsCut) {
  const std::string element = R"({"frame": ")" + test::hexDigits(beacon, 1) +
                              R"(", "timestamp": "2014-01-19T10:54:15.250Z"})";
  const std::string text = "[" + element + ", 7, " + element + ", {\"frame\": \"01";
  const FileReadResult result = load.decodeCaptureBytes(bytesOf(text));
  EXPECT_EQ(result.kind, InputKind::NetworkJson);
  EXPECT_EQ(result.skippedEntries, 2);
  EXPECT_TRUE(result.cutShort);
  ASSERT_EQ(store.recordCount(), 2);
  EXPECT_EQ(store.recordAt(2)->utcStamp, "2014-01-19 10:54:15.250 UTC");

  const FileReadResult whole = load.decodeCaptureBytes(bytesOf("[" + element + "]"));
  EXPECT_EQ(whole.skippedEntries, 0);
  EXPECT_FALSE(whole.cutShort);
  EXPECT_EQ(store.recordCount(), 3);
}

TEST_F(NetworkLoad, AFendInTheHeadMakesACapture) {
  const std::string text =
      "2014-01-19 10:54:15|" + test::hexDigits(beacon, 1) + "\n2014-01-19 10:54:16|\xC0\n";
  const FileReadResult result = load.decodeCaptureBytes(bytesOf(text));
  EXPECT_EQ(result.kind, InputKind::Capture);
  EXPECT_TRUE(result.networkTextWithFend);
  EXPECT_EQ(store.recordCount(), 0);
}

// From a file, the head is what the first reads bring, a FEND beyond it
// costs its line only.
TEST_F(NetworkLoad, AFendBeyondTheHeadCostsItsLine) {
  const std::filesystem::path path =
      std::filesystem::path(::testing::TempDir()) / "kwel-input-kind-far-fend.txt";
  {
    std::ofstream file(path, std::ios::binary);
    const std::string line = "2014-01-19 10:54:15|" + test::hexDigits(beacon, 1) + "\n";
    for (std::size_t written = 0; written <= 2 * kInputKindHead; written += line.size())
      file << line;
    file << "2014-01-19 10:54:16|01\xC0\n" << line;
  }
  const FileReadResult result = load.decodeCaptureFile(path);
  std::filesystem::remove(path);
  EXPECT_TRUE(result.ok);
  EXPECT_EQ(result.kind, InputKind::NetworkLines);
  EXPECT_EQ(result.skippedEntries, 1);
  EXPECT_GT(store.recordCount(), 200);
}

}  // namespace
}  // namespace kwel
