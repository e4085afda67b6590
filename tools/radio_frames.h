// SPDX-License-Identifier: GPL-3.0-or-later
// The contents of the frames in a capture, KISS command byte first: station
// stamps, the satellite's beacons, texts and other packets, and the traffic
// of other stations.
//
// A satellite frame, positions counted from 1 at the command byte:
//
//    1     2..8    9..15   16   17   18 ....... 37   38 .. 45   46 ...
//   +---+--------+--------+----+----+-------------+----------+---------+
//   | 0 | dest   | source | 03 | CC | IPv4 header | UDP      | payload |
//   |   | CQ     | QB7TRW | UI | IP | src 30..33  | header   | type,   |
//   |   |        | SSID 1 |    |    | dst 34..37  |          | data    |
//   +---+--------+--------+----+----+-------------+----------+---------+
//
// A text message carries no UDP header: after the IPv4 header come a
// sequence byte at 38 and the letter T at 39, then the text.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "beacon_encoder.h"

namespace kwel::generator {

inline constexpr std::string_view kSatelliteCall = "QB7TRW";
inline constexpr int kSatelliteSsid = 1;
inline constexpr std::uint8_t kStationCommand = 9;
inline constexpr int kTextMarkerPosition = 39;

// Each builder replaces the content of frame.
void buildStationFrame(std::string_view text, std::vector<std::uint8_t>& frame);
// An SDR decoder's reception time: the station command, then milliseconds
// since 1970 in eight big-endian bytes.
void buildTimeStampFrame(std::int64_t unixMs, std::vector<std::uint8_t>& frame);
// The time of a frame buildTimeStampFrame built (command byte first); none
// for any other frame.
std::optional<std::int64_t> timeStampTime(std::span<const std::uint8_t> content);
void buildBeaconFrame(const BeaconValues& beacon, std::uint16_t packetId,
                      std::vector<std::uint8_t>& frame);
// text is what follows the letter T.
void buildTextFrame(std::string_view text, std::uint8_t sequence, std::uint16_t packetId,
                    std::vector<std::uint8_t>& frame);
// A satellite packet that is neither beacon nor text: payload type, then data.
void buildSatelliteDataFrame(std::uint8_t payloadType, std::span<const std::uint8_t> data,
                             std::uint16_t packetId, std::vector<std::uint8_t>& frame);
// A command to the satellite from its control station (the satellite's call
// with SSID 0), as heard on the downlink frequency.
void buildUplinkFrame(std::span<const std::uint8_t> command, std::uint16_t packetId,
                      std::vector<std::uint8_t>& frame);
// An APRS UI frame of another station, repeated by the satellite.
void buildAprsFrame(std::string_view call, int ssid, std::string_view info,
                    std::vector<std::uint8_t>& frame);

}  // namespace kwel::generator
