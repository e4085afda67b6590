// SPDX-License-Identifier: GPL-3.0-or-later
// Every radio frame of a load as a pcap file for protocol analysers: link
// type 202 (AX.25 preceded by its KISS command byte), one packet per frame in
// file order, timed by the station stamp in force.
//
//   file:   magic a1b2c3d4 | version 2.4 | zone 0 | accuracy 0 | snaplen | 202
//   packet: seconds | microseconds | bytes kept | bytes on air | frame ...
//
// All numbers little-endian, 32 bits (the version two 16-bit halves).
#pragma once

#include <cstdint>
#include <string_view>
#include <utility>

#include <QByteArray>

#include "decode/frame_buffer.h"

namespace kwel {

inline constexpr std::uint32_t kLinkTypeAx25Kiss = 202;

// The file is made as the frames come, and may be taken away in pieces, so
// that a load of any size needs little memory for it.
class PcapRecording {
 public:
  PcapRecording();

  // One radio frame, with the stamp text in force when it came. A frame
  // longer than the 512 positions a load keeps is recorded with those, and
  // its whole length on air. A stamp that does not read as a time (or none)
  // gives the time of the packet before.
  void addFrame(const FrameBuffer& frame, std::string_view stampText);

  // What has not been taken yet: the file header and the packets since.
  const QByteArray& bytes() const { return bytes_; }
  // bytes(), which then starts again empty.
  QByteArray takeBytes() { return std::exchange(bytes_, {}); }
  std::int64_t packetCount() const { return packets_; }

 private:
  QByteArray bytes_;
  std::int64_t packets_ = 0;
  std::uint32_t seconds_ = 0;
  std::uint32_t microseconds_ = 0;
};

}  // namespace kwel
