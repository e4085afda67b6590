// SPDX-License-Identifier: GPL-3.0-or-later
// Encoding of physical beacon values: round to the field's step, check the
// range, write big-endian.
#include "beacon_encoder.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace kwel::generator {

namespace {

// The raw numbers a field's encoding can carry, before scale and offset are applied.
struct RawRange {
  double low;
  double high;
};

RawRange rawRange(FieldEncoding encoding) {
  switch (encoding) {
    case FieldEncoding::Unsigned8: return {0, 255};
    case FieldEncoding::Signed8: return {-128, 127};
    case FieldEncoding::Unsigned16: return {0, 65535};
    case FieldEncoding::Unsigned32: return {0, 4294967295.0};
    case FieldEncoding::Callsign7:
    case FieldEncoding::Spare16: return {0, 0};
  }
  return {0, 0};
}

// Writes value's low width bytes, most significant first, starting at the 1-based position; for
// example value 0x1234 with width 2 at position 47 gives frame[46]=0x12 and frame[47]=0x34.
void writeBigEndian(std::span<std::uint8_t> frame, int position, std::uint32_t value, int width) {
  for (int i = 0; i < width; ++i) {
    const int shift = 8 * (width - 1 - i);
    frame[static_cast<std::size_t>(position - 1 + i)] =
        static_cast<std::uint8_t>((value >> shift) & 0xFFu);
  }
}

}  // namespace

// Maps the raw range through physical = raw * scale + offset; a temperature field (0.5, -75) spans
// 0*0.5-75 = -75 up to 255*0.5-75 = 52.5.
double lowestValue(BeaconField field) {
  const BeaconFieldSpec& described = fieldSpec(field);
  return rawRange(described.encoding).low * described.scale + described.offset;
}

double highestValue(BeaconField field) {
  const BeaconFieldSpec& described = fieldSpec(field);
  return rawRange(described.encoding).high * described.scale + described.offset;
}

void BeaconValues::setClamped(BeaconField field, double value) {
  set(field, std::clamp(value, lowestValue(field), highestValue(field)));
}

// Keeps only the low bits the field's width holds: 70000 in a 16-bit field becomes 70000 & 0xFFFF
// = 4464.
void BeaconValues::setCounter(BeaconField field, std::uint64_t value) {
  const BeaconFieldSpec& described = fieldSpec(field);
  const int bits = 8 * encodedWidth(described.encoding);
  const std::uint64_t mask = (1ULL << bits) - 1;
  set(field, static_cast<double>(value & mask) * described.scale + described.offset);
}

std::string callsignField(const std::string& call) {
  if (call.size() > 7) throw std::out_of_range("callsign longer than seven characters: " + call);
  std::string text = call;
  text.resize(7, ' ');
  return text;
}

void encodeBeaconFields(const BeaconValues& beacon, std::span<std::uint8_t> frame) {
  // Positions count from 1, so the last byte, at position kBeaconEnd - 1, sits at index kBeaconEnd
  // - 2 and the span needs kBeaconEnd - 1 bytes.
  if (frame.size() < static_cast<std::size_t>(kBeaconEnd - 1))
    throw std::out_of_range("frame too short for a beacon");
  // The n-th callsign field in layout order takes calls[n].
  int callIndex = 0;
  for (std::size_t i = 0; i < kBeaconFieldCount; ++i) {
    const BeaconFieldSpec& described = kBeaconFields[i];
    const int position = kBeaconFieldPositions[i];
    const int width = encodedWidth(described.encoding);
    if (described.encoding == FieldEncoding::Callsign7) {
      const std::string text = callsignField(beacon.calls[static_cast<std::size_t>(callIndex++)]);
      for (int k = 0; k < width; ++k)
        frame[static_cast<std::size_t>(position - 1 + k)] =
            static_cast<std::uint8_t>(text[static_cast<std::size_t>(k)]);
      continue;
    }
    if (described.encoding == FieldEncoding::Spare16) {
      writeBigEndian(frame, position, 0, width);
      continue;
    }
    // Back to the raw step count: a 20.3 degree temperature gives (20.3 + 75) / 0.5 = 190.6, which
    // rounds to 191.
    const double raw = std::round((beacon.values[i] - described.offset) / described.scale);
    const RawRange range = rawRange(described.encoding);
    // Written as a negation so that a NaN value, which fails both comparisons, also throws.
    if (!(raw >= range.low && raw <= range.high))
      throw std::out_of_range("beacon value out of range for " + std::string(described.name));
    // Two's complement for the signed byte.
    const auto bits = static_cast<std::uint32_t>(static_cast<std::int64_t>(raw) & 0xFFFFFFFF);
    // A Signed8 raw of -1 becomes 0xFFFFFFFF, and a width of 1 writes only its low byte, 0xFF.
    writeBigEndian(frame, position, bits, width);
  }
}

}  // namespace kwel::generator
