// SPDX-License-Identifier: GPL-3.0-or-later
// UTF-16 to UTF-8, a unit at a time.
#include "decode/utf16_text.h"

namespace kwel {
namespace {

constexpr unsigned kReplacement = 0xFFFD;

std::uint8_t* putUtf8(unsigned c, std::uint8_t* out) {
  if (c < 0x80) {
    *out++ = static_cast<std::uint8_t>(c);
  } else if (c < 0x800) {
    *out++ = static_cast<std::uint8_t>(0xC0 | c >> 6);
    *out++ = static_cast<std::uint8_t>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    *out++ = static_cast<std::uint8_t>(0xE0 | c >> 12);
    *out++ = static_cast<std::uint8_t>(0x80 | (c >> 6 & 0x3F));
    *out++ = static_cast<std::uint8_t>(0x80 | (c & 0x3F));
  } else {
    *out++ = static_cast<std::uint8_t>(0xF0 | c >> 18);
    *out++ = static_cast<std::uint8_t>(0x80 | (c >> 12 & 0x3F));
    *out++ = static_cast<std::uint8_t>(0x80 | (c >> 6 & 0x3F));
    *out++ = static_cast<std::uint8_t>(0x80 | (c & 0x3F));
  }
  return out;
}

bool isHighSurrogate(unsigned unit) {
  return unit >= 0xD800 && unit <= 0xDBFF;
}
bool isLowSurrogate(unsigned unit) {
  return unit >= 0xDC00 && unit <= 0xDFFF;
}

}  // namespace

void Utf16Decoder::reset(bool bigEndian) {
  bigEndian_ = bigEndian;
  oddByte_ = -1;
  highHalf_ = 0;
}

std::uint8_t* Utf16Decoder::convert(const std::uint8_t*& cursor, const std::uint8_t* end,
                                    std::uint8_t* out, std::uint8_t* outEnd) {
  while (cursor != end && outEnd - out >= kLongestOutput) {
    if (oddByte_ < 0) {
      oddByte_ = *cursor++;
      continue;
    }
    const auto first = static_cast<unsigned>(oddByte_);
    const unsigned second = *cursor;
    const unsigned value = bigEndian_ ? first << 8 | second : second << 8 | first;
    if (highHalf_ != 0 && !isLowSurrogate(value)) {
      // The high half has no partner; the unit is read again after it.
      out = putUtf8(kReplacement, out);
      highHalf_ = 0;
      continue;
    }
    ++cursor;
    oddByte_ = -1;
    if (highHalf_ != 0) {
      out = putUtf8(0x10000 + ((highHalf_ - 0xD800) << 10) + (value - 0xDC00), out);
      highHalf_ = 0;
    } else if (isHighSurrogate(value)) {
      highHalf_ = value;
    } else {
      out = putUtf8(isLowSurrogate(value) ? kReplacement : value, out);
    }
  }
  return out;
}

std::uint8_t* Utf16Decoder::finish(std::uint8_t* out) {
  if (highHalf_ != 0) out = putUtf8(kReplacement, out);
  if (oddByte_ >= 0) out = putUtf8(kReplacement, out);
  reset(bigEndian_);
  return out;
}

}  // namespace kwel
