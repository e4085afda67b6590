// SPDX-License-Identifier: GPL-3.0-or-later
// The pcap file of radio frames, byte by byte: its header, each packet's
// time, lengths and bytes, and the time a packet without its own stamp gets.
#include "model/pcap_export.h"

#include <gtest/gtest.h>

#include "frame_fixtures.h"

namespace kwel {
namespace {

using test::Bytes;

std::uint32_t u32At(const QByteArray& bytes, qsizetype at) {
  std::uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<std::uint8_t>(bytes[at + i]);
  return value;
}

struct Packet {
  std::uint32_t seconds, microseconds, kept, onAir;
  Bytes data;
  bool operator==(const Packet&) const = default;
};

std::vector<Packet> packetsOf(const QByteArray& file) {
  std::vector<Packet> packets;
  for (qsizetype at = 24; at < file.size();) {
    Packet packet{
        u32At(file, at), u32At(file, at + 4), u32At(file, at + 8), u32At(file, at + 12), {}};
    at += 16;
    packet.data.assign(file.begin() + at, file.begin() + at + packet.kept);
    at += packet.kept;
    packets.push_back(packet);
  }
  return packets;
}

TEST(PcapExport, HeaderForAx25AfterItsKissByte) {
  const PcapRecording recording;
  const QByteArray expected = QByteArray::fromHex(
      "d4c3b2a1"  // magic, microseconds, written little-endian
      "02000400"  // version 2.4
      "00000000"  // times in UTC
      "00000000"
      "ffff0000"    // 65535 bytes at most per packet
      "ca000000");  // link type 202
  EXPECT_EQ(recording.bytes(), expected);
  EXPECT_EQ(recording.packetCount(), 0);
}

TEST(PcapExport, PacketsAreTheFramesTimedByTheirStamps) {
  PcapRecording recording;
  const Bytes beacon = test::beaconContent();
  const Bytes small = {0x10, 0xAA, 0xBB};  // KISS port 1: the command byte is kept as it is
  Bytes huge(600, 0x55);
  huge[0] = 0;

  recording.addFrame(test::frameOf(small), "not a time");  // none known yet: 0
  recording.addFrame(test::frameOf(beacon), "2014-01-19 10:54:15.123 UTC");
  recording.addFrame(test::frameOf(small), "");  // the time before
  recording.addFrame(test::frameOf(huge), "2014-01-19 10:54:16 UTC");
  recording.addFrame(test::frameOf(small), "1969-12-31 23:59:59 UTC");  // not a pcap time
  EXPECT_EQ(recording.packetCount(), 5);

  const Bytes hugeKept(huge.begin(), huge.begin() + kFrameCapacity);
  const std::vector<Packet> expected = {
      {0, 0, 3, 3, small},
      {1390128855, 123000, 265, 265, beacon},
      {1390128855, 123000, 3, 3, small},
      {1390128856, 0, 512, 600, hugeKept},
      {1390128856, 0, 3, 3, small},
  };
  EXPECT_EQ(packetsOf(recording.bytes()), expected);
}

}  // namespace
}  // namespace kwel
