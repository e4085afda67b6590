// What a file holds, judged by its first bytes.
#include "decode/input_kind.h"

#include <algorithm>
#include <string_view>

#include "decode/frame_buffer.h"

namespace kwel {
namespace {

// Where network text would start: after a byte order mark and blanks.
std::span<const std::uint8_t> textStart(std::span<const std::uint8_t> head) {
  constexpr std::uint8_t kMark[] = {0xEF, 0xBB, 0xBF};
  if (head.size() >= 3 && std::equal(kMark, kMark + 3, head.begin())) head = head.subspan(3);
  while (!head.empty() && (head[0] == ' ' || head[0] == '\t' || head[0] == '\r' || head[0] == '\n'))
    head = head.subspan(1);
  return head;
}

constexpr std::string_view kLineShape = "0000-00-00 00:00:00|";

// How many bytes of text follow the shape "DDDD-DD-DD DD:DD:DD|", D any digit.
std::size_t lineShapeMatched(std::span<const std::uint8_t> text) {
  std::size_t i = 0;
  for (; i < kLineShape.size() && i < text.size(); ++i) {
    const bool digit = text[i] >= '0' && text[i] <= '9';
    if (kLineShape[i] == '0' ? !digit : text[i] != static_cast<std::uint8_t>(kLineShape[i])) break;
  }
  return i;
}

bool startsLikeLine(std::span<const std::uint8_t> text) {
  return lineShapeMatched(text) == kLineShape.size();
}

InputKind textKind(std::span<const std::uint8_t> head) {
  const std::span<const std::uint8_t> text = textStart(head);
  if (!text.empty() && text[0] == '[') return InputKind::NetworkJson;
  if (startsLikeLine(text)) return InputKind::NetworkLines;
  return InputKind::Capture;
}

bool holdsFend(std::span<const std::uint8_t> head) {
  return std::find(head.begin(), head.end(), kFend) != head.end();
}

}  // namespace

InputKind inputKindOf(std::span<const std::uint8_t> head) {
  head = head.first(std::min(head.size(), kInputKindHead));
  if (holdsFend(head)) return InputKind::Capture;
  return textKind(head);
}

bool inputKindKnown(std::span<const std::uint8_t> head) {
  if (head.size() >= kInputKindHead || holdsFend(head)) return true;
  const std::span<const std::uint8_t> text = textStart(head);
  // A partial byte order mark or blanks alone say nothing yet.
  if (text.empty() || (text.size() < 3 && text[0] == 0xEF)) return false;
  return text[0] == '[' || lineShapeMatched(text) < std::min(text.size(), kLineShape.size()) ||
         text.size() >= kLineShape.size();
}

bool looksLikeNetworkText(std::span<const std::uint8_t> head) {
  head = head.first(std::min(head.size(), kInputKindHead));
  return holdsFend(head) && textKind(head) != InputKind::Capture;
}

}  // namespace kwel
