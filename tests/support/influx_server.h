// SPDX-License-Identifier: GPL-3.0-or-later
// A real InfluxDB 1.x server for a test: influxd from Debian's package,
// started with a generated configuration (meta, data and WAL in a temporary
// folder, HTTP and the backup service on free loopback ports, reporting
// off), stopped by its process id when the fixture ends.
#pragma once

#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QUrl>

namespace kwel::test {

class InfluxServer {
 public:
  InfluxServer();
  ~InfluxServer();
  InfluxServer(const InfluxServer&) = delete;
  InfluxServer& operator=(const InfluxServer&) = delete;

  // Empty when the server answers; otherwise why it does not.
  const QString& failure() const { return failure_; }
  QUrl writeUrl(const QString& database) const;
  // A statement through the query endpoint, times in ms; the parsed answer.
  QJsonObject query(const QString& statement, const QString& database = {}) const;

 private:
  QTemporaryDir dir_;
  QProcess process_;
  int httpPort_ = 0;
  QString failure_;
};

// A loopback port nothing listens on at the moment.
int freeLoopbackPort();

}  // namespace kwel::test
