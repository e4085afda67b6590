// SPDX-License-Identifier: GPL-3.0-or-later
// One decoded telemetry beacon.
#include "decode/telemetry_record.h"

namespace kwel {

std::string hexDump(const TelemetryRecord& record) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text;
  text.reserve(3 + 3 * static_cast<std::size_t>(record.frameSize));
  text += "C0 ";
  for (std::size_t i = 0; i < record.frameSize; ++i) {
    const std::uint8_t byte = record.frame[i];
    text += kDigits[byte >> 4];
    text += kDigits[byte & 0x0F];
    text += ' ';
  }
  return text;
}

}  // namespace kwel
