// SPDX-License-Identifier: GPL-3.0-or-later
// Beacon field readers: byte order, signedness and text mapping.
#include "decode/field_readers.h"

#include <gtest/gtest.h>

#include "frame_fixtures.h"

namespace kwel {
namespace {

using test::Bytes;

FrameBuffer bufferWith(int position, const Bytes& bytes) {
  FrameBuffer frame;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    frame.bytes[static_cast<std::size_t>(position - 1) + i] = bytes[i];
  }
  frame.frameLength = kFrameCapacity;
  return frame;
}

struct NumberCase {
  Bytes bytes;
  int u8;
  int s8;
  std::int32_t u16;   // of the first two bytes
  std::uint32_t u32;  // of all four
};

TEST(FieldReaders, NumbersAreBigEndianAndUnsignedButReadS8) {
  const NumberCase cases[] = {
      {{0x00, 0x00, 0x00, 0x00}, 0, 0, 0, 0},
      {{0x00, 0x00, 0x00, 0x01}, 0, 0, 0, 1},
      {{0x7F, 0xFF, 0xFF, 0xFF}, 127, 127, 0x7FFF, 2147483647u},
      {{0x80, 0x00, 0x00, 0x00}, 128, -128, 0x8000, 2147483648u},
      {{0xFF, 0xFF, 0xFF, 0xFF}, 255, -1, 65535, 4294967295u},
      {{0x12, 0x34, 0x56, 0x78}, 0x12, 0x12, 4660, 0x12345678u},
  };
  for (const NumberCase& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.bytes));
    // Away from the buffer's start, so that a reader that ignores its
    // position shows.
    const FrameBuffer frame = bufferWith(100, c.bytes);
    EXPECT_EQ(readU8(frame, 100), c.u8);
    EXPECT_EQ(readS8(frame, 100), c.s8);
    EXPECT_EQ(readU16(frame, 100), c.u16);
    EXPECT_EQ(readU32(frame, 100), c.u32);
  }
}

TEST(FieldReaders, CombineBytesTakesTheLeastSignificantByteFirst) {
  const std::uint8_t slots[] = {0x78, 0x56, 0x34, 0x12};
  EXPECT_EQ(combineBytes(slots), 305419896.0);
  const std::uint8_t top[] = {0x00, 0x00, 0x00, 0xFF};
  EXPECT_EQ(combineBytes(top), 4278190080.0);  // the top byte is unsigned too
}

TEST(FieldReaders, ReadTextKeepsPrintableAsciiAndDotsTheRest) {
  struct TextCase {
    Bytes bytes;
    std::string text;
  };
  const TextCase cases[] = {
      {{0x41, 0x42, 0x00, 0x7F, 0x20, 0x7E, 0x80}, "AB.. ~."},
      {Bytes(7, 0x00), "......."},
      {{'Q', 'Z', '4', 'M', ' ', ' ', ' '}, "QZ4M   "},  // trailing blanks stay
      {{0x1F, 0x20, 0xFF, 0xE9, 'a', 'z', 0x0A}, ". ..az."},
  };
  for (const TextCase& c : cases) {
    EXPECT_EQ(readText(bufferWith(172, c.bytes), 172, 7), c.text);
  }
}

TEST(FieldReaders, ReadsAtTheEndOfTheBufferStayInside) {
  const FrameBuffer frame = bufferWith(511, {0xAB, 0xCD});
  EXPECT_EQ(readU8(frame, 512), 0xCD);
  EXPECT_EQ(readU16(frame, 511), 0xABCD);
  EXPECT_EQ(readU16(frame, 512), 0xCD00);  // position 513 does not exist: 0
  EXPECT_EQ(readText(frame, 510, 7), ".......");
}

}  // namespace
}  // namespace kwel
