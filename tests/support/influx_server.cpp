// SPDX-License-Identifier: GPL-3.0-or-later
// The InfluxDB server of a test.
#include "influx_server.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFile>
#include <QHostAddress>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QStandardPaths>
#include <QTcpServer>
#include <QThread>

namespace kwel::test {
namespace {

// A slow, busy machine may take long to start a database; this only bounds
// a server that never comes up.
constexpr int kStartMs = 180000;

struct Answer {
  int status = 0;
  QByteArray body;
};

Answer request(const QUrl& url, const QByteArray* postBody) {
  QNetworkAccessManager network;
  QNetworkRequest request(url);
  request.setHeader(QNetworkRequest::ContentTypeHeader,
                    QByteArrayLiteral("application/x-www-form-urlencoded"));
  QNetworkReply* reply = postBody ? network.post(request, *postBody) : network.get(request);
  QEventLoop loop;
  QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
  if (!reply->isFinished()) loop.exec();
  Answer answer{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
                reply->readAll()};
  reply->deleteLater();
  return answer;
}

}  // namespace

int freeLoopbackPort() {
  QTcpServer server;
  if (!server.listen(QHostAddress::LocalHost, 0)) return 0;
  return server.serverPort();
}

InfluxServer::InfluxServer() {
  const QString influxd = QStandardPaths::findExecutable(QStringLiteral("influxd"));
  if (influxd.isEmpty()) {
    failure_ = QStringLiteral("influxd is not installed (scripts/install-deps)");
    return;
  }
  httpPort_ = freeLoopbackPort();
  const int backupPort = freeLoopbackPort();
  const QString config = QStringLiteral(R"(reporting-disabled = true
bind-address = "127.0.0.1:%1"
[meta]
  dir = "%2/meta"
[data]
  dir = "%2/data"
  wal-dir = "%2/wal"
  query-log-enabled = false
[http]
  bind-address = "127.0.0.1:%3"
  log-enabled = false
[monitor]
  store-enabled = false
[continuous_queries]
  enabled = false
[logging]
  level = "warn"
)")
                             .arg(backupPort)
                             .arg(dir_.path())
                             .arg(httpPort_);
  QFile file(dir_.filePath(QStringLiteral("influxdb.conf")));
  if (!file.open(QIODevice::WriteOnly) || file.write(config.toUtf8()) < 0) {
    failure_ = QStringLiteral("the configuration could not be written");
    return;
  }
  file.close();
  process_.setProcessChannelMode(QProcess::MergedChannels);
  process_.start(influxd, {QStringLiteral("-config"), file.fileName()});
  if (!process_.waitForStarted(-1)) {
    failure_ = QStringLiteral("influxd did not start: ") + process_.errorString();
    return;
  }
  const QUrl ping(QStringLiteral("http://127.0.0.1:%1/ping").arg(httpPort_));
  for (QDeadlineTimer deadline(kStartMs); !deadline.hasExpired();) {
    if (request(ping, nullptr).status == 204) return;
    if (process_.state() == QProcess::NotRunning) break;
    QThread::msleep(100);
  }
  failure_ = QStringLiteral("influxd does not answer: ") + QString::fromUtf8(process_.readAll());
}

InfluxServer::~InfluxServer() {
  if (process_.state() == QProcess::NotRunning) return;
  // SIGTERM to its process id; it closes its files and ends.
  process_.terminate();
  if (!process_.waitForFinished(kStartMs)) {
    process_.kill();
    process_.waitForFinished(-1);
  }
}

QUrl InfluxServer::writeUrl(const QString& database) const {
  return QUrl(
      QStringLiteral("http://127.0.0.1:%1/write?db=%2&precision=ms").arg(httpPort_).arg(database));
}

QJsonObject InfluxServer::query(const QString& statement, const QString& database) const {
  // Encoded by hand: a form takes "+" for a blank, and field names hold "+".
  QByteArray body = "epoch=ms&q=" + QUrl::toPercentEncoding(statement);
  if (!database.isEmpty()) body += "&db=" + QUrl::toPercentEncoding(database);
  const Answer answer =
      request(QUrl(QStringLiteral("http://127.0.0.1:%1/query").arg(httpPort_)), &body);
  return QJsonDocument::fromJson(answer.body).object();
}

}  // namespace kwel::test
