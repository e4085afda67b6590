// SPDX-License-Identifier: GPL-3.0-or-later
// Decides what one frame is (station stamp, text message, beacon or other)
// and acts on it.
#include "decode/frame_classifier.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <limits>

#include "decode/decode_beacon.h"
#include "decode/utc_time.h"

namespace kwel {
namespace {

constexpr std::string_view kSatelliteCall = "QB7TRW-1";
constexpr int kSourceCallPosition = 9;  // six address characters, then the SSID byte
constexpr int kSourceSsidPosition = 15;
constexpr int kIpSourcePosition = 30;
constexpr int kIpDestPosition = 34;
constexpr std::uint8_t kTextMarker = 84;  // 'T'
constexpr std::uint8_t kBeaconMarker = 1;

// Frame positions first..last (1-based, last clamped to the buffer) as chars.
std::string_view positions(const FrameBuffer& frame, int first, int last) {
  last = std::min(last, kFrameCapacity);
  if (last < first) return {};
  return {reinterpret_cast<const char*>(frame.bytes.data()) + (first - 1),
          static_cast<std::size_t>(last - first + 1)};
}

bool isSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n';
}

// SDR decoders send the reception time of each frame as command 9 with
// eight bytes: milliseconds since 1970, big-endian.
constexpr int kTimeStampLength = 1 + 8;

FrameKind takeTimeStamp(const FrameBuffer& frame, StationValues& station,
                        DecodeListener& listener) {
  std::uint64_t unixMs = 0;
  for (int p = 2; p <= kTimeStampLength; ++p) unixMs = unixMs << 8 | frame.at(p);
  if (!formatReceptionTime(unixMs, station.stampText)) return FrameKind::BadTimeStamp;
  listener.onStationStamp(station.stampText);
  return FrameKind::TimeStamp;
}

FrameKind takeStationStamp(const FrameBuffer& frame, StationValues& station,
                           DecodeListener& listener) {
  const std::string_view text = positions(frame, 2, frame.frameLength - 1);
  const bool utc = text.find("UTC") != std::string_view::npos;
  if (!utc && frame.dataLength() == kTimeStampLength) {
    return takeTimeStamp(frame, station, listener);
  }
  station.stampText.clear();
  if (!utc) return FrameKind::StationStamp;

  std::array<double*, 3> values{&station.az, &station.el, &station.illum};
  std::size_t start = 0;
  for (std::size_t part = 0; part <= values.size(); ++part) {
    const std::size_t semicolon = text.find(';', start);
    const std::string_view piece = text.substr(start, semicolon - start);  // npos: the rest
    if (part == 0) {
      station.stampText.assign(piece);
    } else {
      *values[part - 1] = stampNumber(piece);
      station.fromStationFrame = true;
    }
    if (semicolon == std::string_view::npos) break;
    start = semicolon + 1;
  }
  listener.onStationStamp(station.stampText);
  return FrameKind::StationStamp;
}

void sendTextMessage(const FrameBuffer& frame, std::string_view stampText,
                     DecodeListener& listener) {
  const std::string_view bytes = positions(frame, kTextMarkerPosition, frame.frameLength - 1);
  std::array<char, kFrameCapacity> text;  // filled up to size only
  std::size_t size = 0;
  for (const char c : bytes) {
    const auto byte = static_cast<std::uint8_t>(c);
    text[size++] = byte >= 33 && byte <= 143 ? c : '.';
  }
  listener.onTextMessage({text.data(), size}, stampText, bytes.substr(1));
}

char* appendDecimal(char* out, std::uint8_t value) {
  if (value >= 100) *out++ = static_cast<char>('0' + value / 100);
  if (value >= 10) *out++ = static_cast<char>('0' + value / 10 % 10);
  *out++ = static_cast<char>('0' + value % 10);
  return out;
}

char* appendText(char* out, std::string_view text) {
  return std::copy(text.begin(), text.end(), out);
}

char* appendAddress(char* out, const FrameBuffer& frame, int position) {
  for (int i = 0; i < 4; ++i) {
    if (i > 0) *out++ = '.';
    out = appendDecimal(out, frame.at(position + i));
  }
  return out;
}

// The fixed head names the usual digipeater path, not this frame's addresses.
void sendLinkSummary(const FrameBuffer& frame, DecodeListener& listener) {
  std::array<char, 128> text{};
  char* out = appendText(text.data(), "QB7TRW-1>QZ4M-X-1>UI,?,CC - IP: UDP, Source: ");
  out = appendAddress(out, frame, kIpSourcePosition);
  out = appendText(out, ", Dest: ");
  out = appendAddress(out, frame, kIpDestPosition);
  listener.onLinkSummary({text.data(), static_cast<std::size_t>(out - text.data())});
}

void fillRecord(const FrameBuffer& frame, const StationValues& station,
                StationValueSource* computed, TelemetryRecord& record) {
  const int stored = frame.storedLength();
  std::copy_n(frame.bytes.begin(), stored, record.frame.begin());
  record.frameSize = static_cast<std::uint16_t>(stored);
  record.utcStamp = station.stampText;
  decodeBeacon(frame, station, record);
  if (computed != nullptr && record.stationOrigin == StationOrigin::None &&
      computed->fillStationValues(stampTimeMs(station.stampText), record)) {
    record.stationOrigin = StationOrigin::Orbit;
    roundAsStationFrame(record);
  }
}

void acceptBeacon(const FrameBuffer& frame, const StationValues& station, RecordStore& store,
                  DecodeListener& listener, StationValueSource* computed) {
  TelemetryRecord* beyond = listener.roomBeyondStore();
  if (TelemetryRecord* record = store.appendRecord()) {
    fillRecord(frame, station, computed, *record);
    if (beyond != nullptr) listener.onBeacon(*record);
  } else if (beyond != nullptr) {
    fillRecord(frame, station, computed, *beyond);
    listener.onBeacon(*beyond);
  }
  sendLinkSummary(frame, listener);
}

}  // namespace

std::string sourceCall(const FrameBuffer& frame) {
  std::string call;
  for (int i = 0; i < 6; ++i) {
    call += static_cast<char>(frame.at(kSourceCallPosition + i) >> 1);
  }
  const std::size_t first = call.find_first_not_of(' ');
  if (first == std::string::npos) {
    call.clear();
  } else {
    call.erase(call.find_last_not_of(' ') + 1);
    call.erase(0, first);
  }
  const int ssid = (frame.at(kSourceSsidPosition) & 0x1E) / 2;
  if (ssid > 0) {
    call += '-';
    if (ssid >= 10) call += '1';
    call += static_cast<char>('0' + ssid % 10);
  }
  return call;
}

double stampNumber(std::string_view part) {
  std::array<char, kFrameCapacity> packed;  // filled up to size only
  std::size_t size = 0;
  for (const char c : part) {
    if (!isSpace(c) && size < packed.size()) packed[size++] = c;
  }
  const char* const begin = packed.data();
  const char* const end = begin + size;
  const char* p = begin;
  const bool negative = p != end && *p == '-';
  if (p != end && (*p == '-' || *p == '+')) ++p;
  const char* const mantissa = p;
  std::size_t digits = 0;
  for (; p != end && *p >= '0' && *p <= '9'; ++p) ++digits;
  if (p != end && *p == '.') {
    for (++p; p != end && *p >= '0' && *p <= '9'; ++p) ++digits;
  }
  if (digits == 0) return 0;
  if (p != end && (*p == 'e' || *p == 'E')) {
    const char* q = p + 1;
    if (q != end && (*q == '-' || *q == '+')) ++q;
    if (q != end && *q >= '0' && *q <= '9') {
      while (q != end && *q >= '0' && *q <= '9') ++q;
      p = q;
    }
  }
  // from_chars takes no '+' and ignores the locale, which is what a stamp needs.
  double value = 0;
  const auto [last, error] = std::from_chars(mantissa, p, value);
  if (error != std::errc{} || last != p) return 0;  // out of range: no usable number
  return negative ? -value : value;
}

bool formatReceptionTime(std::uint64_t unixMs, std::string& out) {
  if (unixMs > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) ||
      !writableTime(static_cast<std::int64_t>(unixMs)))
    return false;
  std::array<char, kStampTextLength> text;
  out.assign(text.data(), static_cast<std::size_t>(
                              writeStampText(static_cast<std::int64_t>(unixMs), text.data())));
  return true;
}

FrameKind classifyFrame(const FrameBuffer& frame, bool atEndOfFile, StationValues& station,
                        RecordStore& store, DecodeListener& listener,
                        StationValueSource* computed) {
  if (frame.at(1) == kStationCommand) return takeStationStamp(frame, station, listener);
  if (atEndOfFile) return FrameKind::Other;
  listener.onRadioFrame(frame, station.stampText);
  // Judged on the frame's own bytes only: the marker must lie inside the
  // frame, and a beacon must hold every field.
  const int dataLength = frame.dataLength();
  const bool text =
      dataLength >= kTextMarkerPosition && frame.at(kTextMarkerPosition) == kTextMarker;
  const bool beacon =
      dataLength >= kLastBeaconFieldPosition && frame.at(kBeaconMarkerPosition) == kBeaconMarker;
  if (!text && !beacon) return FrameKind::Other;
  if (sourceCall(frame).find(kSatelliteCall) == std::string::npos) return FrameKind::Other;
  if (text) sendTextMessage(frame, station.stampText, listener);
  if (!beacon) return FrameKind::TextMessage;
  acceptBeacon(frame, station, store, listener, computed);
  return FrameKind::Beacon;
}

}  // namespace kwel
