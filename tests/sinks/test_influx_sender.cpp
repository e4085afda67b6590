// SPDX-License-Identifier: GPL-3.0-or-later
// The InfluxDB write client: batches in order, only acknowledged points
// counted, the first failure reported with the server's own answer. Against
// a scripted HTTP server on loopback for the answers a real one rarely
// gives, and against a real InfluxDB for the rest.
#include "sinks/influx_sender.h"

#include <QEventLoop>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <gtest/gtest.h>

#include "hostile_peer.h"
#include "influx_server.h"
#include "sinks/url_secrets.h"

namespace kwel {
namespace {

// Answers HTTP requests on loopback with the statuses it is given, in turn
// (204 once they are used up), and keeps every request body.
class ScriptedServer : public QObject {
 public:
  explicit ScriptedServer(QList<QPair<int, QByteArray>> answers) : answers_(std::move(answers)) {
    server_.listen(QHostAddress::LocalHost, 0);
    connect(&server_, &QTcpServer::newConnection, this, [this] {
      while (QTcpSocket* socket = server_.nextPendingConnection()) {
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
      }
    });
  }
  QUrl url() const {
    return QUrl(QStringLiteral("http://127.0.0.1:%1/write?db=kwel&precision=ms&u=me&p=secret")
                    .arg(server_.serverPort()));
  }
  QList<QByteArray> bodies;

 private:
  void read(QTcpSocket* socket) {
    QByteArray& buffer = buffers_[socket];
    buffer += socket->readAll();
    for (;;) {
      const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
      if (headerEnd < 0) return;
      qsizetype length = 0;
      for (const QByteArray& line : buffer.left(headerEnd).split('\n'))
        if (line.toLower().startsWith("content-length:"))
          length = line.mid(15).trimmed().toLongLong();
      if (buffer.size() < headerEnd + 4 + length) return;
      bodies.append(buffer.mid(headerEnd + 4, length));
      buffer.remove(0, headerEnd + 4 + length);
      const auto [status, body] =
          answers_.isEmpty() ? qMakePair(204, QByteArray()) : answers_.takeFirst();
      socket->write("HTTP/1.1 " + QByteArray::number(status) + " Scripted\r\nContent-Length: " +
                    QByteArray::number(body.size()) + "\r\n\r\n" + body);
    }
  }

  QTcpServer server_;
  QList<QPair<int, QByteArray>> answers_;
  QHash<QTcpSocket*, QByteArray> buffers_;
};

QByteArray points(int count, int from = 0) {
  QByteArray lines;
  for (int i = from; i < from + count; ++i)
    lines += "kwel,source=QB7TRW-1 x=" + QByteArray::number(i) + " " +
             QByteArray::number(1390128855000 + i) + "\n";
  return lines;
}

TEST(InfluxSender, SendsInBatchesInOrder) {
  ScriptedServer server({});
  const SendOutcome outcome = sendInfluxPoints(server.url(), points(2500));
  EXPECT_TRUE(outcome.error.isEmpty()) << outcome.error.toStdString();
  EXPECT_EQ(outcome.acknowledged, 2500);
  EXPECT_EQ(server.bodies,
            (QList<QByteArray>{points(1000), points(1000, 1000), points(500, 2000)}));
}

TEST(InfluxSender, StopsAtTheFirstFailureWithTheServersAnswer) {
  ScriptedServer server({{204, {}}, {500, R"({"error":"engine: disk full"})"}});
  const SendOutcome outcome = sendInfluxPoints(server.url(), points(2500));
  EXPECT_EQ(outcome.acknowledged, 1000);
  EXPECT_EQ(server.bodies.size(), 2) << "nothing after the failure";
  const QString expected = QStringLiteral(R"(InfluxDB at http://127.0.0.1:%1 answered 500 )"
                                          R"(Scripted: {"error":"engine: disk full"})")
                               .arg(server.url().port());
  EXPECT_EQ(outcome.error, expected);
  EXPECT_FALSE(outcome.error.contains(QStringLiteral("secret")));
}

TEST(InfluxSender, AServerThatIsNotThere) {
  const int port = test::freeLoopbackPort();
  const SendOutcome outcome = sendInfluxPoints(
      QUrl(QStringLiteral("http://127.0.0.1:%1/write?db=kwel").arg(port)), points(10));
  EXPECT_EQ(outcome.acknowledged, 0);
  EXPECT_EQ(outcome.error, QStringLiteral("InfluxDB at http://127.0.0.1:%1 could not be reached: "
                                          "Connection refused")
                               .arg(port));
}

// Points that trickle in (a live reception) go out without a flush.
TEST(InfluxSender, QueuedPointsGoOutWithoutAFlush) {
  ScriptedServer server({});
  InfluxSender sender(server.url());
  sender.add(points(3));
  QEventLoop loop;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
    if (sender.acknowledged() == 3) loop.quit();
  });
  poll.start(10);
  loop.exec();  // ends when sent: no time limit, a slow machine is no failure
  EXPECT_EQ(server.bodies, QList<QByteArray>{points(3)});
  EXPECT_TRUE(sender.idle());
}

TEST(InfluxSender, UrlsThatCannotBeAWriteEndpoint) {
  for (const char* url :
       {"http://127.0.0.1:8086/write?db=k", "http://h/write?db=k&precision=ms",
        "https://h/influx/write?db=k", "http://h/api/v2/write?bucket=b", "http://h/wri%74e?db=k"})
    EXPECT_TRUE(influxUrlProblem(QUrl(QString::fromLatin1(url))).isEmpty()) << url;
  // The points carry ms; any other precision would misplace every one, and
  // a URL that is no write endpoint does something else with them.
  for (const char* url :
       {"ftp://host/write", "http:///write", "127.0.0.1:8086", "",
        "http://h/write?db=k&precision=s", "http://h/write?precision=ns",
        "http://h/write?%70recision=ns", "http://h/write?precision=ms&precision=ns",
        "http://h/query?q=DROP+DATABASE+kwel", "http://h:8086", "http://h:8086/?db=k",
        "http://h/write/?db=k", "http://h/writes?db=k"})
    EXPECT_FALSE(influxUrlProblem(QUrl(QString::fromLatin1(url))).isEmpty()) << url;
}

TEST(InfluxSender, ARealServerTakesThePointsOrSaysWhy) {
  test::InfluxServer influx;
  ASSERT_TRUE(influx.failure().isEmpty()) << influx.failure().toStdString();
  influx.query(QStringLiteral("CREATE DATABASE kwel"));

  const SendOutcome sent = sendInfluxPoints(influx.writeUrl(QStringLiteral("kwel")), points(1500));
  EXPECT_TRUE(sent.error.isEmpty()) << sent.error.toStdString();
  EXPECT_EQ(sent.acknowledged, 1500);
  const QJsonObject answer =
      influx.query(QStringLiteral("SELECT count(x) FROM kwel"), QStringLiteral("kwel"));
  EXPECT_EQ(answer[u"results"][0][u"series"][0][u"values"][0][1].toInt(), 1500)
      << QJsonDocument(answer).toJson().toStdString();

  // No such database: 404 and the server's words.
  const SendOutcome missing = sendInfluxPoints(influx.writeUrl(QStringLiteral("nodb")), points(5));
  EXPECT_EQ(missing.acknowledged, 0);
  EXPECT_TRUE(missing.error.contains(QStringLiteral("answered 404")));
  EXPECT_TRUE(missing.error.contains(QStringLiteral("database not found")))
      << missing.error.toStdString();

  // A line the server cannot parse: 400.
  const SendOutcome bad = sendInfluxPoints(influx.writeUrl(QStringLiteral("kwel")), "kwel x=\n");
  EXPECT_TRUE(bad.error.contains(QStringLiteral("answered 400"))) << bad.error.toStdString();
}

TEST(InfluxSender, APartialWriteCountsWhatWasStoredAndTheSendingGoesOn) {
  // InfluxDB lists the lines it could not parse and counts only the points
  // it could not write.
  ScriptedServer server({{400, R"({"error":"partial write: unable to parse 'a': bad\nunable to )"
                               R"(parse 'b': bad dropped=3"})"}});
  const SendOutcome outcome = sendInfluxPoints(server.url(), points(2500));
  EXPECT_TRUE(outcome.error.isEmpty()) << outcome.error.toStdString();
  EXPECT_EQ(outcome.acknowledged, 2495);
  EXPECT_EQ(outcome.dropped, 5);
  EXPECT_TRUE(outcome.dropNote.startsWith(QStringLiteral(R"({"error":"partial write: )")));
  EXPECT_EQ(server.bodies.size(), 3) << "the rest of the load still goes";
}

// Times influxd holds: int64 nanoseconds less its two sentinels at either end.
TEST(InfluxSender, OnlyTimesInfluxdCanHoldAreSentInMilliseconds) {
  test::InfluxServer influx;
  ASSERT_TRUE(influx.failure().isEmpty()) << influx.failure().toStdString();
  influx.query(QStringLiteral("CREATE DATABASE kwel"));
  const std::int64_t earliest = InfluxSender::kEarliestMs;
  const std::int64_t latest = InfluxSender::kLatestMs;
  QByteArray lines;
  for (const QByteArray& time :
       {QByteArray::number(earliest - 1), QByteArray::number(earliest), QByteArray("1390128855123"),
        QByteArray::number(latest), QByteArray::number(latest + 1),
        QByteArray("99999999999999999999")})
    lines += "kwel,source=QB7TRW-1 x=1 " + time + "\n";
  // Without precision=ms influxd would read every time as nanoseconds.
  QUrl url = influx.writeUrl(QStringLiteral("kwel"));
  url.setQuery(QStringLiteral("db=kwel"));
  const SendOutcome sent = sendInfluxPoints(url, lines);
  EXPECT_TRUE(sent.error.isEmpty()) << sent.error.toStdString();
  EXPECT_EQ(sent.acknowledged, 3);
  EXPECT_EQ(sent.leftOut, 3);
  EXPECT_EQ(sent.dropped, 0) << sent.dropNote.toStdString();
  const QJsonArray stored =
      influx
          .query(QStringLiteral("SELECT x FROM kwel"),
                 QStringLiteral("kwel"))[u"results"][0][u"series"][0][u"values"]
          .toArray();
  ASSERT_EQ(stored.size(), 3);
  EXPECT_EQ(stored[0][0].toInteger(), earliest);
  EXPECT_EQ(stored[1][0].toInteger(), 1390128855123);
  EXPECT_EQ(stored[2][0].toInteger(), latest);
}

// A silent server or one that trickles its answer ends the request at its
// deadline; the transfer timeout alone restarts at every byte.
TEST(InfluxSender, ARequestEndsAtItsDeadline) {
  for (const bool trickles : {false, true}) {
    SCOPED_TRACE(trickles ? "trickle" : "silence");
    test::HostilePeer peer([trickles](test::PeerConnection& connection, int) {
      test::HttpRequest request;
      if (!connection.readRequest(request)) return;
      if (trickles) {
        connection.trickle(test::httpAnswer(204, "No Content"), std::chrono::milliseconds(100));
      } else {
        connection.stayQuiet();
      }
    });
    InfluxSender sender(QUrl(QStringLiteral("http://127.0.0.1:%1/write?db=kwel").arg(peer.port())));
    sender.setRequestDeadline(1000);
    sender.add(points(10));
    const SendOutcome outcome = finishSending(sender);
    EXPECT_EQ(outcome.acknowledged, 0);
    EXPECT_EQ(outcome.error,
              QStringLiteral("InfluxDB at http://127.0.0.1:%1 did not finish its answer within 1 s")
                  .arg(peer.port()));
  }
}

TEST(InfluxSender, AbortEndsTheWaitAndKeepsWhatWasAcknowledged) {
  // Each request on a connection of its own: the first is answered.
  test::HostilePeer peer([](test::PeerConnection& connection, int index) {
    test::HttpRequest request;
    if (!connection.readRequest(request)) return;
    if (index > 0) return connection.stayQuiet();
    connection.send(test::httpAnswer(204, "No Content"));
  });
  InfluxSender sender(QUrl(QStringLiteral("http://127.0.0.1:%1/write?db=kwel").arg(peer.port())));
  sender.add(points(2500));
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, &sender, [&] {
    if (peer.requests().size() == 2) sender.abort();
  });
  watch.start(10);
  const SendOutcome outcome = finishSending(sender);
  EXPECT_TRUE(outcome.interrupted);
  EXPECT_EQ(outcome.acknowledged, 1000);
  EXPECT_TRUE(sender.idle());
  EXPECT_EQ(peer.requests().size(), 2u) << "nothing is sent after an abort";
}

TEST(InfluxSender, AnswersAreShownShortenedWithTheirLength) {
  const QByteArray longAnswer(600, 'a');
  const struct {
    QByteArray answer;
    bool cut;
    qint64 announced;
    QString shown;
  } cases[] = {
      {R"({"error":"x"})"
       "\n",
       false, -1, QStringLiteral(R"({"error":"x"})")},
      {"a\tb\x1b[31mc\x7f", false, -1, QStringLiteral("a\\x09b\\x1B[31mc\\x7F")},
      {"Grüße", false, -1, QStringLiteral("Grüße")},
      {longAnswer, false, -1, QString(500, u'a') + QStringLiteral("... (600 bytes)")},
      {longAnswer, true, 52428800, QString(500, u'a') + QStringLiteral("... (52,428,800 bytes)")},
      {longAnswer, true, -1, QString(500, u'a') + QStringLiteral("... (more than 64 KiB)")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer.left(40).toStdString());
    EXPECT_EQ(answerExcerpt(c.answer, c.cut, c.announced), c.shown);
  }
}

TEST(InfluxSender, UrlsAreShownWithoutTheirSecrets) {
  const struct {
    const char* url;
    const char* shown;
  } cases[] = {
      {"http://127.0.0.1:8086/write?db=kwel", "http://127.0.0.1:8086/write?db=kwel"},
      {"http://me:secret@h:8086/write?db=k&u=me&p=secret#f",
       "http://me:***@h:8086/write?db=k&u=***&p=***#f"},
      {"https://me:se/cr@et@h/write?p=a&p=b&pp=c", "https://me:***@h/write?p=***&p=***&pp=c"},
      {"http://me@h/write?up=1", "http://me@h/write?up=1"},
      // Too broken to parse, and still without the password.
      {"http://me:secret@h:99999/write?p=secret", "http://me:***@h:99999/write?p=***"},
      {"me:secret@h", "me:***@h"},
      {"/moved?u=me", "/moved?u=***"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(urlWithoutSecrets(QString::fromUtf8(c.url)), QString::fromUtf8(c.shown)) << c.url;
}

}  // namespace
}  // namespace kwel
