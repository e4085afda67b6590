// SPDX-License-Identifier: GPL-3.0-or-later
// Orbit mean-elements messages (OMM) as JSON: one object, or an array of
// them, as element-set services give them.
#pragma once

#include <string_view>

#include "orbit/element_reader.h"

namespace kwel {

// Keys read: OBJECT_NAME, NORAD_CAT_ID, EPOCH, MEAN_MOTION, ECCENTRICITY,
// INCLINATION, RA_OF_ASC_NODE, ARG_OF_PERICENTER, MEAN_ANOMALY, BSTAR,
// MEAN_MOTION_DOT, MEAN_MOTION_DDOT; numbers may be written as strings.
// Other keys are skipped whatever they hold. OBJECT_NAME and the two
// derivatives may be missing; a missing other key is an error naming the
// object and the key. Nesting is followed to 32 levels.
ElementReading readOmmJson(std::string_view text);

}  // namespace kwel
