// Turn bytes of a frame into the numbers and texts of beacon fields.
#include "field_readers.h"

#include <array>

namespace kwel {
namespace {

template <std::size_t Count>
double readBigEndian(const FrameBuffer& frame, int position) {
  // Reversed so that slot 0 is the least significant byte.
  std::array<std::uint8_t, Count> slots{};
  for (std::size_t i = 0; i < Count; ++i) {
    slots[Count - 1 - i] = frame.at(position + static_cast<int>(i));
  }
  return combineBytes(slots);
}

}  // namespace

double combineBytes(std::span<const std::uint8_t> slots) {
  double value = 0;
  double factor = 1;
  for (const std::uint8_t slot : slots) {
    value += slot * factor;
    factor *= 256;
  }
  return value;
}

int readU8(const FrameBuffer& frame, int position) { return frame.at(position); }

int readS8(const FrameBuffer& frame, int position) {
  const int byte = frame.at(position);
  return byte > 127 ? byte - 256 : byte;
}

std::int32_t readU16(const FrameBuffer& frame, int position) {
  return static_cast<std::int32_t>(readBigEndian<2>(frame, position));
}

std::uint32_t readU32(const FrameBuffer& frame, int position) {
  return static_cast<std::uint32_t>(readBigEndian<4>(frame, position));
}

std::string readText(const FrameBuffer& frame, int position, int length) {
  std::string text(static_cast<std::size_t>(length > 0 ? length : 0), '.');
  for (std::size_t i = 0; i < text.size(); ++i) {
    const std::uint8_t byte = frame.at(position + static_cast<int>(i));
    if (byte >= 32 && byte <= 126) text[i] = static_cast<char>(byte);
  }
  return text;
}

}  // namespace kwel
