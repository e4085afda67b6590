// SPDX-License-Identifier: GPL-3.0-or-later
// The parts of kwel-decode that need Qt Network or Qt SerialPort: the live
// session and the sending of a load's points to InfluxDB. A run from
// capture files to files never uses them, so kwel-decode does not link them;
// kwel-decode-network does, and takes over the runs that need them.
#pragma once

#include <cstdint>

#include <QByteArray>
#include <QUrl>

#include "cli/options.h"

namespace kwel {

struct NetworkParts {
  // --live or --serial; the exit code.
  int (*runLive)(const Options& options) = nullptr;
  // A load's points to --influx-url, with what became of them said; true
  // when every point was stored.
  bool (*sendInflux)(const QUrl& url, const QByteArray& points, std::int64_t count,
                     bool anyCaptureRead) = nullptr;
};

// Defined by the library kwel_cli_network only.
const NetworkParts& networkParts();

}  // namespace kwel
