// SPDX-License-Identifier: GPL-3.0-or-later
// A beacon's frame as people read a dump: 16 bytes a line, each line led by
// the frame position of its first byte (1 is the KISS command byte, as in
// the layout picture of decode/parameter_table.h), the bytes in hex, then
// the same bytes as Latin-1 characters.
//
//     1  00 A6 A8 ... 40 60  A6 84 ...  .......@`.......
//    17  ...
#pragma once

#include <optional>

#include <QList>
#include <QString>

#include "decode/telemetry_record.h"

namespace kwel {

inline constexpr int kDumpBytesPerLine = 16;

// Where a parameter's bytes lie in the frame.
struct FrameBytes {
  int first = 0;  // frame position, from 1
  int count = 0;
};

// The bytes the parameter of this row is read from; nothing for the station
// rows, which do not come from the frame.
std::optional<FrameBytes> parameterBytes(int row);

// One line per 16 stored positions, every line as long as the others.
QString frameDumpText(const TelemetryRecord& record);

// A stretch of one dump line: column and length in characters.
struct DumpSpan {
  int line = 0;
  int column = 0;
  int length = 0;
};

// The stretches that show these positions, in the hex and in the character
// columns, line by line; positions beyond storedBytes are left out.
QList<DumpSpan> dumpSpans(FrameBytes bytes, int storedBytes);

// The character offset of a span's start in frameDumpText.
int dumpOffset(const DumpSpan& span);

}  // namespace kwel
