// SPDX-License-Identifier: GPL-3.0-or-later
// Reading the ground-station network's files in tests: what a reader
// reports for each entry, fed whole or in pieces.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "decode/network_entry.h"
#include "frame_fixtures.h"

namespace kwel::test {

// What a reader reports for one entry.
struct Entry {
  bool frame = false;
  std::string stamp;
  Bytes stored;  // positions 1..min(frameLength, 512)
  int frameLength = 0;
  bool operator==(const Entry&) const = default;
};

struct Reading {
  std::vector<Entry> entries;
  bool cutShort = false;

  std::vector<Entry> frames() const {
    std::vector<Entry> found;
    for (const Entry& entry : entries)
      if (entry.frame) found.push_back(entry);
    return found;
  }
  int skipped() const {
    int count = 0;
    for (const Entry& entry : entries) count += entry.frame ? 0 : 1;
    return count;
  }
};

template <class Reader>
Entry entryOf(const Reader& reader, NetworkEvent event) {
  if (event == NetworkEvent::EntrySkipped) return {};
  const FrameBuffer& frame = reader.frame();
  // Nothing of an earlier frame may be left beyond this one.
  for (int p = frame.frameLength + 1; p <= kFrameCapacity; ++p) EXPECT_EQ(frame.at(p), 0) << p;
  return {true, std::string(reader.stampText()),
          Bytes(frame.bytes.begin(), frame.bytes.begin() + frame.storedLength()),
          frame.frameLength};
}

// Fed in pieces of `piece` bytes (0: all at once).
template <class Reader>
Reading readAll(Reader& reader, std::string_view text, std::size_t piece = 0) {
  reader.reset();
  Reading reading;
  const auto* data = reinterpret_cast<const std::uint8_t*>(text.data());
  if (piece == 0) piece = text.size() + 1;
  for (std::size_t start = 0; start < text.size(); start += piece) {
    const std::uint8_t* cursor = data + start;
    const std::uint8_t* const end = data + std::min(text.size(), start + piece);
    for (NetworkEvent event; (event = reader.push(cursor, end)) != NetworkEvent::NeedInput;)
      reading.entries.push_back(entryOf(reader, event));
  }
  const NetworkEvent last = reader.finish();
  if (last != NetworkEvent::NeedInput) reading.entries.push_back(entryOf(reader, last));
  if constexpr (requires { reader.cutShort(); }) reading.cutShort = reader.cutShort();
  return reading;
}

// A frame as a capture holds it: command 0, the AX.25 bytes, FEND.
inline Entry frameEntry(std::string_view stamp, const Bytes& ax25) {
  Bytes stored = test::concat({{0}, ax25, {kFend}});
  return {true, std::string(stamp), stored, static_cast<int>(stored.size())};
}

inline const Bytes kBeacon = [] {
  Bytes content = test::beaconContent();
  test::setAt(content, 100, {kFend, kFesc, 0x00, 0xFF});
  return Bytes(content.begin() + 1, content.end());  // without the command byte
}();

}  // namespace kwel::test
