// The program's name, version and release date, as the windows and the
// application object show them.
#pragma once

#include <QStringView>

namespace kwel {

inline constexpr QStringView kProgramName = u"KWEL Telemetry Decoder";
inline constexpr QStringView kProgramVersion = u"0.4";
inline constexpr QStringView kMainWindowCaption = u"KWEL Telemetry Decoder (TALIX)";

inline constexpr QStringView kReleaseDateText = u"19 January 2014";

}  // namespace kwel
