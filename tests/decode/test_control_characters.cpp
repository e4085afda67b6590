// SPDX-License-Identifier: GPL-3.0-or-later
// Text from outside as a message shows it: every control character, in
// ASCII and as UTF-8's C1 range, replaced; other text kept byte for byte;
// a long text cut after whole characters.
#include "decode/control_characters.h"

#include <gtest/gtest.h>

namespace kwel {
namespace {

TEST(ShownText, ReplacesEveryControlCharacterAndKeepsTheRest) {
  struct Case {
    std::string text;
    std::size_t longest;
    std::string shown;
  };
  const Case cases[] = {
      {"ISS (ZARYA)", std::string_view::npos, "ISS (ZARYA)"},
      // A terminal's new title, then its screen cleared.
      {"\x1b]0;owned\x07\x1b[2J", std::string_view::npos, "?]0;owned??[2J"},
      {"a\tb\r\nc\x7f", std::string_view::npos, "a?b??c?"},
      // U+009B (CSI) and U+0085 (NEL) in UTF-8; U+00A0 and U+00E9 are text.
      {"\xc2\x9b"
       "1m\xc2\x85|\xc2\xa0\xc3\xa9",
       std::string_view::npos, "?1m?|\xc2\xa0\xc3\xa9"},
      // Bytes that are no UTF-8 pass as they are, 0xC2 before ASCII too.
      {"\xc2"
       "A\x9b\xff",
       std::string_view::npos,
       "\xc2"
       "A\x9b\xff"},
      {"abcdef", 3, "abc..."},
      {"abc", 3, "abc"},
      {"\xc3\xa9\xc3\xa9\xc3\xa9", 2, "\xc3\xa9\xc3\xa9..."},
      {"\x01\x02\x03\x04", 2, "??..."},
      {"", 0, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(shownText(c.text, c.longest), c.shown) << c.text;
}

}  // namespace
}  // namespace kwel
