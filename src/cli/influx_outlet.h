// SPDX-License-Identifier: GPL-3.0-or-later
// InfluxDB as kwel-decode's outlet: the points of a load or a live session
// sent, and what the server made of them said.
#pragma once

#include <cstdint>

#include <QByteArray>
#include <QUrl>

#include "sinks/influx_sender.h"

namespace kwel {

// Says how many points the server acknowledged, what it did not store, and
// why it stopped; only what it acknowledged counts as sent. True when every
// point was stored.
bool reportInflux(const QUrl& url, const SendOutcome& sent, std::int64_t count);

// Waits for the last answer; Ctrl+C ends the wait at once, or after graceMs
// for the last points when it came before (it ends a live session).
SendOutcome finishInflux(InfluxSender& sender, int graceMs);

// A load's points; nothing is sent when no capture could be read.
bool sendLoadToInflux(const QUrl& url, const QByteArray& points, std::int64_t count,
                      bool anyCaptureRead);

}  // namespace kwel
