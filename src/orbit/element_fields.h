// SPDX-License-Identifier: GPL-3.0-or-later
// What the element readers share: strict numbers, the epoch from a UTC
// time, and the ranges that element values must lie in.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "orbit/orbit_types.h"

namespace kwel::element_fields {

// Blanks (space, tab) off both ends.
std::string_view trimmed(std::string_view text);

// A decimal number: an optional sign, digits with at most one '.', at least
// one digit, and optionally an exponent ("e-5"). Nothing else: no blanks,
// "inf" or "nan".
std::optional<double> decimal(std::string_view text);

// The epoch from a UTC time: whole seconds since 1970 (in milliseconds) and
// the rest of a second.
void setEpoch(OrbitalElements& elements, std::int64_t unixMsWholeSeconds, double secondFraction);

// The first value out of its range, as the field's name ("eccentricity"),
// or nothing when all are in range.
std::optional<std::string_view> valueOutOfRange(const OrbitalElements& elements);

}  // namespace kwel::element_fields
