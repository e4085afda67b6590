// SPDX-License-Identifier: GPL-3.0-or-later
// Builders of AX.25 UI frames with their IPv4/UDP packets, of station stamps
// and of SDR time stamps.
#include "radio_frames.h"

#include <array>

namespace kwel::generator {

namespace {

using Frame = std::vector<std::uint8_t>;
using Ipv4 = std::array<std::uint8_t, 4>;

constexpr Ipv4 kSatelliteAddress{10, 61, 0, 1};
constexpr Ipv4 kGroundBroadcast{10, 61, 0, 255};
constexpr Ipv4 kControlStationAddress{10, 61, 0, 2};
constexpr std::uint16_t kSatellitePort = 8001;
constexpr std::uint16_t kGroundPort = 8000;
constexpr std::uint8_t kProtocolUdp = 17;
// Text messages travel in an IP protocol of their own (experimental range).
constexpr std::uint8_t kProtocolText = 253;
constexpr std::uint8_t kControlUi = 0x03;
constexpr std::uint8_t kPidIp = 0xCC;
constexpr std::uint8_t kPidNoLayer3 = 0xF0;

// The second byte of the source port is position 39: it must never read as
// the text marker.
static_assert((kSatellitePort & 0xFF) != 'T' && (kGroundPort & 0xFF) != 'T');

// AX.25 address flag bits of the SSID byte.
constexpr std::uint8_t kReservedBits = 0x60;
constexpr std::uint8_t kCommandOrRepeated = 0x80;
constexpr std::uint8_t kLastAddress = 0x01;

void push16(Frame& frame, std::uint16_t value) {
  frame.push_back(static_cast<std::uint8_t>(value >> 8));
  frame.push_back(static_cast<std::uint8_t>(value & 0xFF));
}

// Six callsign characters shifted left one bit, blank padded, then the SSID
// in bits 1..4 of the seventh byte.
void pushAddress(Frame& frame, std::string_view call, int ssid, std::uint8_t flags) {
  for (std::size_t i = 0; i < 6; ++i) {
    const char c = i < call.size() ? call[i] : ' ';
    frame.push_back(static_cast<std::uint8_t>(static_cast<std::uint8_t>(c) << 1));
  }
  frame.push_back(static_cast<std::uint8_t>(kReservedBits | ((ssid & 0x0F) << 1) | flags));
}

// One's complement sum of big-endian 16-bit words, as IP and UDP check it.
std::uint32_t sumWords(std::span<const std::uint8_t> bytes, std::uint32_t sum = 0) {
  for (std::size_t i = 0; i < bytes.size(); i += 2) {
    const std::uint32_t high = bytes[i];
    const std::uint32_t low = i + 1 < bytes.size() ? bytes[i + 1] : 0;
    sum += (high << 8) | low;
  }
  return sum;
}

std::uint16_t foldChecksum(std::uint32_t sum) {
  while (sum >> 16) sum = (sum & 0xFFFF) + (sum >> 16);
  return static_cast<std::uint16_t>(~sum & 0xFFFF);
}

void startUiFrame(Frame& frame, std::string_view source, int sourceSsid, std::uint8_t pid) {
  frame.clear();
  frame.push_back(0);  // KISS data frame, port 0
  pushAddress(frame, "CQ", 0, kCommandOrRepeated);
  pushAddress(frame, source, sourceSsid, kLastAddress);
  frame.push_back(kControlUi);
  frame.push_back(pid);
}

// Appends an IPv4 header for a payload of payloadLength bytes.
void pushIpv4Header(Frame& frame, std::uint8_t protocol, std::size_t payloadLength,
                    std::uint16_t packetId, const Ipv4& source, const Ipv4& destination) {
  const std::size_t start = frame.size();
  frame.push_back(0x45);  // version 4, 20-byte header
  frame.push_back(0);
  push16(frame, static_cast<std::uint16_t>(20 + payloadLength));
  push16(frame, packetId);
  push16(frame, 0x4000);  // don't fragment
  frame.push_back(64);    // TTL
  frame.push_back(protocol);
  push16(frame, 0);
  frame.insert(frame.end(), source.begin(), source.end());
  frame.insert(frame.end(), destination.begin(), destination.end());
  const std::uint16_t checksum = foldChecksum(sumWords(std::span(frame).subspan(start, 20)));
  frame[start + 10] = static_cast<std::uint8_t>(checksum >> 8);
  frame[start + 11] = static_cast<std::uint8_t>(checksum & 0xFF);
}

// Appends IPv4 and UDP headers and the payload, with both checksums.
void pushUdpPacket(Frame& frame, std::span<const std::uint8_t> payload, std::uint16_t packetId,
                   const Ipv4& source, const Ipv4& destination, std::uint16_t sourcePort,
                   std::uint16_t destinationPort) {
  const auto udpLength = static_cast<std::uint16_t>(8 + payload.size());
  pushIpv4Header(frame, kProtocolUdp, udpLength, packetId, source, destination);
  const std::size_t udpStart = frame.size();
  push16(frame, sourcePort);
  push16(frame, destinationPort);
  push16(frame, udpLength);
  push16(frame, 0);
  frame.insert(frame.end(), payload.begin(), payload.end());
  // Pseudo-header: addresses, protocol, UDP length.
  std::uint32_t sum = sumWords(source);
  sum = sumWords(destination, sum);
  sum += kProtocolUdp + udpLength;
  sum = sumWords(std::span(frame).subspan(udpStart), sum);
  std::uint16_t checksum = foldChecksum(sum);
  if (checksum == 0) checksum = 0xFFFF;  // 0 would mean "no checksum"
  frame[udpStart + 6] = static_cast<std::uint8_t>(checksum >> 8);
  frame[udpStart + 7] = static_cast<std::uint8_t>(checksum & 0xFF);
}

}  // namespace

void buildStationFrame(std::string_view text, Frame& frame) {
  frame.clear();
  frame.push_back(kStationCommand);
  frame.insert(frame.end(), text.begin(), text.end());
}

void buildTimeStampFrame(std::int64_t unixMs, Frame& frame) {
  frame.clear();
  frame.push_back(kStationCommand);
  const auto bits = static_cast<std::uint64_t>(unixMs);
  for (int shift = 56; shift >= 0; shift -= 8)
    frame.push_back(static_cast<std::uint8_t>(bits >> shift));
}

std::optional<std::int64_t> timeStampTime(std::span<const std::uint8_t> content) {
  if (content.size() != 9 || content[0] != kStationCommand) return std::nullopt;
  std::uint64_t bits = 0;
  for (std::size_t i = 1; i < content.size(); ++i) bits = bits << 8 | content[i];
  return static_cast<std::int64_t>(bits);
}

void buildBeaconFrame(const BeaconValues& beacon, std::uint16_t packetId, Frame& frame) {
  std::array<std::uint8_t, kBeaconEnd - kBeaconTypePosition> payload{};
  payload[0] = kBeaconPayloadType;
  // The encoder writes at frame positions; give it a view that starts at position 1.
  std::array<std::uint8_t, kBeaconEnd - 1> scratch{};
  encodeBeaconFields(beacon, scratch);
  for (std::size_t i = 1; i < payload.size(); ++i)
    payload[i] = scratch[static_cast<std::size_t>(kBeaconTypePosition - 1) + i];
  startUiFrame(frame, kSatelliteCall, kSatelliteSsid, kPidIp);
  pushUdpPacket(frame, payload, packetId, kSatelliteAddress, kGroundBroadcast, kSatellitePort,
                kGroundPort);
}

void buildTextFrame(std::string_view text, std::uint8_t sequence, std::uint16_t packetId,
                    Frame& frame) {
  startUiFrame(frame, kSatelliteCall, kSatelliteSsid, kPidIp);
  pushIpv4Header(frame, kProtocolText, 2 + text.size(), packetId, kSatelliteAddress,
                 kGroundBroadcast);
  frame.push_back(sequence);
  frame.push_back('T');
  frame.insert(frame.end(), text.begin(), text.end());
}

void buildSatelliteDataFrame(std::uint8_t payloadType, std::span<const std::uint8_t> data,
                             std::uint16_t packetId, Frame& frame) {
  std::vector<std::uint8_t> payload;
  payload.reserve(1 + data.size());
  payload.push_back(payloadType);
  payload.insert(payload.end(), data.begin(), data.end());
  startUiFrame(frame, kSatelliteCall, kSatelliteSsid, kPidIp);
  pushUdpPacket(frame, payload, packetId, kSatelliteAddress, kGroundBroadcast, kSatellitePort,
                kGroundPort);
}

void buildUplinkFrame(std::span<const std::uint8_t> command, std::uint16_t packetId, Frame& frame) {
  startUiFrame(frame, kSatelliteCall, 0, kPidIp);
  pushUdpPacket(frame, command, packetId, kControlStationAddress, kSatelliteAddress, kGroundPort,
                kSatellitePort);
}

void buildAprsFrame(std::string_view call, int ssid, std::string_view info, Frame& frame) {
  frame.clear();
  frame.push_back(0);
  pushAddress(frame, "APRS", 0, kCommandOrRepeated);
  pushAddress(frame, call, ssid, 0);
  // Repeated by the satellite: its call in the path with the has-been-repeated bit.
  pushAddress(frame, kSatelliteCall, kSatelliteSsid, kCommandOrRepeated | kLastAddress);
  frame.push_back(kControlUi);
  frame.push_back(kPidNoLayer3);
  frame.insert(frame.end(), info.begin(), info.end());
}

}  // namespace kwel::generator
