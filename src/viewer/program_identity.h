// SPDX-License-Identifier: GPL-3.0-or-later
// The program's name, version and release date, as the windows and the
// application object show them.
#pragma once

#include <QLatin1StringView>
#include <QStringView>

#include "kwel/version.h"

namespace kwel {

inline constexpr QStringView kProgramName = u"KWEL Telemetry Decoder";
// The about box shows the major and minor version.
inline constexpr QLatin1StringView kProgramVersion{build::kVersionMajorMinor,
                                                   sizeof build::kVersionMajorMinor - 1};
inline constexpr QStringView kMainWindowCaption = u"KWEL Telemetry Decoder (TALIX)";

inline constexpr QStringView kReleaseDateText = u"19 January 2014";

}  // namespace kwel
