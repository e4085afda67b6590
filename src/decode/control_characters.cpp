// SPDX-License-Identifier: GPL-3.0-or-later
// Control characters replaced in UTF-8, byte by byte.
#include "decode/control_characters.h"

namespace kwel {

std::string shownText(std::string_view utf8, std::size_t longest) {
  std::string text;
  text.reserve(utf8.size());
  std::size_t characters = 0;
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const auto byte = static_cast<unsigned char>(utf8[i]);
    // A continuation byte belongs to the character before it.
    if ((byte & 0xC0U) != 0x80 && characters++ == longest) {
      text += "...";
      break;
    }
    // U+0080..U+009F are 0xC2 0x80..0x9F in UTF-8.
    const bool c1 = byte == 0xC2 && i + 1 < utf8.size() &&
                    (static_cast<unsigned char>(utf8[i + 1]) & 0xE0U) == 0x80;
    if (byte < 0x80 ? isControlCharacter(byte) : c1) {
      text += kShownControl;
      if (c1) ++i;
      continue;
    }
    text += utf8[i];
  }
  return text;
}

}  // namespace kwel
