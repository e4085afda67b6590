// SPDX-License-Identifier: GPL-3.0-or-later
// Two- and three-line element sets (TLE) in their fixed columns.
#pragma once

#include <string_view>

#include "orbit/element_reader.h"

namespace kwel {

// Any number of sets, each two lines or three with a name line before them
// (a name line may start with "0 "). Blank lines, CR LF and a UTF-8
// byte-order mark are fine. A wrong checksum is a warning naming the line;
// a malformed field an error naming the line, the column and the field.
ElementReading readTleText(std::string_view text);

}  // namespace kwel
