// SPDX-License-Identifier: GPL-3.0-or-later
// kwel-decode's orbit: the elements and the station of --tle and --station,
// read with their warnings said, and the passes of --passes.
#pragma once

#include <optional>
#include <variant>

#include <QByteArray>

#include "cli/options.h"
#include "orbit/orbit_context.h"

namespace kwel {

// None without --tle; the exit code after an error has been said: 2 for a
// bad station, 1 for an element file that cannot be read or used. Warnings
// (a wrong checksum) are said and the run goes on.
std::variant<std::optional<OrbitContext>, int> readOrbitOptions(const OrbitOptions& options);

// "AOS<TAB>az<TAB>max time<TAB>max el<TAB>LOS<TAB>az\n": times as
// YYYY-MM-DDTHH:MM:SSZ rounded to the second, angles with one decimal.
QByteArray passLine(const Pass& pass);

// The passes of --passes on standard output.
int runPasses(const Options& options);

}  // namespace kwel
