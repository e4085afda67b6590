// SPDX-License-Identifier: GPL-3.0-or-later
// Control characters in text from outside (an element set's name, a file's
// name, a limits cell, a server's answer, a station's stamp, a message):
// shown as they are, they could break a line or steer a terminal (ESC ] 0;
// retitles it, ESC [2J clears it), so each one is replaced before a person
// or a file sees the text. The one rule for every message and every window.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kwel {

// C0 controls, DEL and C1 controls (which start escapes on some terminals too).
constexpr bool isControlCharacter(char32_t c) {
  return c < 0x20 || (c >= 0x7F && c < 0xA0);
}

// The stand-in of a control character in a message.
inline constexpr char kShownControl = '?';

// UTF-8 text as a message shows it: every control character as '?', and cut
// after longest characters with "..." after them. Bytes that are not UTF-8
// pass unchanged (a reader of the message as UTF-8 sees U+FFFD).
std::string shownText(std::string_view utf8, std::size_t longest = std::string_view::npos);

}  // namespace kwel
