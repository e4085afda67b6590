// SPDX-License-Identifier: GPL-3.0-or-later
// An InfluxDB write endpoint's URL: whether it can be one, and how messages
// name its server. Qt Core only, so that the command line checks it before
// anything loads the network.
#pragma once

#include <QString>
#include <QUrl>

namespace kwel {

// The query item that gives the points' time unit.
inline const QString kInfluxPrecision = QStringLiteral("precision");

// Where the points go, without user, path or query (which may hold a
// password): "http://127.0.0.1:8086".
QString influxServerName(const QUrl& writeUrl);

// Why a URL cannot take the points, or nothing: it must be http or https,
// name a server and a write endpoint (a path ending in /write), and give
// no precision or ms. The URL given and every redirect's target alike.
QString influxUrlProblem(const QUrl& url);

// The URL with precision=ms when it has none: the points carry ms.
QUrl influxWriteUrl(const QUrl& url);

}  // namespace kwel
