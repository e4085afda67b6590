// SPDX-License-Identifier: GPL-3.0-or-later
// The pcap file of a load's radio frames.
#include "model/pcap_export.h"

#include <algorithm>
#include <limits>

#include "decode/utc_time.h"

namespace kwel {
namespace {

constexpr std::uint32_t kMagic = 0xA1B2C3D4;  // microsecond timestamps
constexpr std::uint32_t kSnapLength = 65535;
constexpr qsizetype kFileHeader = 24;
constexpr qsizetype kPacketHeader = 16;

char* putU32(char* out, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) *out++ = static_cast<char>(value >> (8 * i) & 0xFF);
  return out;
}

char* putU16(char* out, std::uint16_t value) {
  *out++ = static_cast<char>(value & 0xFF);
  *out++ = static_cast<char>(value >> 8);
  return out;
}

}  // namespace

PcapRecording::PcapRecording() {
  bytes_.resize(kFileHeader);
  char* out = bytes_.data();
  out = putU32(out, kMagic);
  out = putU16(out, 2);
  out = putU16(out, 4);
  out = putU32(out, 0);  // times are UTC
  out = putU32(out, 0);
  out = putU32(out, kSnapLength);
  putU32(out, kLinkTypeAx25Kiss);
}

void PcapRecording::addFrame(const FrameBuffer& frame, std::string_view stampText) {
  if (const std::optional<std::int64_t> ms = stampTimeMs(stampText);
      ms && *ms >= 0 && *ms / 1000 <= std::numeric_limits<std::uint32_t>::max()) {
    seconds_ = static_cast<std::uint32_t>(*ms / 1000);
    microseconds_ = static_cast<std::uint32_t>(*ms % 1000 * 1000);
  }
  // Positions 1..frameLength - 1: the command byte and the AX.25 frame.
  const int onAir = frame.wholeDataLength();
  const int kept = std::min(frame.dataLength(), kFrameCapacity);
  const qsizetype at = bytes_.size();
  bytes_.resize(at + kPacketHeader + kept);
  char* out = bytes_.data() + at;
  out = putU32(out, seconds_);
  out = putU32(out, microseconds_);
  out = putU32(out, static_cast<std::uint32_t>(kept));
  out = putU32(out, static_cast<std::uint32_t>(onAir));
  std::copy_n(frame.bytes.data(), kept, out);
  ++packets_;
}

}  // namespace kwel
