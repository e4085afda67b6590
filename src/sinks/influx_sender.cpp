// SPDX-License-Identifier: GPL-3.0-or-later
// The InfluxDB write client.
#include "sinks/influx_sender.h"

#include <charconv>
#include <optional>

#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QRegularExpression>

#include "sinks/url_secrets.h"

namespace kwel {
namespace {

constexpr qsizetype kExcerptCharacters = 500;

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

// A 307 or 308's target, or nothing when the answer names none.
std::optional<QUrl> redirectTarget(const QUrl& from, const QByteArray& location) {
  if (location.isEmpty()) return std::nullopt;
  // Strict, as the URL given: a malformed reference is not mended into one.
  const QUrl reference(QString::fromUtf8(location), QUrl::StrictMode);
  return reference.isValid() ? from.resolved(reference) : reference;
}

// Why a redirect from one write to a target is not followed, or nothing:
// the target must take the points as the URL given does.
QString redirectProblem(const QUrl& from, const std::optional<QUrl>& target) {
  if (!target) return QStringLiteral("it names no target");
  // Never from https to http: the points and the password would go out in clear.
  if (from.scheme() == u"https" && target->scheme() == u"http")
    return QStringLiteral("it leads from https to http");
  return influxUrlProblem(*target);
}

}  // namespace

InfluxSender::InfluxSender(const QUrl& writeUrl, QObject* parent)
    : QObject(parent), url_(influxWriteUrl(writeUrl)) {
  flushTimer_.setSingleShot(true);
  flushTimer_.setInterval(kFlushIntervalMs);
  connect(&flushTimer_, &QTimer::timeout, this, &InfluxSender::flush);
  deadline_.setSingleShot(true);
  connect(&deadline_, &QTimer::timeout, this, [this] { cancel(Cut::Deadline); });
  silence_.setSingleShot(true);
  silence_.setInterval(kTransferTimeoutMs);
  connect(&silence_, &QTimer::timeout, this, [this] { cancel(Cut::Silence); });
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
  if (post_ != nullptr) {
    cancel(Cut::Aborted);
  } else {
    stop();
  }
}

void InfluxSender::sendNext(bool wholeBatchesOnly) {
  if (post_ != nullptr || failed() || queuedPoints_ == 0) return;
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
  cut_ = Cut::None;
  postedTo_ = url;
  post_ = new HttpPost(url, batch_, kLargestAnswer, this);
  connect(post_, &HttpPost::progressed, &silence_, qOverload<>(&QTimer::start));
  connect(post_, &HttpPost::finished, this, &InfluxSender::answered);
  silence_.start();
  deadline_.start(requestDeadlineMs_);
  post_->start();
}

void InfluxSender::cancel(Cut why) {
  if (post_ == nullptr) return;
  cut_ = why;
  post_->abort();
  answered();
}

void InfluxSender::answered() {
  HttpPost* done = std::exchange(post_, nullptr);
  if (done == nullptr) return;
  done->deleteLater();  // its own signal may still be under way
  deadline_.stop();
  silence_.stop();
  if (outcome_.interrupted) {
    stop();
    return;
  }
  const HttpAnswer& answer = done->answer();
  if ((answer.status == 307 || answer.status == 308) && cut_ == Cut::None &&
      answer.error.isEmpty() && !answer.cut && redirects_ < kMostRedirects) {
    const std::optional<QUrl> target = redirectTarget(postedTo_, answer.location);
    if (redirectProblem(postedTo_, target).isEmpty()) {
      ++redirects_;
      post(influxWriteUrl(*target));
      return;
    }
  }
  outcome_.error = judge(answer);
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

QString InfluxSender::judge(const HttpAnswer& answer) {
  // After a redirect, the server that answered.
  const QString server = influxServerName(postedTo_);
  const QString statusText = QStringLiteral("%1 %2").arg(answer.status).arg(answer.reason);
  const QString excerpt = answerExcerpt(answer.body, answer.cut, answer.announcedLength);
  if (cut_ == Cut::Deadline)
    return QStringLiteral("InfluxDB at %1 did not finish its answer within %2 s")
        .arg(server)
        .arg(requestDeadlineMs_ / 1000.0);
  if (cut_ == Cut::Silence)
    return QStringLiteral("InfluxDB at %1 did not answer within %2 s")
        .arg(server)
        .arg(kTransferTimeoutMs / 1000);
  if (answer.cut)
    return QStringLiteral(
               "InfluxDB at %1 answered %2 with more than %3 KiB, which was not read: "
               "%4")
        .arg(server, statusText)
        .arg(kLargestAnswer / 1024)
        .arg(excerpt);
  if (!answer.error.isEmpty()) return QStringLiteral("InfluxDB at %1 %2").arg(server, answer.error);
  if (answer.status >= 200 && answer.status < 300) {
    outcome_.acknowledged += inFlight_;
    if (postedTo_ != url_) outcome_.redirectedTo = urlWithoutSecrets(postedTo_.toDisplayString());
    return {};
  }
  if (answer.status >= 300 && answer.status < 400) {
    const QString location =
        answerExcerpt(urlWithoutSecrets(QString::fromUtf8(answer.location)).toUtf8(), false, -1);
    QString why;
    if (answer.status != 307 && answer.status != 308) {
      why = QStringLiteral("it would turn the write into a GET");
    } else if (redirects_ >= kMostRedirects) {
      why = QStringLiteral("more than %1 redirects").arg(kMostRedirects);
    } else {
      why = redirectProblem(postedTo_, redirectTarget(postedTo_, answer.location));
    }
    return QStringLiteral(
               "InfluxDB at %1 answered %2 to %3, which is not followed (%4), so the "
               "points were not stored")
        .arg(server, statusText, location.isEmpty() ? QStringLiteral("nowhere") : location,
             answerExcerpt(why.toUtf8(), false, -1));
  }
  if (answer.status == 400) {
    const std::int64_t stored = partiallyStored(answer.body, inFlight_);
    if (stored >= 0) {
      outcome_.acknowledged += stored;
      outcome_.dropped += inFlight_ - stored;
      if (outcome_.dropNote.isEmpty()) outcome_.dropNote = excerpt;
      return {};
    }
  }
  // The server's own words: InfluxDB answers {"error":"..."}.
  return QStringLiteral("InfluxDB at %1 answered %2: %3").arg(server, statusText, excerpt);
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

}  // namespace kwel
