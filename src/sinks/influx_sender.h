// SPDX-License-Identifier: GPL-3.0-or-later
// Sends line-protocol points to an InfluxDB 1.x HTTP write endpoint
// (http://host:8086/write?db=kwel&precision=ms), each batch an HttpPost:
// in batches, one request at a time, in order. A 307 or 308 is followed
// only to a target that passes the checks of the URL given. Only points
// the server acknowledged with a 2xx answer to the write itself are counted as sent;
// a partial write counts what it stored and the sending goes on; any other
// failure stops the sending and keeps the server's answer, shortened.
// Points whose time InfluxDB cannot hold are left out before they go.
#pragma once

#include <cstdint>

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QUrl>

#include "sinks/http_post.h"
#include "sinks/influx_url.h"

namespace kwel {

struct SendOutcome {
  std::int64_t acknowledged = 0;
  // Points with times InfluxDB cannot store, never sent.
  std::int64_t leftOut = 0;
  // Points a partial write did not store; the server's words on the first.
  std::int64_t dropped = 0;
  QString dropNote;
  // Where a redirect took points that were acknowledged (the last such
  // target), without secrets; empty when none went elsewhere.
  QString redirectedTo;
  QString error;  // why the sending stopped; empty when it went to its end
  bool interrupted = false;
};

class InfluxSender : public QObject {
  Q_OBJECT

 public:
  static constexpr int kBatchPoints = 1000;
  // Points queued are sent at the latest this long after they came.
  static constexpr int kFlushIntervalMs = 1000;
  // A request that brings nothing for this long has failed.
  static constexpr int kTransferTimeoutMs = 60000;
  // A request that has not ended after this long has failed, however
  // steadily its answer trickles in.
  static constexpr int kRequestDeadlineMs = 120000;
  // 307 and 308 keep the method and the body; no more of them than this.
  static constexpr int kMostRedirects = 5;
  // An answer is read up to this size; a longer one ends the request.
  static constexpr qsizetype kLargestAnswer = 64 * 1024;
  // The earliest and latest times InfluxDB can hold, in ms: int64
  // nanoseconds, less the ends it keeps for itself.
  static constexpr std::int64_t kEarliestMs = -9223372036854;
  static constexpr std::int64_t kLatestMs = 9223372036854;

  // A URL without a precision gets precision=ms: the points carry ms.
  explicit InfluxSender(const QUrl& writeUrl, QObject* parent = nullptr);

  // Queues points, each a line ending in "\n".
  void add(const QByteArray& lines);
  // Sends what is queued without waiting for a full batch.
  void flush();
  // Stops at once: the request under way is cancelled and its points are
  // not counted; nothing more is sent.
  void abort();
  void setRequestDeadline(int milliseconds) { requestDeadlineMs_ = milliseconds; }

  // Nothing queued and no request waiting for its answer.
  bool idle() const { return post_ == nullptr && queuedPoints_ == 0; }
  bool failed() const { return !outcome_.error.isEmpty() || outcome_.interrupted; }
  std::int64_t acknowledged() const { return outcome_.acknowledged; }
  const SendOutcome& outcome() const { return outcome_; }

 Q_SIGNALS:
  // Idle again after a flush, or failed, or aborted.
  void finished();

 private:
  enum class Cut { None, Deadline, Silence, Aborted };

  void sendNext(bool wholeBatchesOnly);
  void post(const QUrl& url);
  void answered();
  void cancel(Cut why);
  // Why the answer is not an acknowledgement, or nothing when it is one.
  QString judge(const HttpAnswer& answer);
  void stop();

  QUrl url_;
  QTimer flushTimer_;
  QTimer deadline_;
  QTimer silence_;
  int requestDeadlineMs_ = kRequestDeadlineMs;
  QByteArray queued_;
  std::int64_t queuedPoints_ = 0;
  HttpPost* post_ = nullptr;
  QUrl postedTo_;
  QByteArray batch_;
  std::int64_t inFlight_ = 0;
  int redirects_ = 0;
  Cut cut_ = Cut::None;
  bool flushing_ = false;
  SendOutcome outcome_;
};

// The first 500 characters of an answer, control bytes as \xNN, and its
// length when that is not all of it: "... (52,428,800 bytes)"; knownLength
// is the announced length, or -1.
QString answerExcerpt(const QByteArray& answer, bool cut, qint64 knownLength);

// Sends what is queued and waits for the last answer or an abort().
SendOutcome finishSending(InfluxSender& sender);

// Sends the points and waits for the last answer.
SendOutcome sendInfluxPoints(const QUrl& writeUrl, const QByteArray& lines);

}  // namespace kwel
