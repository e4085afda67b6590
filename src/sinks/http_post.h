// SPDX-License-Identifier: GPL-3.0-or-later
// One HTTP/1.1 POST on a connection of its own, its answer read up to a
// limit and no further. Qt's own HTTP client keeps a chunked or
// connection-delimited answer whole, however long, on a thread that cannot
// be stopped while the bytes keep coming; this one reads 64 KiB at a time on
// the caller's event loop, through the plain reader of net/, and drops the
// connection once the limit is passed.
#pragma once

#include <cstdint>
#include <memory>

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>

#include "net/http_answer_reader.h"

class QTcpSocket;

namespace kwel {

struct HttpAnswer {
  int status = 0;  // 0: no answer came (see error)
  QString reason;
  QByteArray location;
  qint64 announcedLength = -1;  // Content-Length, when given
  QByteArray body;              // at most the limit
  bool cut = false;             // the body went on past the limit
  // Why the answer is not whole, after "InfluxDB at ...": "could not be
  // reached: Connection refused", "closed the connection before ...".
  QString error;
};

class HttpPost : public QObject {
  Q_OBJECT

 public:
  // A user and password in the URL go as Basic credentials.
  HttpPost(const QUrl& url, const QByteArray& body, qsizetype largestAnswer,
           QObject* parent = nullptr);
  ~HttpPost() override;

  // Connects and sends; finished() comes once, later.
  void start();
  // Drops the connection; finished() does not come after it.
  void abort();
  const HttpAnswer& answer() const { return answer_; }

 Q_SIGNALS:
  // Bytes went out or came in.
  void progressed();
  void finished();

 private:
  void send();
  void read();
  void closed();
  // With the reader's problem, unless error says why.
  void finish(const QString& error = {});

  QUrl url_;
  QByteArray request_;
  HttpAnswerReader reader_;
  std::unique_ptr<QTcpSocket> socket_;
  bool finished_ = false;
  HttpAnswer answer_;
};

}  // namespace kwel
