// SPDX-License-Identifier: GPL-3.0-or-later
// The outputs for other programs at the end of a load from capture files:
// the pcap, the line protocol to a file or an InfluxDB server, the table.
#pragma once

#include <functional>
#include <optional>

#include <QByteArray>
#include <QString>

#include "cli/network_parts.h"
#include "cli/options.h"
#include "cli/pcap_output.h"
#include "decode/record_store.h"

namespace kwel {

// What a load leaves for the outlets besides the records.
struct OutletRecordings {
  std::optional<PcapOutput> pcap;
};

// Writes each outlet asked for whose path mayWrite allows, through write,
// and sends the points to a server through network (none without
// --influx-url); true when all went well.
bool writeOutlets(const OutletOptions& outlets, const RecordStore& store,
                  OutletRecordings& recordings, bool anyCaptureRead,
                  const std::function<bool(const QString&)>& mayWrite,
                  const std::function<bool(const QString&, const QByteArray&)>& write,
                  const NetworkParts* network);

}  // namespace kwel
