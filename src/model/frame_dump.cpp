// SPDX-License-Identifier: GPL-3.0-or-later
// The dump's fixed columns: every line has the same length, so a position
// is found by arithmetic and never by searching the text.
#include "model/frame_dump.h"

#include <algorithm>

namespace kwel {
namespace {

constexpr int kPositionWidth = 3;  // up to 512
constexpr int kHexColumn = kPositionWidth + 2;
// A wider gap after the eighth byte helps the eye count.
constexpr int hexColumn(int k) {
  return kHexColumn + 3 * k + (k >= kDumpBytesPerLine / 2 ? 1 : 0);
}
constexpr int kCharColumn = hexColumn(kDumpBytesPerLine - 1) + 2 + 2;
constexpr int kLineLength = kCharColumn + kDumpBytesPerLine;

QChar shownCharacter(std::uint8_t byte) {
  // Controls, the no-break space and the soft hyphen would not show.
  const bool visible = (byte >= 0x20 && byte <= 0x7E) || (byte >= 0xA1 && byte != 0xAD);
  return visible ? QChar(static_cast<char16_t>(byte)) : QChar(u'.');
}

}  // namespace

std::optional<FrameBytes> parameterBytes(int row) {
  if (row < 0 || row >= kParameterCount) return std::nullopt;
  const ParameterDef& def = kParameterTable[static_cast<std::size_t>(row)];
  const int width = fieldWidth(def.reader);
  if (def.position == 0 || width == 0) return std::nullopt;
  return FrameBytes{def.position, width};
}

QString frameDumpText(const TelemetryRecord& record) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  const int size = record.frameSize;
  const int lines = (size + kDumpBytesPerLine - 1) / kDumpBytesPerLine;
  QString text(static_cast<qsizetype>(lines) * (kLineLength + 1), u' ');
  QChar* out = text.data();
  for (int line = 0; line < lines; ++line) {
    QChar* row = out + static_cast<qsizetype>(line) * (kLineLength + 1);
    const QString position = QString::number(line * kDumpBytesPerLine + 1);
    std::copy(position.begin(), position.end(), row + (kPositionWidth - position.size()));
    for (int k = 0; k < kDumpBytesPerLine; ++k) {
      const int index = line * kDumpBytesPerLine + k;
      if (index >= size) break;
      const std::uint8_t byte = record.frame[static_cast<std::size_t>(index)];
      row[hexColumn(k)] = QLatin1Char(kDigits[byte >> 4]);
      row[hexColumn(k) + 1] = QLatin1Char(kDigits[byte & 0x0F]);
      row[kCharColumn + k] = shownCharacter(byte);
    }
    row[kLineLength] = u'\n';
  }
  // No line break after the last line.
  if (!text.isEmpty()) text.chop(1);
  return text;
}

QList<DumpSpan> dumpSpans(FrameBytes bytes, int storedBytes) {
  QList<DumpSpan> hex;
  QList<DumpSpan> characters;
  const int last = std::min(bytes.first + bytes.count - 1, storedBytes);
  for (int position = std::max(bytes.first, 1); position <= last;) {
    const int line = (position - 1) / kDumpBytesPerLine;
    const int k = (position - 1) % kDumpBytesPerLine;
    const int lastOnLine = std::min(last, (line + 1) * kDumpBytesPerLine);
    const int kLast = (lastOnLine - 1) % kDumpBytesPerLine;
    hex.append({line, hexColumn(k), hexColumn(kLast) + 2 - hexColumn(k)});
    characters.append({line, kCharColumn + k, kLast - k + 1});
    position = lastOnLine + 1;
  }
  return hex + characters;
}

int dumpOffset(const DumpSpan& span) {
  return span.line * (kLineLength + 1) + span.column;
}

}  // namespace kwel
