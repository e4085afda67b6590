// SPDX-License-Identifier: GPL-3.0-or-later
// The outputs for other programs at the end of a load from capture files:
// the pcap, the line protocol to a file or an InfluxDB server, the table.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include <QByteArray>
#include <QString>
#include <QUrl>

#include "cli/options.h"
#include "cli/pcap_output.h"
#include "decode/record_store.h"
#include "sinks/influx_sender.h"

namespace kwel {

// What a load leaves for the outlets besides the records.
struct OutletRecordings {
  std::optional<PcapOutput> pcap;
};

// Says how many points the server acknowledged, what it did not store, and
// why it stopped; only what it acknowledged counts as sent. True when every
// point was stored.
bool reportInflux(const QUrl& url, const SendOutcome& sent, std::int64_t count);

// Waits for the last answer; Ctrl+C ends the wait at once, or after graceMs
// for the last points when it came before (it ends a live session).
SendOutcome finishInflux(InfluxSender& sender, int graceMs);

// Writes each outlet asked for whose path mayWrite allows, through write;
// true when all went well.
bool writeOutlets(const OutletOptions& outlets, const RecordStore& store,
                  OutletRecordings& recordings, bool anyCaptureRead,
                  const std::function<bool(const QString&)>& mayWrite,
                  const std::function<bool(const QString&, const QByteArray&)>& write);

}  // namespace kwel
