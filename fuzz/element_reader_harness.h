// SPDX-License-Identifier: GPL-3.0-or-later
// What both element-reader fuzzers check: a reading is either sets (in
// range) or an error, never both, and what it says holds no control
// character; the choice of a set finds what was read, by name and by
// number; and the propagator, started from any set read, never faults.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <variant>

#include "orbit/element_reader.h"
#include "orbit/sgp4.h"

namespace kwel::fuzzing {

inline void check(bool condition) {
  if (!condition) std::abort();
}

// A message reaches a terminal: no control character of the text read.
inline void checkShown(std::string_view message) {
  for (std::size_t i = 0; i < message.size(); ++i) {
    const auto byte = static_cast<unsigned char>(message[i]);
    check(byte >= 0x20 && byte != 0x7F);
    check(byte != 0xC2 || i + 1 == message.size() ||
          (static_cast<unsigned char>(message[i + 1]) & 0xE0U) != 0x80);
  }
}

inline void checkReading(const ElementReading& reading) {
  check(reading.ok() == reading.error.empty());
  check(reading.ok() != reading.elements.empty());
  checkShown(reading.error);
  for (const std::string& warning : reading.warnings) checkShown(warning);
  if (!reading.ok()) return;
  const auto chosen = chooseElements(reading.elements, reading.elements.back().name);
  check(std::holds_alternative<OrbitalElements>(chosen));
  // Every number read, in whichever form, is found by its digits.
  const std::int64_t number = reading.elements.back().catalogueNumber;
  check(number >= 0 && number <= kLargestCatalogueNumber);
  const auto byNumber = chooseElements(reading.elements, std::to_string(number));
  check(std::holds_alternative<OrbitalElements>(byNumber) &&
        std::get<OrbitalElements>(byNumber).catalogueNumber == number);
  int propagated = 0;
  for (const OrbitalElements& elements : reading.elements) {
    if (++propagated > 4) break;
    const auto created = Sgp4Propagator::create(elements);
    if (!std::holds_alternative<Sgp4Propagator>(created)) continue;
    const Sgp4Propagator& propagator = std::get<Sgp4Propagator>(created);
    for (double minutes : {0.0, 97.5, -1440.0, 100000.0}) {
      const Sgp4Result result = propagator.at(minutes);
      check(result.ok() || result.error != Sgp4Error::None);
    }
  }
}

}  // namespace kwel::fuzzing
