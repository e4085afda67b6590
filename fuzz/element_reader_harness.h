// SPDX-License-Identifier: GPL-3.0-or-later
// What both element-reader fuzzers check: a reading is either sets (in
// range) or an error, never both; the choice of a set finds what was read;
// and the propagator, started from any set read, never faults.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <variant>

#include "orbit/element_reader.h"
#include "orbit/sgp4.h"

namespace kwel::fuzzing {

inline void check(bool condition) {
  if (!condition) std::abort();
}

inline void checkReading(const ElementReading& reading) {
  check(reading.ok() == reading.error.empty());
  check(reading.ok() != reading.elements.empty());
  if (!reading.ok()) return;
  const auto chosen = chooseElements(reading.elements, reading.elements.back().name);
  check(std::holds_alternative<OrbitalElements>(chosen));
  const auto byNumber =
      chooseElements(reading.elements, std::to_string(reading.elements.back().catalogueNumber));
  check(std::holds_alternative<OrbitalElements>(byNumber) ||
        reading.elements.back().catalogueNumber >= 100000);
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
