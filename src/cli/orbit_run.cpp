// SPDX-License-Identifier: GPL-3.0-or-later
// The orbit's part of a kwel-decode run.
#include "cli/orbit_run.h"

#include <array>
#include <cmath>

#include <QDateTime>

#include "cli/checked_output.h"
#include "cli/console.h"
#include "decode/utc_time.h"
#include "model/orbit_beacons.h"
#include "model/orbit_choice.h"

namespace kwel {
namespace {

void appendTime(QByteArray& line, std::int64_t unixMs) {
  // To the nearest second, also before 1970.
  const std::int64_t rounded = (unixMs >= 0 ? unixMs + 500 : unixMs - 499) / 1000 * 1000;
  std::array<char, kIsoSecondsLength> text{};
  if (writableTime(rounded)) {
    line.append(text.data(), writeIsoSeconds(rounded, text.data()));
  } else {
    line.append('?');
  }
}

void appendAngle(QByteArray& line, double degrees, bool azimuth) {
  double shown = std::round(degrees * 10) / 10;
  // An azimuth of 359.96 is north: 0.0, not 360.0.
  if (azimuth && shown >= 360) shown -= 360;
  if (shown == 0) shown = 0;  // no "-0.0"
  line.append(QByteArray::number(shown, 'f', 1));
}

}  // namespace

std::variant<std::optional<OrbitContext>, int> readOrbitOptions(const OrbitOptions& options) {
  if (!options.elementPath) return std::optional<OrbitContext>();
  OrbitReading reading =
      readOrbitChoice({*options.elementPath, options.satellite, options.stationText});
  for (const QString& warning : reading.warnings) printError(QStringLiteral("warning: ") + warning);
  if (!reading.stationError.isEmpty())
    return usageError(QStringLiteral("--") + reading.stationError);
  if (!reading.elementError.isEmpty()) {
    printError(reading.elementError);
    return kExitFailure;
  }
  return std::move(reading.context);
}

QByteArray passLine(const Pass& pass) {
  QByteArray line;
  appendTime(line, pass.aosMs);
  line.append('\t');
  appendAngle(line, pass.aosAzimuthDeg, true);
  line.append('\t');
  appendTime(line, pass.maxElevationMs);
  line.append('\t');
  appendAngle(line, pass.maxElevationDeg, false);
  line.append('\t');
  appendTime(line, pass.losMs);
  line.append('\t');
  appendAngle(line, pass.losAzimuthDeg, true);
  line.append('\n');
  return line;
}

int runPasses(const Options& options) {
  const std::variant<std::optional<OrbitContext>, int> orbit = readOrbitOptions(options.orbit);
  if (const int* exitCode = std::get_if<int>(&orbit)) return *exitCode;
  const OrbitContext& context = *std::get<std::optional<OrbitContext>>(orbit);
  PassSearch search;
  search.startMs = options.orbit.fromMs.value_or(QDateTime::currentMSecsSinceEpoch());
  search.spanHours = options.orbit.hours;
  search.minElevationDeg = options.orbit.minElevationDeg;
  // Ctrl+C ends the search: the passes found until then are written.
  const PassSearchOutcome outcome = context.searchPasses(search, interrupted);
  QByteArray text;
  for (const Pass& pass : outcome.passes) text.append(passLine(pass));
  const bool written = text.isEmpty() || writeStandardOutput(text);
  for (const QString& problem : passSearchProblems(outcome, context.epochUnixMs(), QLocale::c()))
    printError(problem);
  if (interrupted()) {
    printError(outcome.passes.empty() ? QStringLiteral("interrupted; no pass was found until then")
               : written ? QStringLiteral("interrupted; the passes found until then are listed")
                         : QStringLiteral("interrupted; the passes found until then could not "
                                          "all be written"));
    return 128 + interruptSignal();
  }
  return written && !outcome.noOrbitAtAll() ? kExitOk : kExitFailure;
}

}  // namespace kwel
