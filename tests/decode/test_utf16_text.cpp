// SPDX-License-Identifier: GPL-3.0-or-later
// UTF-16 to UTF-8 in either byte order: every kind of character, broken
// surrogates and a cut last unit as U+FFFD, and the same text whatever the
// pieces the bytes come in and however little room the output has.
#include "decode/utf16_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kwel {
namespace {

std::string bytesOfUnits(const std::vector<unsigned>& units, bool bigEndian) {
  std::string bytes;
  for (const unsigned unit : units) {
    const char high = static_cast<char>(unit >> 8);
    const char low = static_cast<char>(unit & 0xFF);
    bytes += bigEndian ? std::string{high, low} : std::string{low, high};
  }
  return bytes;
}

// Fed in pieces of `piece` bytes into an output of `room` bytes at a time.
std::string converted(const std::string& bytes, bool bigEndian, std::size_t piece,
                      std::size_t room) {
  Utf16Decoder decoder;
  decoder.reset(bigEndian);
  std::string text;
  std::vector<std::uint8_t> out(room);
  const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
  for (std::size_t start = 0; start < bytes.size(); start += piece) {
    const std::uint8_t* cursor = data + start;
    const std::uint8_t* const end = data + std::min(bytes.size(), start + piece);
    while (cursor != end) {
      const std::uint8_t* written = decoder.convert(cursor, end, out.data(), out.data() + room);
      text.append(reinterpret_cast<const char*>(out.data()),
                  static_cast<std::size_t>(written - out.data()));
    }
  }
  std::vector<std::uint8_t> last(Utf16Decoder::kLongestFinish);
  const std::uint8_t* written = decoder.finish(last.data());
  text.append(reinterpret_cast<const char*>(last.data()),
              static_cast<std::size_t>(written - last.data()));
  return text;
}

TEST(Utf16Text, BecomesUtf8InEitherByteOrderAndAnyPieces) {
  struct Case {
    std::vector<unsigned> units;
    std::string utf8;
    bool oddByte = false;  // one more byte at the end, half a unit
  };
  const std::string replacement = "\xEF\xBF\xBD";
  const Case cases[] = {
      {{0xFEFF, '2', '|', 'A', '\n'},
       "\xEF\xBB\xBF"
       "2|A\n"},
      {{0xE9, 0x3C0, 0x20AC, 0xFFFF}, "\xC3\xA9\xCF\x80\xE2\x82\xAC\xEF\xBF\xBF"},
      {{0xD83D, 0xDE00, 'x'}, "\xF0\x9F\x98\x80x"},  // a pair
      {{0xDBFF, 0xDFFF}, "\xF4\x8F\xBF\xBF"},        // the last there is
      {{0xD83D, 'x'}, replacement + "x"},            // a high half alone
      {{0xD83D, 0xD83D, 0xDE00}, replacement + "\xF0\x9F\x98\x80"},
      {{0xDE00, 'x'}, replacement + "x"},  // a low half alone
      {{'x', 0xD83D}, "x" + replacement},  // cut after a high half
      {{'x'}, "x" + replacement, true},    // cut inside a unit
      {{0xD83D}, replacement + replacement, true},
      {{}, ""},
  };
  for (const bool bigEndian : {false, true}) {
    for (const Case& c : cases) {
      std::string bytes = bytesOfUnits(c.units, bigEndian);
      if (c.oddByte) bytes += 'y';
      SCOPED_TRACE(testing::PrintToString(bytes));
      for (const std::size_t piece : {1, 2, 3, 5, 1000})
        for (const std::size_t room : {4, 5, 7, 64})
          EXPECT_EQ(converted(bytes, bigEndian, piece, room), c.utf8) << piece << " " << room;
    }
  }
}

}  // namespace
}  // namespace kwel
