// SPDX-License-Identifier: GPL-3.0-or-later
// What a file holds, judged by its first bytes.
#include "decode/input_kind.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "decode/frame_buffer.h"

namespace kwel {
namespace {

enum class Judgement : std::uint8_t { Capture, NetworkLines, NetworkJson, TooShort };

// Where a matcher stopped: text that fits so far, ends short of telling, or
// does not fit.
enum class Match : std::uint8_t { Fits, Short, NoFit };

constexpr std::uint8_t kNotAscii = 0xFF;

bool isBlank(std::uint8_t c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}
bool isLetter(std::uint8_t c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool isDigit(std::uint8_t c) {
  return c >= '0' && c <= '9';
}

std::span<const std::uint8_t> withoutBlanks(std::span<const std::uint8_t> text) {
  while (!text.empty() && isBlank(text[0])) text = text.subspan(1);
  return text;
}

// A first line of column names, "timestamp|frame": letters first, then
// names, blanks and bars, at least one bar. text is left after its line end.
Match headerLine(std::span<const std::uint8_t>& text) {
  constexpr std::size_t kLongest = 256;
  bool bar = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const std::uint8_t c = text[i];
    if (c == '\n') {
      if (!bar) return Match::NoFit;
      text = text.subspan(i + 1);
      return Match::Fits;
    }
    bar = bar || c == '|';
    const bool nameChar =
        isLetter(c) || isDigit(c) || c == '_' || c == '-' || c == '.' || c == ' ' || c == '\t';
    if (i >= kLongest || (i == 0 && !isLetter(c)) || !(nameChar || c == '|' || c == '\r'))
      return Match::NoFit;
  }
  return Match::Short;
}

// "DDDD-DD-DD?DD:DD:DD" (D any digit, ? a blank or "T"), then what a
// fraction and a zone are written with, then the bar. Only the shape is
// looked at.
Match timeBeforeBar(std::span<const std::uint8_t> text) {
  constexpr std::string_view kShape = "0000-00-00 00:00:00";
  constexpr std::size_t kLongestTail = 29;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const std::uint8_t c = text[i];
    bool fits = false;
    if (i < kShape.size()) {
      const char shape = kShape[i];
      fits = shape == '0' ? isDigit(c) : shape == ' ' ? c == ' ' || c == 'T' : c == shape;
    } else {
      if (c == '|') return Match::Fits;
      fits = i < kShape.size() + kLongestTail &&
             (isDigit(c) || c == '.' || c == ':' || c == '+' || c == '-' || c == 'Z' || c == 'z');
    }
    if (!fits) return Match::NoFit;
  }
  return Match::Short;
}

// Text past a byte order mark, one byte a character.
Judgement judgeText(std::span<const std::uint8_t> text) {
  text = withoutBlanks(text);
  if (text.empty()) return Judgement::TooShort;
  if (text[0] == '[') return Judgement::NetworkJson;
  if (isLetter(text[0])) {
    const Match header = headerLine(text);
    if (header != Match::Fits)
      return header == Match::Short ? Judgement::TooShort : Judgement::Capture;
    text = withoutBlanks(text);
  }
  switch (timeBeforeBar(text)) {
    case Match::Fits: return Judgement::NetworkLines;
    case Match::Short: return Judgement::TooShort;
    case Match::NoFit: break;
  }
  return Judgement::Capture;
}

// UTF-16 narrowed to a byte a character (anything beyond ASCII one byte
// that matches nothing), so that one judgement serves both. Once a file.
std::vector<std::uint8_t> narrowed(std::span<const std::uint8_t> units, TextEncoding encoding) {
  std::vector<std::uint8_t> text;
  text.reserve(units.size() / 2);
  for (std::size_t i = 0; i + 1 < units.size(); i += 2) {
    const unsigned unit = encoding == TextEncoding::Utf16LittleEndian
                              ? units[i] | unsigned{units[i + 1]} << 8
                              : unsigned{units[i]} << 8 | units[i + 1];
    text.push_back(unit < 0x80 ? static_cast<std::uint8_t>(unit) : kNotAscii);
  }
  return text;
}

Judgement judge(std::span<const std::uint8_t> head) {
  const TextEncoding encoding = textEncodingOf(head);
  if (encoding != TextEncoding::Utf8) return judgeText(narrowed(head.subspan(2), encoding));
  constexpr std::uint8_t kMark[] = {0xEF, 0xBB, 0xBF};
  const std::size_t marked = std::min<std::size_t>(head.size(), 3);
  if (std::equal(kMark, kMark + marked, head.begin())) {
    if (marked < 3) return Judgement::TooShort;
    head = head.subspan(3);
  }
  return judgeText(head);
}

bool holdsFend(std::span<const std::uint8_t> head) {
  return std::find(head.begin(), head.end(), kFend) != head.end();
}

InputKind kindOf(Judgement judgement) {
  switch (judgement) {
    case Judgement::NetworkLines: return InputKind::NetworkLines;
    case Judgement::NetworkJson: return InputKind::NetworkJson;
    case Judgement::Capture:
    case Judgement::TooShort: break;
  }
  return InputKind::Capture;
}

}  // namespace

TextEncoding textEncodingOf(std::span<const std::uint8_t> head) {
  if (head.size() >= 2 && head[0] == 0xFF && head[1] == 0xFE)
    return TextEncoding::Utf16LittleEndian;
  if (head.size() >= 2 && head[0] == 0xFE && head[1] == 0xFF) return TextEncoding::Utf16BigEndian;
  return TextEncoding::Utf8;
}

InputKind inputKindOf(std::span<const std::uint8_t> head) {
  head = head.first(std::min(head.size(), kInputKindHead));
  if (holdsFend(head)) return InputKind::Capture;
  return kindOf(judge(head));
}

bool inputKindKnown(std::span<const std::uint8_t> head) {
  if (head.size() >= kInputKindHead || holdsFend(head)) return true;
  // Half a UTF-16 byte order mark says nothing yet.
  if (head.size() == 1 && (head[0] == 0xFF || head[0] == 0xFE)) return false;
  return judge(head) != Judgement::TooShort;
}

bool looksLikeNetworkText(std::span<const std::uint8_t> head) {
  head = head.first(std::min(head.size(), kInputKindHead));
  return holdsFend(head) && kindOf(judge(head)) != InputKind::Capture;
}

}  // namespace kwel
