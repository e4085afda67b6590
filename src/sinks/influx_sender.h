// Sends line-protocol points to an InfluxDB 1.x HTTP write endpoint
// (http://host:8086/write?db=kwel&precision=ms) with QNetworkAccessManager:
// in batches, one request at a time, in order. Only points the server
// acknowledged (2xx) are counted as sent; the first failure stops the
// sending and keeps the server's answer.
#pragma once

#include <cstdint>

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QUrl>

class QNetworkReply;

namespace kwel {

class InfluxSender : public QObject {
  Q_OBJECT

 public:
  static constexpr int kBatchPoints = 1000;
  // Points queued are sent at the latest this long after they came.
  static constexpr int kFlushIntervalMs = 1000;
  // A request that brings nothing for this long has failed.
  static constexpr int kTransferTimeoutMs = 60000;

  explicit InfluxSender(const QUrl& writeUrl, QObject* parent = nullptr);

  // Queues points, each a line ending in "\n".
  void add(const QByteArray& lines, std::int64_t points);
  // Sends what is queued without waiting for a full batch.
  void flush();

  // Nothing queued and no request waiting for its answer.
  bool idle() const { return reply_ == nullptr && queuedPoints_ == 0; }
  bool failed() const { return !error_.isEmpty(); }
  // "InfluxDB at http://127.0.0.1:8086 answered 400 Bad Request: {...}".
  const QString& error() const { return error_; }
  std::int64_t acknowledged() const { return acknowledged_; }

 Q_SIGNALS:
  // Idle again after a flush, or failed.
  void finished();

 private:
  void sendNext(bool wholeBatchesOnly);
  void answered();

  QNetworkAccessManager network_;
  QUrl url_;
  QTimer flushTimer_;
  QByteArray queued_;
  std::int64_t queuedPoints_ = 0;
  QNetworkReply* reply_ = nullptr;
  std::int64_t inFlight_ = 0;
  std::int64_t acknowledged_ = 0;
  bool flushing_ = false;
  QString error_;
};

struct SendOutcome {
  std::int64_t acknowledged = 0;
  QString error;  // empty when every point was acknowledged
};

// Where the points go, without user, path or query (which may hold a
// password): "http://127.0.0.1:8086".
QString influxServerName(const QUrl& writeUrl);

// Sends the points and waits for the last answer, however long it takes.
SendOutcome sendInfluxPoints(const QUrl& writeUrl, const QByteArray& lines, std::int64_t points);

// A usage error for a URL that cannot be a write endpoint, or nothing.
QString influxUrlProblem(const QUrl& url);

}  // namespace kwel
