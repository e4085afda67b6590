// SPDX-License-Identifier: GPL-3.0-or-later
// Byte fixtures for the decoder tests: KISS framing, AX.25 headers and the
// frames the ground station records, built from their parts.
#pragma once

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "decode/decode_listener.h"
#include "decode/frame_buffer.h"

namespace kwel::test {

using Bytes = std::vector<std::uint8_t>;

inline Bytes bytesOf(std::string_view text) {
  return {text.begin(), text.end()};
}

inline Bytes concat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

inline Bytes repeat(const Bytes& part, int times) {
  Bytes all;
  for (int i = 0; i < times; ++i) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// Frame content with FEND and FESC escaped.
inline Bytes kissEscape(const Bytes& content) {
  Bytes out;
  for (const std::uint8_t byte : content) {
    if (byte == kFend) {
      out.insert(out.end(), {kFesc, kTfend});
    } else if (byte == kFesc) {
      out.insert(out.end(), {kFesc, kTfesc});
    } else {
      out.push_back(byte);
    }
  }
  return out;
}

// FEND, escaped content, FEND: how the ground station writes every frame.
inline Bytes kissFrame(const Bytes& content) {
  return concat({{kFend}, kissEscape(content), {kFend}});
}

// An AX.25 address: six characters shifted left by one, blank-padded, then
// the SSID in bits 1..4 (with the reserved bits set, as on air).
inline Bytes ax25Address(std::string_view call, int ssid) {
  Bytes address;
  for (std::size_t i = 0; i < 6; ++i) {
    const char c = i < call.size() ? call[i] : ' ';
    address.push_back(static_cast<std::uint8_t>(c << 1));
  }
  address.push_back(static_cast<std::uint8_t>(0x60 | (ssid << 1)));
  return address;
}

struct Ipv4 {
  std::uint8_t a, b, c, d;
};

// Positions 1..37: KISS command 0, AX.25 destination and source, control and
// protocol, and an IPv4 header with its addresses at 30..33 and 34..37.
inline Bytes radioHeader(std::string_view source = "QB7TRW", int ssid = 1,
                         Ipv4 from = {192, 168, 1, 10}, Ipv4 to = {10, 0, 0, 1}) {
  Bytes ip(20, 0);
  ip[0] = 0x45;
  const Bytes addresses = {from.a, from.b, from.c, from.d, to.a, to.b, to.c, to.d};
  std::copy(addresses.begin(), addresses.end(), ip.begin() + 12);
  return concat({{0x00}, ax25Address("QZ4M", 0), ax25Address(source, ssid), {0x03, 0xCC}, ip});
}

// Sets bytes from a 1-based frame position on, growing the frame if needed.
inline void setAt(Bytes& frame, int position, std::initializer_list<std::uint8_t> values) {
  std::size_t at = static_cast<std::size_t>(position - 1);
  if (frame.size() < at + values.size()) frame.resize(at + values.size(), 0);
  for (const std::uint8_t value : values) frame[at++] = value;
}

// A beacon's positions 1..265: header, UDP bytes, the marker 1 at 46 and
// zeroed fields for the caller to fill.
inline Bytes beaconContent(std::string_view source = "QB7TRW", int ssid = 1) {
  Bytes frame = radioHeader(source, ssid);
  frame.resize(265, 0);
  frame[45] = 1;
  return frame;
}

// A text message: the header, one UDP byte, then the text from position 39.
inline Bytes textContent(std::string_view text, std::string_view source = "QB7TRW", int ssid = 1) {
  Bytes frame = radioHeader(source, ssid);
  frame.resize(38, 0);
  const Bytes body = bytesOf(text);
  frame.insert(frame.end(), body.begin(), body.end());
  return frame;
}

inline Bytes stationContent(std::string_view text) {
  return concat({{9}, bytesOf(text)});
}

// An SDR decoder's reception time: command 9, then milliseconds since 1970 in
// eight big-endian bytes.
inline Bytes timeStampContent(std::uint64_t unixMs) {
  Bytes frame{9};
  for (int shift = 56; shift >= 0; shift -= 8)
    frame.push_back(static_cast<std::uint8_t>(unixMs >> shift));
  return frame;
}

// The buffer as the deframer leaves it: content at positions 1.., then the
// closing FEND, or nothing for a frame cut off by the end of its file.
inline FrameBuffer frameOf(const Bytes& content, bool closed = true) {
  FrameBuffer frame;
  for (std::size_t i = 0; i < content.size() && i < frame.bytes.size(); ++i)
    frame.bytes[i] = content[i];
  frame.frameLength = static_cast<int>(content.size()) + 1;
  if (closed && content.size() < frame.bytes.size()) frame.bytes[content.size()] = kFend;
  return frame;
}

// Bytes from index `from` on as upper-case hex digits.
inline std::string hexDigits(const Bytes& bytes, std::size_t from = 0) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string hex;
  for (std::size_t i = from; i < bytes.size(); ++i) {
    hex += kDigits[bytes[i] >> 4];
    hex += kDigits[bytes[i] & 15];
  }
  return hex;
}

// A frame's content (KISS command byte first) as the ground-station network
// publishes it: one line of its time and the AX.25 bytes in hex.
inline std::string networkLine(std::string_view time, const Bytes& content) {
  return std::string(time) + "|" + hexDigits(content, 1) + "\n";
}

// Writes every notification down, in order, as "kind:text".
class RecordingListener : public DecodeListener {
 public:
  std::vector<std::string> events;
  int framesDone = 0;
  int stopAfterFrames = -1;                // onFrameDone returns false at this count
  std::vector<std::string> messageStamps;  // the stamp each text message came with

  void onFileStarted() override { events.emplace_back("started"); }
  bool onFrameDone() override {
    ++framesDone;
    return framesDone != stopAfterFrames;
  }
  void onStationStamp(std::string_view text) override { add("stamp", text); }
  void onTextMessage(std::string_view text, std::string_view stampText,
                     std::string_view /*sent*/) override {
    add("text", text);
    messageStamps.emplace_back(stampText);
  }
  void onLinkSummary(std::string_view text) override { add("link", text); }
  void onFileFinished() override { events.emplace_back("finished"); }

  std::vector<std::string> of(std::string_view kind) const {
    std::vector<std::string> texts;
    for (const std::string& event : events) {
      if (event.starts_with(std::string(kind) + ":"))
        texts.push_back(event.substr(kind.size() + 1));
    }
    return texts;
  }

 private:
  void add(std::string_view kind, std::string_view text) {
    events.push_back(std::string(kind) + ":" + std::string(text));
  }
};

}  // namespace kwel::test
