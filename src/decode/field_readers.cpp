// SPDX-License-Identifier: GPL-3.0-or-later
// Turn bytes of a frame into the texts of beacon fields; the numeric readers
// are inline in the header.
#include "decode/field_readers.h"

namespace kwel {

std::string readText(const FrameBuffer& frame, int position, int length) {
  std::string text(static_cast<std::size_t>(length > 0 ? length : 0), '.');
  for (std::size_t i = 0; i < text.size(); ++i) {
    const std::uint8_t byte = frame.at(position + static_cast<int>(i));
    if (byte >= 32 && byte <= 126) text[i] = static_cast<char>(byte);
  }
  return text;
}

}  // namespace kwel
