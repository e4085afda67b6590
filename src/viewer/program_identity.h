// The program's name, version and release date, as the windows and the
// application object show them.
#pragma once

#include <QDate>
#include <QStringView>

namespace kwel {

inline constexpr QStringView kProgramName = u"KWEL Telemetry Decoder";
inline constexpr QStringView kProgramVersion = u"0.4";
inline constexpr QStringView kMainWindowCaption = u"KWEL Telemetry Decoder (TALIX)";

inline QDate releaseDate() {
  return {2014, 1, 19};
}

}  // namespace kwel
