// SPDX-License-Identifier: GPL-3.0-or-later
// kwel-decode --influx-url against HTTP servers that misbehave on purpose:
// redirects (to another precision, another endpoint, another server),
// refusals, huge and endless answers, trickles, silence, resets,
// and Ctrl+C at each stage. Every row runs kwel-decode as a process against
// a hostile peer on loopback and states its exit code and its words; none
// may claim points as sent that no 2xx answer to the write acknowledged.
#include <sys/resource.h>

#include <csignal>
#include <thread>

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "decode/capture_reader.h"
#include "decode_process.h"
#include "hostile_peer.h"
#include "model/line_protocol.h"

namespace kwel {
namespace {

using test::HostilePeer;
using test::httpAnswer;
using test::HttpRequest;
using test::PeerConnection;

// What a server does with each request it reads, counted over all its
// connections; false ends the connection. elsewhere: the port of another
// server, which acknowledges every write.
using Respond = std::function<bool(PeerConnection&, int request, std::uint16_t elsewhere)>;

// Stress: 2,718 beacons, three batches.
enum class Capture { OnePass, Stress, OneBadTime };
// When the signal goes: not at all, once a connection is open (its request
// unread), once the request is read, or a moment into the answer.
enum class Stage { None, Connected, RequestRead, Answering };

struct PeerCase {
  const char* name;
  Capture capture;
  Respond respond;  // nothing: the connection is closed before anything is read
  Stage stage;
  int signal;
  int exitCode;
  const char* says;
  bool allSent;    // "N points sent" is said, N every storable point
  int posts = -1;  // the write requests the peer reads, when that matters
  // Where the last write went: its target on the server that read it last.
  const char* target = nullptr;
  int postsElsewhere = 0;  // the write requests the other server reads
};

std::string redirect(int status, const char* reason, const char* location) {
  return httpAnswer(status, reason, {}, std::string("Location: ") + location + "\r\n");
}

// "{elsewhere}" in an answer is the other server's port.
Respond answers(std::vector<std::string> inTurn) {
  return [inTurn](PeerConnection& connection, int request, std::uint16_t elsewhere) {
    std::string answer = inTurn[std::min<std::size_t>(request, inTurn.size() - 1)];
    if (const std::size_t at = answer.find("{elsewhere}"); at != std::string::npos)
      answer.replace(at, 11, std::to_string(elsewhere));
    return connection.send(answer);
  };
}

Respond quiet() {
  return [](PeerConnection& connection, int, std::uint16_t) {
    connection.stayQuiet();
    return false;
  };
}

Respond trickled(std::string answer, int pauseMs) {
  return [answer, pauseMs](PeerConnection& connection, int, std::uint16_t) {
    return connection.trickle(answer, std::chrono::milliseconds(pauseMs));
  };
}

const std::string kNoContent = httpAnswer(204, "No Content");
// The write of the URL given, precision=ms added.
constexpr const char* kGivenTarget = "/write?db=kwel&u=me&p=secret&precision=ms";

const PeerCase kCases[] = {
    // 301, 302 and 303 turn a POST into a GET: never followed.
    {"Moved301", Capture::OnePass,
     answers({redirect(301, "Moved Permanently", "/moved?db=kwel&u=me&p=secret"), kNoContent}),
     Stage::None, 0, 1, "answered 301 Moved Permanently to /moved?db=kwel&u=***&p=***", false, 1,
     kGivenTarget},
    {"Found302", Capture::OnePass,
     answers({redirect(302, "Found", "http://me:secret@127.0.0.1:1/write"), kNoContent}),
     Stage::None, 0, 1, "answered 302 Found to http://me:***@127.0.0.1:1/write", false, 1,
     kGivenTarget},
    {"SeeOther303", Capture::OnePass,
     answers({redirect(303, "See Other", "/query?q=DROP+DATABASE+kwel"), kNoContent}), Stage::None,
     0, 1, "answered 303 See Other to /query?q=DROP+DATABASE+kwel", false, 1, kGivenTarget},
    // 307 and 308 keep the method: followed to a write endpoint, the
    // precision added when the target has none, any other refused.
    {"Temporary307WithoutPrecisionGetsIt", Capture::OnePass,
     answers({redirect(307, "Temporary Redirect", "/write?db=other"), kNoContent}), Stage::None, 0,
     0, "points sent to InfluxDB", true, 2, "/write?db=other&precision=ms"},
    {"Permanent308WithoutPrecisionGetsIt", Capture::OnePass,
     answers({redirect(308, "Permanent Redirect", "/influx/write?db=kwel"), kNoContent}),
     Stage::None, 0, 0, "points sent to InfluxDB", true, 2, "/influx/write?db=kwel&precision=ms"},
    {"Temporary307WithMilliseconds", Capture::OnePass,
     answers({redirect(307, "Temporary Redirect", "/write?precision=ms&db=other"), kNoContent}),
     Stage::None, 0, 0, "points sent to InfluxDB", true, 2, "/write?precision=ms&db=other"},
    {"Temporary307ToNanoseconds", Capture::OnePass,
     answers(
         {redirect(307, "Temporary Redirect", "/write?db=kwel&precision=ns&p=secret"), kNoContent}),
     Stage::None, 0, 1,
     "answered 307 Temporary Redirect to /write?db=kwel&precision=ns&p=***, which is not followed "
     "(the points carry times in milliseconds",
     false, 1, kGivenTarget},
    {"Permanent308ToSecondsEncoded", Capture::OnePass,
     answers({redirect(308, "Permanent Redirect", "/write?db=kwel&%70recision=s"), kNoContent}),
     Stage::None, 0, 1, "not precision=s", false, 1, kGivenTarget},
    {"Permanent308ToASecondPrecision", Capture::OnePass,
     answers({redirect(308, "Permanent Redirect", "/write?precision=ms&precision=ns"), kNoContent}),
     Stage::None, 0, 1, "not precision=ns", false, 1, kGivenTarget},
    {"Temporary307ToDropTheDatabase", Capture::OnePass,
     answers({redirect(307, "Temporary Redirect", "/query?q=DROP+DATABASE+kwel"), kNoContent}),
     Stage::None, 0, 1,
     "answered 307 Temporary Redirect to /query?q=DROP+DATABASE+kwel, which is not followed (the "
     "URL names no write endpoint",
     false, 1, kGivenTarget},
    {"Permanent308ToDropTheDatabase", Capture::OnePass,
     answers({redirect(308, "Permanent Redirect",
                       "http://127.0.0.1:{elsewhere}/query?q=DROP+DATABASE+kwel&precision=ms"),
              kNoContent}),
     Stage::None, 0, 1, "/query?q=DROP+DATABASE+kwel&precision=ms, which is not followed", false, 1,
     kGivenTarget},
    {"Temporary307ToAnotherServer", Capture::OnePass,
     answers({redirect(307, "Temporary Redirect", "http://127.0.0.1:{elsewhere}/write?db=kwel"),
              kNoContent}),
     Stage::None, 0, 0, " (redirected to http://127.0.0.1:", true, 1, "/write?db=kwel&precision=ms",
     1},
    {"Temporary307ToAnotherScheme", Capture::OnePass,
     answers({redirect(307, "Temporary Redirect", "ftp://127.0.0.1/write?db=kwel"), kNoContent}),
     Stage::None, 0, 1, "(an http:// or https:// URL is needed)", false, 1, kGivenTarget},
    {"Temporary307ToNowhere", Capture::OnePass,
     answers({httpAnswer(307, "Temporary Redirect"), kNoContent}), Stage::None, 0, 1,
     "answered 307 Temporary Redirect to nowhere", false, 1, kGivenTarget},
    {"Temporary307WithControlBytes", Capture::OnePass,
     answers({redirect(307, "Temporary Redirect", "/query?q=\x1b]0;owned\x07\x1b[2J"), kNoContent}),
     Stage::None, 0, 1, "to /query?q=\\x1B]0;owned\\x07\\x1B[2J, which is not followed", false, 1,
     kGivenTarget},
    {"EndlessRedirects", Capture::OnePass,
     answers({redirect(307, "Temporary Redirect", "/write?db=kwel")}), Stage::None, 0, 1,
     "more than 5 redirects", false, 6, "/write?db=kwel&precision=ms"},
    {"BadRequest400", Capture::OnePass,
     answers({httpAnswer(400, "Bad Request", R"({"error":"unable to parse"})")}), Stage::None, 0, 1,
     R"(answered 400 Bad Request: {"error":"unable to parse"})", false, 1},
    {"NotFound404", Capture::OnePass,
     answers({httpAnswer(404, "Not Found", R"({"error":"database not found: \"kwel\""})")}),
     Stage::None, 0, 1, R"(answered 404 Not Found: {"error":"database not found: \"kwel\""})",
     false, 1},
    {"ServerError500", Capture::OnePass,
     answers({httpAnswer(500, "Internal Server Error", "engine:\r\ndisk full")}), Stage::None, 0, 1,
     R"(answered 500 Internal Server Error: engine:\x0D\x0Adisk full)", false, 1},
    {"HugeAnswer", Capture::OnePass,
     [](PeerConnection& connection, int, std::uint16_t) {
       return connection.send(httpAnswer(400, "Bad Request", std::string(40 << 20, 'x')));
     },
     Stage::None, 0, 1, "xxxxxxxxxx... (41,943,040 bytes)", false, 1},
    {"EndlessAnswer", Capture::OnePass,
     [](PeerConnection& connection, int, std::uint16_t) {
       connection.send("HTTP/1.1 500 Internal Server Error\r\nConnection: close\r\n\r\n");
       connection.flood(std::string(65536, 'y'), std::uint64_t{256} << 20);
       return false;
     },
     Stage::None, 0, 1, "yyyyyyyyyy... (more than 64 KiB)", false, 1},
    {"ChunkedRefusal", Capture::OnePass,
     answers({"HTTP/1.1 400 Bad Request\r\nTransfer-Encoding: chunked\r\n\r\n"
              "6\r\n{\"erro\r\n7;x=y\r\nr\":\"x\"}\r\n0\r\n\r\n"}),
     Stage::None, 0, 1, R"(answered 400 Bad Request: {"error":"x"})", false, 1},
    {"EndlessChunkedAnswer", Capture::OnePass,
     [](PeerConnection& connection, int, std::uint16_t) {
       connection.send("HTTP/1.1 500 Internal Server Error\r\nTransfer-Encoding: chunked\r\n\r\n");
       connection.flood("10000\r\n" + std::string(65536, 'z') + "\r\n", std::uint64_t{256} << 20);
       return false;
     },
     Stage::None, 0, 1, "zzzzzzzzzz... (more than 64 KiB)", false, 1},
    {"TrickledAcknowledgement", Capture::OnePass, trickled(kNoContent, 15), Stage::None, 0, 0,
     "points sent to InfluxDB", true, 1},
    {"ResetAfterTheRequest", Capture::OnePass,
     [](PeerConnection& connection, int, std::uint16_t) {
       connection.reset();
       return false;
     },
     Stage::None, 0, 1, "closed the connection before an answer came", false},
    {"ClosedAtOnce", Capture::OnePass, nullptr, Stage::None, 0, 1,
     "closed the connection before an answer came", false},
    {"OneTimeInfluxdCannotHold", Capture::OneBadTime, answers({kNoContent}), Stage::None, 0, 1,
     "1 point with a time influxd cannot store was left out", true, 1},
    {"InterruptedBeforeTheRequestIsRead", Capture::OnePass, nullptr, Stage::Connected, SIGINT, 130,
     "interrupted; 0 of ", false},
    {"InterruptedWhileSending", Capture::Stress, nullptr, Stage::Connected, SIGINT, 130,
     "interrupted; 0 of ", false},
    {"InterruptedWhileWaitingForTheAnswer", Capture::OnePass, quiet(), Stage::RequestRead, SIGINT,
     130, "interrupted; 0 of ", false},
    {"InterruptedDuringATrickle", Capture::OnePass, trickled(kNoContent, 200), Stage::Answering,
     SIGINT, 130, "interrupted; 0 of ", false},
    {"TerminatedDuringATrickle", Capture::OnePass, trickled(kNoContent, 200), Stage::Answering,
     SIGTERM, 143, "interrupted; 0 of ", false},
    {"TerminatedAfterTheFirstBatch", Capture::Stress,
     [](PeerConnection& connection, int request, std::uint16_t) {
       if (request > 0) connection.stayQuiet();
       return request == 0 && connection.send(kNoContent);
     },
     Stage::None, SIGTERM, 143, "interrupted; 1000 of ", false},
};

void PrintTo(const PeerCase& row, std::ostream* out) {
  *out << row.name;
}

// The peak memory a child reached, in kB (ru_maxrss of the waited-for
// children: kwel-decode is this process's only child).
long childPeakKb() {
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);
  return usage.ru_maxrss;
}

class KwelDecodeInfluxPeers : public ::testing::TestWithParam<PeerCase> {
 protected:
  void SetUp() override { ASSERT_TRUE(dir_.isValid()); }

  QString capture(Capture which) {
    switch (which) {
      case Capture::OnePass: return test::kOnePass;
      case Capture::Stress: {
        const QString path = dir_.filePath(QStringLiteral("stress.kss"));
        QProcess maker;
        maker.start(
            QStringLiteral(KWEL_BINARY_DIR "/tools/kwel-make-capture"),
            {QStringLiteral("--preset"), QStringLiteral("stress"), QStringLiteral("--frames"),
             QStringLiteral("5600"), QStringLiteral("--out"), path});
        return maker.waitForFinished(-1) && maker.exitCode() == 0 ? path : QString();
      }
      case Capture::OneBadTime:
        // The first stamp is the first beacon's.
        return test::editedCapture(test::kOnePass, dir_.filePath(QStringLiteral("bad.kss")),
                                   {{0, "9999"}});
    }
    return {};
  }

  // The beacons of a capture, and how many have a time influxd can hold.
  static std::pair<int, int> beacons(const QString& path) {
    RecordStore store;
    DecodeListener quiet;
    CaptureLoad(store, quiet).decodeCaptureFile(path.toStdString());
    int storable = 0;
    for (int n = 1; n <= store.recordCount(); ++n) {
      const std::int64_t ms = pointTimeMs(*store.recordAt(n));
      if (ms >= -9223372036854 && ms <= 9223372036854) ++storable;
    }
    return {store.recordCount(), storable};
  }

  QTemporaryDir dir_;
};

bool waitFor(const std::function<bool()>& done) {
  for (QDeadlineTimer deadline(60000); !deadline.hasExpired();) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

TEST_P(KwelDecodeInfluxPeers, SaysWhatHappenedAndNeverClaimsUnacknowledgedPoints) {
  const PeerCase& c = GetParam();
  const QString path = capture(c.capture);
  ASSERT_FALSE(path.isEmpty());
  const auto [count, storable] = beacons(path);
  ASSERT_GT(storable, 0);

  HostilePeer elsewhere([](PeerConnection& connection, int) {
    HttpRequest request;
    while (connection.readRequest(request))
      if (!connection.send(kNoContent)) return;
  });
  std::atomic<int> requests{0};
  HostilePeer peer([&](PeerConnection& connection, int) {
    if (!c.respond) {
      if (c.stage != Stage::None) connection.stayQuiet();
      return;  // closed before anything is read
    }
    HttpRequest request;
    while (connection.readRequest(request))
      if (!c.respond(connection, requests++, elsewhere.port())) return;
  });
  const QString url =
      QStringLiteral("http://me:secret@127.0.0.1:%1/write?db=kwel&u=me&p=secret").arg(peer.port());

  QProcess process;
  process.start(test::kDecoder, {QStringLiteral("--influx-url"), url, path});
  ASSERT_TRUE(process.waitForStarted(-1));
  if (c.signal != 0) {
    switch (c.stage) {
      case Stage::Connected: ASSERT_TRUE(waitFor([&] { return peer.connections() > 0; })); break;
      case Stage::RequestRead: ASSERT_TRUE(waitFor([&] { return requests > 0; })); break;
      case Stage::Answering:
        ASSERT_TRUE(waitFor([&] { return requests > 0; }));
        std::this_thread::sleep_for(std::chrono::milliseconds(600));
        break;
      case Stage::None: ASSERT_TRUE(waitFor([&] { return requests > 1; })); break;
    }
    QElapsedTimer sinceSignal;
    sinceSignal.start();
    ::kill(static_cast<pid_t>(process.processId()), c.signal);
    const bool ended = process.waitForFinished(30000);
    // It reacts in well under a second; a loaded machine gets a margin.
    EXPECT_LT(sinceSignal.elapsed(), 5000);
    if (!ended) {
      process.kill();  // by its own process id
      process.waitForFinished(-1);
      FAIL() << "kwel-decode did not end after the signal";
    }
  } else if (!process.waitForFinished(120000)) {
    process.kill();
    process.waitForFinished(-1);
    FAIL() << "kwel-decode did not end";
  }
  const QString err = QString::fromLocal8Bit(process.readAllStandardError());
  SCOPED_TRACE(err.toStdString());
  EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(process.exitCode(), c.exitCode);
  EXPECT_TRUE(err.contains(QString::fromUtf8(c.says)));
  EXPECT_FALSE(err.contains(QStringLiteral("secret")));
  EXPECT_LT(err.size(), 2000) << "answers are shown shortened";
  const QString sent = QStringLiteral("%1 points sent to InfluxDB").arg(storable);
  if (c.allSent) {
    EXPECT_TRUE(err.contains(sent));
  } else {
    EXPECT_FALSE(err.contains(QStringLiteral("points sent to InfluxDB")));
    EXPECT_TRUE(err.contains(QStringLiteral(" of %1 points were sent").arg(count)));
  }
  if (c.posts >= 0) {
    const std::vector<HttpRequest> read = peer.requests();
    const std::vector<HttpRequest> readElsewhere = elsewhere.requests();
    EXPECT_EQ(static_cast<int>(read.size()), c.posts);
    EXPECT_EQ(static_cast<int>(readElsewhere.size()), c.postsElsewhere);
    for (const std::vector<HttpRequest>* server : {&read, &readElsewhere}) {
      for (const HttpRequest& request : *server) {
        EXPECT_EQ(request.method, "POST") << "a redirect must never turn the write into a GET";
        EXPECT_EQ(request.body, read.front().body);
      }
    }
    const std::vector<HttpRequest>& last = readElsewhere.empty() ? read : readElsewhere;
    if (c.target != nullptr && !last.empty()) EXPECT_EQ(last.back().target, c.target);
  }
  // Some 30 MB for kwel-decode under the address sanitizer; a 40 MB answer
  // kept whole took 750 MB.
  EXPECT_LT(childPeakKb(), 150 * 1024);
}

INSTANTIATE_TEST_SUITE_P(Rows, KwelDecodeInfluxPeers, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<PeerCase>& row) {
                           return std::string(row.param.name);
                         });

}  // namespace
}  // namespace kwel
