// SPDX-License-Identifier: GPL-3.0-or-later
// kwel-decode's command line: what a run was asked for, read from the one
// table of its options.
#pragma once

#include <cstdint>
#include <optional>
#include <variant>

#include <QCoreApplication>
#include <QString>
#include <QStringList>
#include <QUrl>

#include "model/live_source.h"

namespace kwel {

// The outputs for other programs: a protocol analyser (pcap), a time-series
// database (line protocol, to a file or a server) and spreadsheets (table).
struct OutletOptions {
  std::optional<QString> pcapPath;
  std::optional<QString> influxPath;
  std::optional<QUrl> influxUrl;
  std::optional<QString> tablePath;

  bool any() const { return influxUrl || !paths().isEmpty(); }
  // Every output path, standard output ("-") included.
  QStringList paths() const;
};

// The orbit: elements and a station give beacons without station frames
// their look angles, and --passes lists the passes.
struct OrbitOptions {
  std::optional<QString> elementPath;
  QString satellite;  // empty: the file's first set
  QString stationText;
  bool passes = false;
  std::optional<std::int64_t> fromMs;  // none: now
  double hours = 72;
  double minElevationDeg = 0;

  bool any() const { return elementPath.has_value(); }
};

struct Options {
  QStringList captures;
  std::optional<QString> csvPath;
  std::optional<QString> tlmPath;
  int record = 1;
  bool messages = false;
  std::optional<LiveSource> live;
  std::optional<QString> savePath;
  bool reconnect = false;
  OutletOptions outlets;
  OrbitOptions orbit;
  bool checkLimits = false;
  std::optional<QString> limitsPath;  // none: the default file

  // A live source or an InfluxDB server: work for kwel-decode-network.
  bool needsNetwork() const { return live || outlets.influxUrl; }
};

// Either the options, or the exit code when there is nothing more to do
// (--help, --version, or a usage error, said on standard error).
std::variant<Options, int> parseArguments(const QCoreApplication& app,
                                          const QStringList& arguments);

}  // namespace kwel
