// SPDX-License-Identifier: GPL-3.0-or-later
// KISS deframing: frame boundaries, escapes, over-long and cut-off frames,
// and that no frame sees bytes of an earlier one.
#include "decode/kiss_deframer.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "frame_fixtures.h"

namespace kwel {
namespace {

using test::Bytes;
using test::concat;
using test::repeat;

// What one deframer event left behind: the buffer's written positions, the reported frame length
// and whether the end of input cut it off.
struct Frame {
  Bytes positions;  // the positions the frame wrote, as left in the buffer
  int frameLength;
  bool cutOff;
  bool operator==(const Frame&) const = default;
};

void PrintTo(const Frame& frame, std::ostream* out) {
  *out << (frame.cutOff ? "cut-off" : "closed") << " frameLength " << frame.frameLength << " "
       << ::testing::PrintToString(frame.positions);
}

struct Deframed {
  std::vector<Frame> frames;
  int skippedStretches = 0;
};

// closed({0x10, 0x11}) gives positions {0x10, 0x11, 0xC0} and frameLength 3: the length counts the
// closing FEND.
Frame closed(const Bytes& content) {
  return {concat({content, {kFend}}), static_cast<int>(content.size()) + 1, false};
}
// The length still counts one more than the content, but no FEND was written, so the positions
// stop at the content.
Frame cutOff(const Bytes& content) {
  return {content, static_cast<int>(content.size()) + 1, true};
}

// Feeds input in pieces of `piece` bytes, as the reader's blocks would.
Deframed deframe(const Bytes& input, std::size_t piece) {
  KissDeframer deframer;
  Deframed out;
  auto keep = [&](bool wasCutOff) {
    const FrameBuffer& frame = deframer.frame();
    // A cut-off frame wrote nothing at position frameLength.
    const auto stored = static_cast<std::size_t>(
        std::min(wasCutOff ? frame.dataLength() : frame.frameLength, kFrameCapacity));
    out.frames.push_back({{frame.bytes.begin(), frame.bytes.begin() + static_cast<long>(stored)},
                          frame.frameLength,
                          wasCutOff});
    // Past the frame's end the buffer must read 0, whatever came before.
    for (int p = frame.frameLength + 1; p <= kFrameCapacity; ++p) ASSERT_EQ(frame.at(p), 0) << p;
  };
  for (std::size_t start = 0; start < input.size(); start += piece) {
    const std::uint8_t* cursor = input.data() + start;
    const std::uint8_t* const end = input.data() + std::min(input.size(), start + piece);
    // push is called again on the same piece until it asks for input, since one piece can complete
    // several frames.
    for (;;) {
      const KissDeframer::Event event = deframer.push(cursor, end);
      if (event == KissDeframer::Event::NeedInput) break;
      if (event == KissDeframer::Event::StretchSkipped) ++out.skippedStretches;
      if (event == KissDeframer::Event::FrameComplete) keep(false);
    }
  }
  // finish reports what was still open: a frame with no closing FEND, or bytes that never reached
  // a FEND.
  const KissDeframer::Event last = deframer.finish();
  if (last == KissDeframer::Event::FrameCutOff) keep(true);
  if (last == KissDeframer::Event::StretchSkipped) ++out.skippedStretches;
  return out;
}

struct FramingCase {
  const char* name;
  Bytes input;
  std::vector<Frame> frames;
  int skippedStretches = 0;
};

const Bytes kA = {0x10, 0x11};
const Bytes kB = {0x20, 0x21, 0x22};
const Bytes kC = {0x30};

const FramingCase kFramingCases[] = {
    {"empty input", {}, {}},
    {"doubly delimited", concat({{0xC0}, kA, {0xC0, 0xC0}, kB, {0xC0}}), {closed(kA), closed(kB)}},
    {"one shared FEND between frames loses no frame",
     concat({{0xC0}, kA, {0xC0}, kB, {0xC0}, kC, {0xC0}}),
     {closed(kA), closed(kB), closed(kC)}},
    // The stray bytes become a short frame of their own, which nothing takes.
    {"CR LF between frames loses no frame",
     concat({{0xC0}, kA, {0xC0, 0x0D, 0x0A, 0xC0}, kB, {0xC0, 0xC0}, kC, {0xC0}}),
     {closed(kA), closed({0x0D, 0x0A}), closed(kB), closed(kC)}},
    {"bytes before the first FEND are one skipped stretch",
     concat({{0x0D, 0x0A, 0x55}, {0xC0}, kA, {0xC0}}),
     {closed(kA)},
     1},
    {"only bytes without a FEND", {0x01, 0x02, 0x03}, {}, 1},
    {"runs of FENDs are no frames",
     concat({{0xC0, 0xC0, 0xC0}, kA, {0xC0, 0xC0, 0xC0}}),
     {closed(kA)}},
    {"FESC TFEND and FESC TFESC stand for one byte each",
     {0xC0, 0x01, 0xDB, 0xDC, 0x02, 0xDB, 0xDD, 0x03, 0xC0},
     {closed({0x01, 0xC0, 0x02, 0xDB, 0x03})}},
    {"TFEND and TFESC without FESC are data", {0xC0, 0xDC, 0xDD, 0xC0}, {closed({0xDC, 0xDD})}},
    // The FESC's position holds 0, the stray byte the next one; the escape
    // stays pending and the next TFEND replaces the byte before it.
    {"FESC before another byte",
     {0xC0, 0x01, 0xDB, 0x41, 0x42, 0xDC, 0x43, 0xC0},
     {closed({0x01, 0x00, 0x41, 0xC0, 0x43})}},
    {"FESC FESC TFEND", {0xC0, 0xDB, 0xDB, 0xDC, 0xC0}, {closed({0x00, 0xC0})}},
    {"a FEND clears a pending escape",
     {0xC0, 0x01, 0xDB, 0xC0, 0xDC, 0xC0},
     {closed({0x01, 0x00}), closed({0xDC})}},
    {"a frame cut off by the end",
     concat({{0xC0}, kA, {0xC0, 0xC0, 0x09, 0x41, 0x42}}),
     {closed(kA), cutOff({0x09, 0x41, 0x42})}},
    {"the end right after a FEND adds no frame", concat({{0xC0}, kA, {0xC0, 0xC0}}), {closed(kA)}},
    {"a lone FEND", {0xC0}, {}},
};

TEST(KissDeframer, FramingCasesWholeAndByteByByte) {
  for (const FramingCase& c : kFramingCases) {
    SCOPED_TRACE(c.name);
    // Whole input, single bytes and pairs, so escapes and FENDs split across pieces must give the
    // same frames.
    for (const std::size_t piece : {c.input.size() + 1, std::size_t{1}, std::size_t{2}}) {
      const Deframed out = deframe(c.input, piece);
      EXPECT_EQ(out.frames, c.frames) << "pieces of " << piece;
      EXPECT_EQ(out.skippedStretches, c.skippedStretches) << "pieces of " << piece;
    }
  }
}

TEST(KissDeframer, LongFramesKeepTheirFirst512PositionsAndCountOn) {
  Bytes content(600);
  // Values 0 to 190 stay below 0xC0 and 0xDB, so no FEND or FESC appears inside the frame.
  for (std::size_t i = 0; i < content.size(); ++i) content[i] = static_cast<std::uint8_t>(i % 191);
  const Deframed out = deframe(concat({{0xC0}, content, {0xC0}}), 64);
  ASSERT_EQ(out.frames.size(), 1u);
  // 600 content bytes plus the closing FEND give 601, though only 512 positions are kept.
  EXPECT_EQ(out.frames[0].frameLength, 601);
  EXPECT_EQ(out.frames[0].positions, Bytes(content.begin(), content.begin() + 512));

  const Deframed huge = deframe(concat({{0xC0}, Bytes(40000, 0x41), {0xC0}}), 4096);
  ASSERT_EQ(huge.frames.size(), 1u);
  // The length stops growing at kMaxFrameLength, yet the 40000 bytes still make a single frame.
  EXPECT_EQ(huge.frames[0].frameLength, kMaxFrameLength);
}

TEST(KissDeframer, NoPositionKeepsAByteOfAnEarlierFrame) {
  const Bytes longFrame = test::kissFrame(Bytes(300, 0xAA));
  // The short frame's FESC takes position 2 without a completed escape.
  const Bytes input =
      concat({longFrame, {0xC0, 0x01, 0xDB, 0x41, 0xC0}, longFrame, {0xC0, 0x02, 0xC0}});
  const Deframed out = deframe(input, input.size());
  ASSERT_EQ(out.frames.size(), 4u);
  // The 300 0xAA bytes filled position 2 earlier; the FESC must leave 0 there, not 0xAA.
  EXPECT_EQ(out.frames[1], closed({0x01, 0x00, 0x41}));
  EXPECT_EQ(out.frames[3], closed({0x02}));
}

}  // namespace
}  // namespace kwel
