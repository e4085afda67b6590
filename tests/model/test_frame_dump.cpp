// SPDX-License-Identifier: GPL-3.0-or-later
// The frame dump: positions from 1 at the KISS command byte, 16 bytes a
// line in hex and Latin-1, and where a parameter's bytes stand in it.
#include <gtest/gtest.h>

#include "model/frame_dump.h"

namespace kwel {
namespace {

TelemetryRecord recordOf(int size) {
  TelemetryRecord record;
  for (int i = 0; i < size; ++i)
    record.frame[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
  record.frameSize = static_cast<std::uint16_t>(size);
  return record;
}

TEST(ParameterBytes, ComeFromTheParameterTable) {
  struct Case {
    int row;
    int first;
    int count;
  };
  const Case cases[] = {
      {0, 47, 1},    // daughter_aTmp, u8
      {18, 65, 2},   // fuelGauge1Accum, u16
      {34, 82, 4},   // userCpuTime, u32
      {62, 172, 7},  // Call1, text
      {93, 265, 1},  // pibTemp, the last byte of a beacon
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    const std::optional<FrameBytes> bytes = parameterBytes(c.row);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(bytes->first, c.first);
    EXPECT_EQ(bytes->count, c.count);
  }
  // The station rows do not come from the frame; no row beyond the table.
  for (int row : {100, 101, 102, -1, kParameterCount}) EXPECT_FALSE(parameterBytes(row)) << row;
}

TEST(FrameDumpText, SixteenBytesALineLedByTheirFramePosition) {
  TelemetryRecord record = recordOf(35);
  record.frame[16] = 'A';   // position 17
  record.frame[17] = 0xE4;  // a Latin-1 letter
  record.frame[18] = 0xA0;  // the no-break space does not show
  const QStringList lines = frameDumpText(record).split(u'\n');
  ASSERT_EQ(lines.size(), 3);
  EXPECT_EQ(lines[0], QStringLiteral("  1  00 01 02 03 04 05 06 07  08 09 0A 0B 0C 0D 0E 0F  "
                                     "................"));
  EXPECT_EQ(lines[1], QStringLiteral(" 17  41 E4 A0 13 14 15 16 17  18 19 1A 1B 1C 1D 1E 1F  "
                                     "A\u00e4.............."));
  // The last line is as long as the others.
  EXPECT_EQ(lines[2], QStringLiteral(" 33  20 21 22") + QString(42, u' ') + QStringLiteral(" !\"") +
                          QString(13, u' '));
  EXPECT_EQ(lines[2].size(), lines[0].size());
  EXPECT_TRUE(frameDumpText(recordOf(0)).isEmpty());
  EXPECT_EQ(frameDumpText(recordOf(kFrameCapacity)).split(u'\n').size(), 32);
}

TEST(DumpSpans, MarkTheHexAndTheCharactersLineByLine) {
  const TelemetryRecord record = recordOf(300);
  const QString text = frameDumpText(record);
  auto marked = [&](FrameBytes bytes, int stored) {
    QStringList texts;
    for (const DumpSpan& span : dumpSpans(bytes, stored))
      texts.append(text.mid(dumpOffset(span), span.length));
    return texts;
  };
  // Positions 47, 65..66 and 82..85 hold bytes 46, 64.. and 81..
  EXPECT_EQ(marked({47, 1}, 300), (QStringList{QStringLiteral("2E"), QStringLiteral(".")}));
  EXPECT_EQ(marked({65, 2}, 300), (QStringList{QStringLiteral("40 41"), QStringLiteral("@A")}));
  EXPECT_EQ(marked({82, 4}, 300),
            (QStringList{QStringLiteral("51 52 53 54"), QStringLiteral("QRST")}));
  // Across the gap in the middle of a line, and across the end of a line.
  EXPECT_EQ(marked({88, 2}, 300), (QStringList{QStringLiteral("57  58"), QStringLiteral("WX")}));
  EXPECT_EQ(marked({95, 4}, 300), (QStringList{QStringLiteral("5E 5F"), QStringLiteral("60 61"),
                                               QStringLiteral("^_"), QStringLiteral("`a")}));
  // Positions beyond the stored bytes are not marked.
  EXPECT_EQ(marked({82, 4}, 83), (QStringList{QStringLiteral("51 52"), QStringLiteral("QR")}));
  EXPECT_TRUE(marked({82, 4}, 80).isEmpty());
}

}  // namespace
}  // namespace kwel
