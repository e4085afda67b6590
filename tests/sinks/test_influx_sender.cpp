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

#include "influx_server.h"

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
  EXPECT_TRUE(influxUrlProblem(QUrl(QStringLiteral("http://127.0.0.1:8086/write?db=k"))).isEmpty());
  for (const char* url : {"ftp://host/write", "http:///write", "127.0.0.1:8086", ""})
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

}  // namespace
}  // namespace kwel
