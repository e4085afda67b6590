// SPDX-License-Identifier: GPL-3.0-or-later
// What InfluxDB made of the points, said.
#include "cli/influx_outlet.h"

#include <QDeadlineTimer>
#include <QTimer>

#include "cli/console.h"

namespace kwel {

bool reportInflux(const QUrl& url, const SendOutcome& sent, std::int64_t count) {
  if (sent.leftOut > 0)
    printError(sent.leftOut == 1
                   ? QStringLiteral("1 point with a time influxd cannot store was left out")
                   : QStringLiteral("%1 points with times influxd cannot store were left out")
                         .arg(sent.leftOut));
  if (sent.dropped > 0)
    printError(QStringLiteral("InfluxDB at %1 did not store %2 of the points it was sent: %3")
                   .arg(influxServerName(url))
                   .arg(sent.dropped)
                   .arg(sent.dropNote));
  if (sent.interrupted) {
    printError(
        QStringLiteral("interrupted; %1 of %2 points were sent").arg(sent.acknowledged).arg(count));
    return false;
  }
  if (!sent.error.isEmpty()) {
    printError(QStringLiteral("%1; %2 of %3 points were sent before")
                   .arg(sent.error)
                   .arg(sent.acknowledged)
                   .arg(count));
    return false;
  }
  const QString redirected = sent.redirectedTo.isEmpty()
                                 ? QString()
                                 : QStringLiteral(" (redirected to %1)").arg(sent.redirectedTo);
  printTo(stderr, QStringLiteral("%1 points sent to InfluxDB at %2%3\n")
                      .arg(sent.acknowledged)
                      .arg(influxServerName(url), redirected));
  return sent.leftOut == 0 && sent.dropped == 0;
}

SendOutcome finishInflux(InfluxSender& sender, int graceMs) {
  const QDeadlineTimer grace(interrupted() ? graceMs : 0);
  QTimer interruptWatch;
  QObject::connect(&interruptWatch, &QTimer::timeout, &sender, [&] {
    if (interrupted() && grace.hasExpired()) sender.abort();
  });
  interruptWatch.start(50);
  return finishSending(sender);
}

bool sendLoadToInflux(const QUrl& url, const QByteArray& points, std::int64_t count,
                      bool anyCaptureRead) {
  if (!anyCaptureRead) {
    printError(QStringLiteral("nothing was sent to InfluxDB at %1: no capture could be read")
                   .arg(influxServerName(url)));
    return false;
  }
  InfluxSender sender(url);
  sender.add(points);
  return reportInflux(url, finishInflux(sender, 0), count);
}

}  // namespace kwel
