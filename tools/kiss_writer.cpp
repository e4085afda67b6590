// SPDX-License-Identifier: GPL-3.0-or-later
// KISS escaping: 0xC0 -> DB DC, 0xDB -> DB DD.
#include "kiss_writer.h"

namespace kwel::generator {

void appendKissFrame(std::span<const std::uint8_t> content, std::vector<std::uint8_t>& out) {
  out.push_back(kFend);
  for (const std::uint8_t byte : content) {
    if (byte == kFend) {
      out.push_back(kFesc);
      out.push_back(kTfend);
    } else if (byte == kFesc) {
      out.push_back(kFesc);
      out.push_back(kTfesc);
    } else {
      out.push_back(byte);
    }
  }
  out.push_back(kFend);
}

}  // namespace kwel::generator
