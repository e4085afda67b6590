// The InfluxDB write client.
#include "sinks/influx_sender.h"

#include <charconv>

#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QUrlQuery>

#include "sinks/url_secrets.h"

namespace kwel {
namespace {

constexpr qsizetype kExcerptCharacters = 500;
const QString kPrecision = QStringLiteral("precision");

// The end of the n-th line after from (or of the text).
qsizetype afterLines(const QByteArray& text, qsizetype from, std::int64_t count) {
  qsizetype at = from;
  for (std::int64_t i = 0; i < count && at < text.size(); ++i) {
    const qsizetype newline = text.indexOf('\n', at);
    at = newline < 0 ? text.size() : newline + 1;
  }
  return at;
}

// False for a point whose time, the last word of its line, InfluxDB cannot
// hold; a line without a readable time is the server's to judge.
bool storableTime(QByteArrayView line) {
  const qsizetype blank = line.lastIndexOf(' ');
  if (blank < 0) return true;
  const QByteArrayView word = line.sliced(blank + 1);
  std::int64_t ms = 0;
  const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), ms);
  if (end != word.data() + word.size()) return true;
  if (error == std::errc::result_out_of_range) return false;
  return error != std::errc() || (ms >= InfluxSender::kEarliestMs && ms <= InfluxSender::kLatestMs);
}

// How many points of a batch an InfluxDB partial write stored, or -1 when
// the answer is not one. Lines it could not parse are listed, not counted:
// {"error":"partial write: unable to parse '...': ...\nunable to parse
// '...': ... dropped=0"}.
std::int64_t partiallyStored(const QByteArray& answer, std::int64_t batch) {
  const QString error =
      QJsonDocument::fromJson(answer).object().value(QStringLiteral("error")).toString();
  if (!error.startsWith(QStringLiteral("partial write:"))) return -1;
  static const QRegularExpression droppedCount(QStringLiteral(" dropped=(\\d+)$"));
  const QRegularExpressionMatch match = droppedCount.match(error);
  if (!match.hasMatch()) return -1;
  const std::int64_t notStored =
      match.captured(1).toLongLong() + error.count(QStringLiteral("unable to parse '"));
  return notStored <= batch ? batch - notStored : -1;
}

QString sizeText(qint64 bytes) {
  return QStringLiteral("%1 bytes").arg(QLocale(QLocale::English).toString(bytes));
}

}  // namespace

InfluxSender::InfluxSender(const QUrl& writeUrl, QObject* parent)
    : QObject(parent), url_(writeUrl) {
  QUrlQuery query(url_);
  if (!query.hasQueryItem(kPrecision)) {
    query.addQueryItem(kPrecision, QStringLiteral("ms"));
    url_.setQuery(query);
  }
  flushTimer_.setSingleShot(true);
  flushTimer_.setInterval(kFlushIntervalMs);
  connect(&flushTimer_, &QTimer::timeout, this, &InfluxSender::flush);
  deadline_.setSingleShot(true);
  connect(&deadline_, &QTimer::timeout, this, [this] {
    if (reply_ != nullptr) cancel(Cut::Deadline);
  });
}

void InfluxSender::add(const QByteArray& lines) {
  if (failed() || lines.isEmpty()) return;
  for (qsizetype at = 0; at < lines.size();) {
    const qsizetype end = afterLines(lines, at, 1);
    QByteArrayView line = QByteArrayView(lines).sliced(at, end - at);
    if (line.endsWith('\n')) line.chop(1);
    if (storableTime(line)) {
      queued_ += line;
      queued_ += '\n';
      ++queuedPoints_;
    } else {
      ++outcome_.leftOut;
    }
    at = end;
  }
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

void InfluxSender::abort() {
  if (failed()) return;
  outcome_.interrupted = true;
  if (reply_ != nullptr) {
    cancel(Cut::Aborted);
  } else {
    stop();
  }
}

void InfluxSender::sendNext(bool wholeBatchesOnly) {
  if (reply_ != nullptr || failed() || queuedPoints_ == 0) return;
  if (wholeBatchesOnly && queuedPoints_ < kBatchPoints) return;
  inFlight_ = std::min<std::int64_t>(queuedPoints_, kBatchPoints);
  const qsizetype end = afterLines(queued_, 0, inFlight_);
  batch_ = queued_.left(end);
  queued_.remove(0, end);
  queuedPoints_ -= inFlight_;
  redirects_ = 0;
  post(url_);
}

void InfluxSender::post(const QUrl& url) {
  QNetworkRequest request(url);
  request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("text/plain"));
  request.setTransferTimeout(kTransferTimeoutMs);
  // Qt would follow a 301 or 302 with a GET, whose 204 says nothing about
  // the points; redirects are looked at here.
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                       QNetworkRequest::ManualRedirectPolicy);
  answer_.clear();
  cut_ = Cut::None;
  reply_ = network_.post(request, batch_);
  reply_->setReadBufferSize(kLargestAnswer);
  connect(reply_, &QNetworkReply::readyRead, this, &InfluxSender::readAnswer);
  connect(reply_, &QNetworkReply::finished, this, &InfluxSender::answered);
  deadline_.start(requestDeadlineMs_);
}

void InfluxSender::readAnswer() {
  if (reply_ == nullptr || cut_ != Cut::None) return;
  answer_ += reply_->read(kLargestAnswer + 1 - answer_.size());
  if (answer_.size() > kLargestAnswer) {
    answer_.truncate(kLargestAnswer);
    cancel(Cut::TooLong);
  }
}

void InfluxSender::cancel(Cut why) {
  cut_ = why;
  // Its own finished signal would come too late or twice; answered() runs now.
  disconnect(reply_, nullptr, this, nullptr);
  reply_->abort();
  answered();
}

void InfluxSender::answered() {
  readAnswer();
  QNetworkReply* reply = std::exchange(reply_, nullptr);
  if (reply == nullptr) return;  // ended while its answer was read
  reply->deleteLater();
  deadline_.stop();
  if (outcome_.interrupted) {
    stop();
    return;
  }
  const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  if ((status == 307 || status == 308) && cut_ == Cut::None && redirects_ < kMostRedirects) {
    const QUrl target =
        reply->url().resolved(reply->header(QNetworkRequest::LocationHeader).toUrl());
    // Never from https to http: the points and the password would go out in clear.
    if (target.isValid() && (target.scheme() == u"http" || target.scheme() == u"https") &&
        !(reply->url().scheme() == u"https" && target.scheme() == u"http")) {
      ++redirects_;
      post(target);
      return;
    }
  }
  outcome_.error = judge(*reply);
  inFlight_ = 0;
  batch_.clear();
  if (failed()) {
    stop();
    return;
  }
  sendNext(!flushing_);
  if (flushing_ && idle()) {
    flushing_ = false;
    Q_EMIT finished();
  }
}

QString InfluxSender::judge(QNetworkReply& reply) {
  const QString server = influxServerName(url_);
  const int status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  const QString statusText = QStringLiteral("%1 %2").arg(status).arg(
      reply.attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString());
  const qint64 announced = reply.header(QNetworkRequest::ContentLengthHeader).isValid()
                               ? reply.header(QNetworkRequest::ContentLengthHeader).toLongLong()
                               : -1;
  const QString excerpt = answerExcerpt(answer_, cut_ == Cut::TooLong, announced);
  if (cut_ == Cut::Deadline)
    return QStringLiteral("InfluxDB at %1 did not finish its answer within %2 s")
        .arg(server)
        .arg(requestDeadlineMs_ / 1000.0);
  if (cut_ == Cut::TooLong)
    return QStringLiteral(
               "InfluxDB at %1 answered %2 with more than %3 KiB, which was not read: "
               "%4")
        .arg(server, statusText)
        .arg(kLargestAnswer / 1024)
        .arg(excerpt);
  if (reply.error() == QNetworkReply::NoError && status >= 200 && status < 300) {
    outcome_.acknowledged += inFlight_;
    return {};
  }
  if (status >= 300 && status < 400) {
    const QString location =
        urlWithoutSecrets(QString::fromUtf8(reply.rawHeader(QByteArrayLiteral("Location"))));
    const QString why =
        status == 307 || status == 308
            ? QStringLiteral("more than %1 redirects, or one that is not safe").arg(kMostRedirects)
            : QStringLiteral("a redirect that turns the write into a GET");
    return QStringLiteral(
               "InfluxDB at %1 answered %2 to %3; %4 is not followed, so the points "
               "were not stored")
        .arg(server, statusText, location.isEmpty() ? QStringLiteral("nowhere") : location, why);
  }
  if (status == 400) {
    const std::int64_t stored = partiallyStored(answer_, inFlight_);
    if (stored >= 0) {
      outcome_.acknowledged += stored;
      outcome_.dropped += inFlight_ - stored;
      if (outcome_.dropNote.isEmpty()) outcome_.dropNote = excerpt;
      return {};
    }
  }
  if (status != 0)  // the server's own words: InfluxDB answers {"error":"..."}
    return QStringLiteral("InfluxDB at %1 answered %2: %3").arg(server, statusText, excerpt);
  if (reply.error() == QNetworkReply::OperationCanceledError ||
      reply.error() == QNetworkReply::TimeoutError)
    return QStringLiteral("InfluxDB at %1 did not answer within %2 s")
        .arg(server)
        .arg(kTransferTimeoutMs / 1000);
  // Qt's words may hold the whole URL.
  return QStringLiteral("InfluxDB at %1 could not be reached: %2")
      .arg(server, reply.errorString().replace(reply.url().toString(),
                                               urlWithoutSecrets(reply.url().toString())));
}

void InfluxSender::stop() {
  inFlight_ = 0;
  batch_.clear();
  queued_.clear();
  queuedPoints_ = 0;
  flushTimer_.stop();
  deadline_.stop();
  flushing_ = false;
  Q_EMIT finished();
}

QString influxServerName(const QUrl& writeUrl) {
  return writeUrl
      .adjusted(QUrl::RemoveUserInfo | QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment)
      .toString();
}

QString answerExcerpt(const QByteArray& answer, bool cut, qint64 knownLength) {
  const QString text = QString::fromUtf8(answer).trimmed();
  QString shown;
  qsizetype at = 0;
  for (qsizetype characters = 0; at < text.size() && characters < kExcerptCharacters;
       ++characters) {
    const qsizetype width = text.at(at).isHighSurrogate() && at + 1 < text.size() ? 2 : 1;
    const char16_t c = text.at(at).unicode();
    if (c < 0x20 || (c >= 0x7F && c < 0xA0)) {
      shown += QStringLiteral("\\x") +
               QString::number(static_cast<uint>(c), 16).rightJustified(2, u'0').toUpper();
    } else {
      shown += QStringView(text).mid(at, width);
    }
    at += width;
  }
  if (!cut && at == text.size()) return shown;
  const QString length = !cut                          ? sizeText(answer.size())
                         : knownLength > answer.size() ? sizeText(knownLength)
                                                       : QStringLiteral("more than 64 KiB");
  return shown + QStringLiteral("... (%1)").arg(length);
}

SendOutcome finishSending(InfluxSender& sender) {
  QEventLoop loop;
  QObject::connect(&sender, &InfluxSender::finished, &loop, &QEventLoop::quit);
  sender.flush();
  if (!sender.idle() && !sender.failed()) loop.exec();
  return sender.outcome();
}

SendOutcome sendInfluxPoints(const QUrl& writeUrl, const QByteArray& lines) {
  InfluxSender sender(writeUrl);
  sender.add(lines);
  return finishSending(sender);
}

QString influxUrlProblem(const QUrl& url) {
  if (!url.isValid()) {
    // Qt's words go on with the whole URL, password included.
    const QString problem = url.errorString().section(QStringLiteral("; source was"), 0, 0);
    return problem.isEmpty() ? QStringLiteral("not a URL") : problem;
  }
  if (url.scheme() != u"http" && url.scheme() != u"https")
    return QStringLiteral("an http:// or https:// URL is needed");
  if (url.host().isEmpty()) return QStringLiteral("the URL names no server");
  const QUrlQuery query(url);
  if (query.hasQueryItem(kPrecision) && query.queryItemValue(kPrecision) != u"ms")
    return QStringLiteral(
               "the points carry times in milliseconds: precision=ms, or no "
               "precision at all, not precision=%1")
        .arg(query.queryItemValue(kPrecision));
  return {};
}

}  // namespace kwel
