// The InfluxDB write client.
#include "sinks/influx_sender.h"

#include <QEventLoop>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace kwel {
namespace {

// The end of the n-th line after from (or of the text).
qsizetype afterLines(const QByteArray& text, qsizetype from, std::int64_t count) {
  qsizetype at = from;
  for (std::int64_t i = 0; i < count && at < text.size(); ++i) {
    const qsizetype newline = text.indexOf('\n', at);
    at = newline < 0 ? text.size() : newline + 1;
  }
  return at;
}

}  // namespace

InfluxSender::InfluxSender(const QUrl& writeUrl, QObject* parent)
    : QObject(parent), url_(writeUrl) {
  flushTimer_.setSingleShot(true);
  flushTimer_.setInterval(kFlushIntervalMs);
  connect(&flushTimer_, &QTimer::timeout, this, &InfluxSender::flush);
}

void InfluxSender::add(const QByteArray& lines, std::int64_t points) {
  if (failed() || points <= 0) return;
  queued_ += lines;
  queuedPoints_ += points;
  if (!flushTimer_.isActive()) flushTimer_.start();
  sendNext(true);
}

void InfluxSender::flush() {
  flushTimer_.stop();
  flushing_ = true;
  sendNext(false);
  if (idle() || failed()) {
    flushing_ = false;
    Q_EMIT finished();
  }
}

void InfluxSender::sendNext(bool wholeBatchesOnly) {
  if (reply_ != nullptr || failed() || queuedPoints_ == 0) return;
  if (wholeBatchesOnly && queuedPoints_ < kBatchPoints) return;
  inFlight_ = std::min<std::int64_t>(queuedPoints_, kBatchPoints);
  const qsizetype end = afterLines(queued_, 0, inFlight_);
  const QByteArray batch = queued_.left(end);
  queued_.remove(0, end);
  queuedPoints_ -= inFlight_;

  QNetworkRequest request(url_);
  request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("text/plain"));
  request.setTransferTimeout(kTransferTimeoutMs);
  reply_ = network_.post(request, batch);
  connect(reply_, &QNetworkReply::finished, this, &InfluxSender::answered);
}

void InfluxSender::answered() {
  QNetworkReply* reply = std::exchange(reply_, nullptr);
  reply->deleteLater();
  const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  if (reply->error() == QNetworkReply::NoError && status >= 200 && status < 300) {
    acknowledged_ += inFlight_;
  } else if (status != 0) {
    // The server's own words: InfluxDB answers {"error":"..."}.
    error_ = QStringLiteral("InfluxDB at %1 answered %2 %3: %4")
                 .arg(influxServerName(url_))
                 .arg(status)
                 .arg(reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString(),
                      QString::fromUtf8(reply->readAll()).trimmed());
  } else if (reply->error() == QNetworkReply::OperationCanceledError) {
    error_ = QStringLiteral("InfluxDB at %1 did not answer within %2 s")
                 .arg(influxServerName(url_))
                 .arg(kTransferTimeoutMs / 1000);
  } else {
    error_ = QStringLiteral("InfluxDB at %1 could not be reached: %2")
                 .arg(influxServerName(url_), reply->errorString());
  }
  inFlight_ = 0;
  if (failed()) {
    queued_.clear();
    queuedPoints_ = 0;
    flushTimer_.stop();
    flushing_ = false;
    Q_EMIT finished();
    return;
  }
  sendNext(!flushing_);
  if (flushing_ && idle()) {
    flushing_ = false;
    Q_EMIT finished();
  }
}

QString influxServerName(const QUrl& writeUrl) {
  return writeUrl
      .adjusted(QUrl::RemoveUserInfo | QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment)
      .toString();
}

SendOutcome sendInfluxPoints(const QUrl& writeUrl, const QByteArray& lines, std::int64_t points) {
  InfluxSender sender(writeUrl);
  QEventLoop loop;
  QObject::connect(&sender, &InfluxSender::finished, &loop, &QEventLoop::quit);
  sender.add(lines, points);
  sender.flush();
  if (!sender.idle() && !sender.failed()) loop.exec();
  return {sender.acknowledged(), sender.error()};
}

QString influxUrlProblem(const QUrl& url) {
  if (!url.isValid())
    return url.errorString().isEmpty() ? QStringLiteral("not a URL") : url.errorString();
  if (url.scheme() != u"http" && url.scheme() != u"https")
    return QStringLiteral("an http:// or https:// URL is needed");
  if (url.host().isEmpty()) return QStringLiteral("the URL names no server");
  return {};
}

}  // namespace kwel
