// Turn bytes of a frame into the numbers and texts of beacon fields.
// Multi-byte fields are big-endian and unsigned.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "frame_buffer.h"

namespace kwel {

int readU8(const FrameBuffer& frame, int position);
int readS8(const FrameBuffer& frame, int position);  // two's complement
std::int32_t readU16(const FrameBuffer& frame, int position);
std::uint32_t readU32(const FrameBuffer& frame, int position);
// Exactly length characters: bytes 32..126 as themselves, any other byte '.'.
std::string readText(const FrameBuffer& frame, int position, int length);

// The unsigned value of slots[0..], least significant byte first.
double combineBytes(std::span<const std::uint8_t> slots);

}  // namespace kwel
