// SPDX-License-Identifier: GPL-3.0-or-later
// Turns the physical values of one beacon into its bytes, following the
// generator's own layout (beacon_layout.h).
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "beacon_layout.h"

namespace kwel::generator {

// The physical values of one beacon, indexed by BeaconField. The callsign
// fields take their text from calls instead (up to seven characters).
struct BeaconValues {
  std::array<double, kBeaconFieldCount> values{};
  std::array<std::string, 3> calls;

  double get(BeaconField field) const { return values[static_cast<std::size_t>(field)]; }
  void set(BeaconField field, double value) { values[static_cast<std::size_t>(field)] = value; }
  // Clamped to what the field can carry, so that a model drifting too far
  // still gives a value the beacon can hold.
  void setClamped(BeaconField field, double value);
  // A counter's raw reading: only the low bits that fit the field's width
  // are kept, as the satellite's own counter wraps.
  void setCounter(BeaconField field, std::uint64_t value);
};

// The callsign as the beacon carries it: blank padded to seven characters.
std::string callsignField(const std::string& call);

// Writes the beacon fields into frame[position - 1] for every field; frame
// must hold at least kBeaconEnd - 1 bytes. Each value is rounded to the
// nearest step of its field. Throws std::out_of_range for a value the field
// cannot carry or a callsign longer than seven characters.
void encodeBeaconFields(const BeaconValues& beacon, std::span<std::uint8_t> frame);

}  // namespace kwel::generator
