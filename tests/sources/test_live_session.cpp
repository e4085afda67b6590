// SPDX-License-Identifier: GPL-3.0-or-later
// Live sessions against a loopback server and a pseudo-terminal: records
// identical to reading the file, the recording reopened, reconnection, and
// sources that cannot be reached or recordings that cannot be written.
#include "sources/live_session.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <optional>
#include <thread>
#include <variant>

#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>

#include "decode/frame_buffer.h"
#include "file_fixtures.h"
#include "hostile_peer.h"
#include "live_server.h"
#include "orbit/element_reader.h"

namespace kwel {
namespace {

using test::Bytes;
using test::waitUntil;

Bytes fileBytes(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  const QByteArray all = file.readAll();
  return {all.begin(), all.end()};
}

LiveSource loopback(quint16 port) {
  LiveSource source;
  source.host = QStringLiteral("127.0.0.1");
  source.port = port;
  return source;
}

class LiveSessionTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(folder.isValid()); }

  QTemporaryDir folder;
  RecordStore store;
  DecodeListener quiet;
};

TEST_F(LiveSessionTest, RandomChunksOverTcpGiveTheRecordsOfTheFileAndTheRecording) {
  struct StreamCase {
    const char* name;
    Bytes bytes;
  };
  const StreamCase cases[] = {
      {"a ground station's capture", test::onePassCapture()},
      {"an SDR decoder's reception times", test::onePassWithReceptionTimes(1'390'134'896'789)},
  };
  for (const StreamCase& c : cases) {
    SCOPED_TRACE(c.name);
    store.resetRecords();
    const std::vector<TelemetryRecord> expected = test::recordsOfFile(c.bytes);
    ASSERT_GT(expected.size(), 20u);
    test::LiveServer server;
    LiveSession session(loopback(server.port()), store, quiet);
    const QString recording = folder.filePath(QString::fromLatin1(c.name) + QStringLiteral(".kss"));
    session.setRecordingPath(recording);
    QSignalSpy finished(&session, &LiveSession::finished);
    session.start();
    ASSERT_TRUE(waitUntil([&] { return server.hasClient() && session.isConnected(); }));
    EXPECT_EQ(session.statusText(),
              QStringLiteral("Connected to 127.0.0.1:%1, waiting for frames").arg(server.port()));
    server.send(c.bytes, 700);
    server.closeClient();
    EXPECT_FALSE(session.statusIsError());
    ASSERT_TRUE(waitUntil([&] { return finished.count() == 1; }));
    EXPECT_EQ(session.statusText(), QStringLiteral("Disconnected"));
    EXPECT_FALSE(session.statusIsError());
    test::expectSameRecords(test::recordsOf(store), expected);
    EXPECT_EQ(fileBytes(recording), c.bytes);  // the source sent stamps: nothing added
  }
  // The reception times became the stamps.
  EXPECT_EQ(store.recordAt(1)->utcStamp.substr(0, 11), "2014-01-19 ");
}

TEST_F(LiveSessionTest, ALostConnectionIsTakenUpAgainAndNothingIsLost) {
  const Bytes frames = test::onePassRadioFrames();
  const std::size_t half = frames.size() / 2 + 33;  // in the middle of a frame
  test::LiveServer server;
  LiveSession session(loopback(server.port()), store, quiet);
  session.setReconnect(true);
  const QString recording = folder.filePath(QStringLiteral("pass.kss"));
  session.setRecordingPath(recording);
  QStringList statuses;
  QStringList errors;  // the statuses told as errors
  QObject::connect(&session, &LiveSession::statusChanged, &session, [&](const QString& text) {
    statuses.append(text);
    if (session.statusIsError()) errors.append(text);
  });
  session.start();
  ASSERT_TRUE(waitUntil([&] { return server.hasClient(); }));
  server.send(Bytes(frames.begin(), frames.begin() + static_cast<long>(half)), 500);
  server.closeClient();
  ASSERT_TRUE(waitUntil([&] { return server.connections == 2 && server.hasClient(); }));
  // The loss, its time and what came before it stay in view while waiting.
  const auto told = [&statuses](const QString& pattern) {
    const QRegularExpression expression(pattern);
    return std::any_of(statuses.cbegin(), statuses.cend(),
                       [&](const QString& text) { return expression.match(text).hasMatch(); });
  };
  EXPECT_TRUE(told(QStringLiteral(
      "^Connection lost at [0-2][0-9]:[0-5][0-9]:[0-5][0-9] UTC \\(The remote host closed the "
      "connection\\); trying again in 1 s; [0-9]+ frames, [0-9]+ beacons received; 1 frame cut "
      "off at a connection's end$")))
      << statuses.join(u'\n').toStdString();
  // Connecting again, the loss is still said.
  EXPECT_TRUE(told(QStringLiteral(
      "^Connection lost at [0-9:]+ UTC \\(The remote host closed the connection\\); connecting "
      "to 127\\.0\\.0\\.1:[0-9]+ again; [0-9]+ frames, [0-9]+ beacons received")))
      << statuses.join(u'\n').toStdString();
  ASSERT_FALSE(errors.isEmpty());
  EXPECT_TRUE(errors.first().startsWith(QStringLiteral("Connection lost at ")))
      << errors.first().toStdString();
  for (const QString& error : errors) EXPECT_FALSE(error.startsWith(QStringLiteral("Connected")));
  const int beforeLoss = store.recordCount();
  server.send(frames, 500);  // the second connection sends the pass from its start
  server.closeClient();
  ASSERT_TRUE(waitUntil([&] {
    return static_cast<std::size_t>(store.recordCount() - beforeLoss) ==
           test::recordsOfFile(frames).size();
  }));
  session.stop();
  EXPECT_TRUE(session.statusText().startsWith(QStringLiteral("Disconnected")));
  EXPECT_EQ(session.stream().framesCut(), 1);
  // Reopened, the recording gives exactly the records seen live.
  test::expectSameRecords(test::recordsOfFile(fileBytes(recording)), test::recordsOf(store));
}

// A TNC sends no station frames: the arrival stamps' times and the orbit
// give each beacon its values, and the status tells what they say.
TEST_F(LiveSessionTest, WithAnOrbitArrivalTimesGiveTheBeaconsTheirLookAngles) {
  const ElementReading reading = readElementText(
      "ISS (ZARYA)\n"
      "1 25544U 98067A   24122.50000000  .00016717  00000-0  30092-3 0  9995\n"
      "2 25544  51.6393 185.2133 0004514  68.4567  58.6301 15.50100107451230\n");
  ASSERT_TRUE(reading.ok());
  const OrbitContext context =
      std::get<OrbitContext>(OrbitContext::create(reading.elements.at(0), {52.52, 13.40, 35}));
  constexpr qint64 kArrivalMs = 1714564800000;  // the epoch: below the horizon there
  const SkyAnswer expected = context.at(kArrivalMs);
  ASSERT_LT(expected.position.elevationDeg, 0);

  const Bytes frames = test::onePassRadioFrames();
  test::LiveServer server;
  LiveSession session(loopback(server.port()), store, quiet);
  session.setClock([] { return kArrivalMs; });
  session.setOrbit(context);
  session.start();
  ASSERT_TRUE(waitUntil([&] { return server.hasClient(); }));
  server.send(frames, 700);
  const int beacons = static_cast<int>(test::recordsOfFile(frames).size());
  ASSERT_TRUE(waitUntil([&] { return store.recordCount() == beacons; }));
  for (int n = 1; n <= store.recordCount(); ++n) {
    const TelemetryRecord& record = *store.recordAt(n);
    EXPECT_EQ(record.stationOrigin, StationOrigin::Orbit) << n;
    // As a station frame gives them, in tenths of a degree.
    EXPECT_EQ(record.values[100], std::round(expected.position.azimuthDeg * 10) / 10) << n;
    EXPECT_EQ(record.values[101], std::round(expected.position.elevationDeg * 10) / 10) << n;
  }
  ASSERT_NE(session.orbitFill(), nullptr);
  EXPECT_EQ(session.orbitFill()->summary().computed, beacons);
  EXPECT_TRUE(session.statusText().endsWith(
      QStringLiteral("; %1 beacons were heard while the elements put the satellite below the "
                     "horizon: old elements, or the wrong station?")
          .arg(beacons)))
      << session.statusText().toStdString();
  session.stop();
}

TEST_F(LiveSessionTest, ASilentSourceIsWaitedForAndSaidSo) {
  test::LiveServer server;
  LiveSession session(loopback(server.port()), store, quiet);
  session.setQuietSeconds(1);
  session.start();
  ASSERT_TRUE(waitUntil([&] { return server.hasClient(); }));
  server.send(test::onePassCapture(), 100000);
  ASSERT_TRUE(waitUntil([&] {
    return session.statusText().contains(QStringLiteral("; waiting, nothing received for"));
  }));
  EXPECT_TRUE(session.statusText().startsWith(
      QStringLiteral("Connected to 127.0.0.1:%1: ").arg(server.port())));
  EXPECT_TRUE(session.isConnected());
  session.stop();
}

TEST_F(LiveSessionTest, ReconnectionWaitsLongerEachTimeUpToHalfAMinute) {
  quint16 closedPort = 0;
  {
    test::LiveServer server;
    closedPort = server.port();
  }
  LiveSession session(loopback(closedPort), store, quiet);
  session.setReconnect(true);
  QStringList statuses;
  QObject::connect(&session, &LiveSession::statusChanged, &session,
                   [&](const QString& text) { statuses.append(text); });
  session.start();
  const QString refused = QStringLiteral(
      "Could not connect to 127.0.0.1:%1: Connection refused; "
      "trying again in %2 s");
  ASSERT_TRUE(waitUntil([&] { return statuses.contains(refused.arg(closedPort).arg(2)); }));
  EXPECT_TRUE(statuses.contains(refused.arg(closedPort).arg(1)));
  EXPECT_TRUE(session.isRunning());
  std::vector<int> waits{1};
  while (waits.size() < 8) waits.push_back(LiveSession::nextRetryDelay(waits.back()));
  EXPECT_EQ(waits, (std::vector<int>{1, 2, 4, 8, 16, 30, 30, 30}));
  session.stop();
  EXPECT_FALSE(session.isRunning());
}

// The waits grow after every connection that brought no frame, as after a
// refused one; a frame starts them again at 1 s. A reset is said as one.
TEST_F(LiveSessionTest, ConnectionsWithoutAFrameWaitLongerEachTime) {
  const Bytes frames = test::onePassCapture();
  const std::string firstFrame(frames.begin(),
                               std::find(frames.begin() + 1, frames.end(), kFend) + 1);
  test::HostilePeer peer([&](test::PeerConnection& connection, int index) {
    if (index < 2) return;  // accepted and closed at once
    if (index == 2) {
      connection.send(firstFrame);
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      connection.reset();
      return;
    }
    connection.stayQuiet();
  });
  LiveSession session(loopback(peer.port()), store, quiet);
  session.setReconnect(true);
  QStringList lost;
  QObject::connect(&session, &LiveSession::linkChanged, &session, [&](const QString& text) {
    if (text.startsWith(QStringLiteral("Connection lost at ")) &&
        text.contains(QStringLiteral("trying again")))
      lost.append(text);
  });
  session.start();
  ASSERT_TRUE(waitUntil([&] { return lost.size() == 3; }, 30000)) << lost.join(u'\n').toStdString();
  // "at 10:55:12 UTC" says when; it is left out of the comparison.
  for (QString& text : lost)
    text.replace(QRegularExpression(QStringLiteral(" at [0-9:]+ UTC")), QString());
  const QString closed = QStringLiteral(
      "Connection lost (The remote host closed the connection); trying again in %1 s");
  EXPECT_EQ(lost[0].toStdString(), closed.arg(1).toStdString());
  EXPECT_EQ(lost[1].toStdString(), closed.arg(2).toStdString());
  EXPECT_EQ(
      lost[2].toStdString(),
      "Connection lost (reset by the peer); trying again in 1 s; 1 frame, 0 beacons received");
  session.stop();
}

TEST_F(LiveSessionTest, AnUnreachableSourceEndsTheSessionWithTheReason) {
  quint16 closedPort = 0;
  {
    test::LiveServer server;
    closedPort = server.port();
  }
  LiveSession tcp(loopback(closedPort), store, quiet);
  QSignalSpy tcpFinished(&tcp, &LiveSession::finished);
  tcp.start();
  ASSERT_TRUE(waitUntil([&] { return tcpFinished.count() == 1; }));
  EXPECT_TRUE(tcp.failedToConnect());
  EXPECT_TRUE(tcp.statusIsError());
  EXPECT_EQ(
      tcp.statusText(),
      QStringLiteral("Could not connect to 127.0.0.1:%1: Connection refused").arg(closedPort));

  QString error;
  const std::optional<LiveSource> missing =
      parseSerialSource(folder.filePath(QStringLiteral("ttyNone")), &error);
  ASSERT_TRUE(missing);
  LiveSession serial(*missing, store, quiet);
  QSignalSpy serialFinished(&serial, &LiveSession::finished);
  serial.start();
  ASSERT_TRUE(waitUntil([&] { return serialFinished.count() == 1; }));
  EXPECT_TRUE(serial.failedToConnect());
  EXPECT_TRUE(serial.statusText().startsWith(
      QStringLiteral("Could not connect to %1: ").arg(missing->device)))
      << serial.statusText().toStdString();
}

// A session that received nothing removes the recording it created, and
// only that one: a file that was there before stays as it was.
TEST_F(LiveSessionTest, ASessionWithoutBytesLeavesNoRecordingOfItsOwn) {
  struct Case {
    const char* what;
    std::optional<QByteArray> before;  // the file's bytes before the session
    bool sends;
    std::optional<QByteArray> after;  // how the file ends after it; none: no file
  };
  const QByteArray frame("\xC0\x00\x01\x02\xC0", 5);
  const Case cases[] = {
      {"no file, nothing received", std::nullopt, false, std::nullopt},
      {"empty file, nothing received", QByteArray(), false, QByteArray()},
      {"old capture, nothing received", "old", false, QByteArray("old")},
      {"no file, a frame received", std::nullopt, true, frame},
      {"empty file, a frame received", QByteArray(), true, frame},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QString path = folder.filePath(QStringLiteral("live.kss"));
    QFile::remove(path);
    if (c.before) {
      QFile file(path);
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
      file.write(*c.before);
    }
    test::LiveServer server;
    LiveSession session(loopback(server.port()), store, quiet);
    session.setRecordingPath(path);
    session.start();
    ASSERT_TRUE(waitUntil([&] { return server.hasClient() && session.isConnected(); }));
    if (c.sends) {
      server.send(Bytes(frame.begin(), frame.end()), 50);
      ASSERT_TRUE(waitUntil([&] { return session.stream().framesReceived() == 1; }));
    }
    session.stop();
    EXPECT_EQ(QFile::exists(path), c.after.has_value());
    if (c.after) {
      const Bytes bytes = fileBytes(path);
      const QByteArray recorded(reinterpret_cast<const char*>(bytes.data()),
                                static_cast<qsizetype>(bytes.size()));
      // A frame is recorded after its arrival stamp.
      const QByteArray before = c.before.value_or(QByteArray());
      EXPECT_TRUE(recorded.startsWith(before));
      EXPECT_TRUE(recorded.endsWith(*c.after));
      EXPECT_EQ(recorded.size() > before.size() + c.after->size(), c.sends);
    }
  }
}

TEST_F(LiveSessionTest, ARecordingThatCannotBeWrittenStopsAndTheSessionGoesOn) {
  struct RecordingCase {
    QString path;
    QString problem;
  };
  const RecordingCase cases[] = {
      {QStringLiteral("/dev/full"),
       QStringLiteral("; recording stopped: /dev/full could not be written: No space left on "
                      "device")},
      {folder.filePath(QStringLiteral("gone/pass.kss")),
       QStringLiteral("; not recording: %1 could not be opened: No such file or directory")
           .arg(folder.filePath(QStringLiteral("gone/pass.kss")))},
  };
  const Bytes capture = test::onePassCapture();
  for (const RecordingCase& c : cases) {
    SCOPED_TRACE(c.path.toStdString());
    store.resetRecords();
    test::LiveServer server;
    LiveSession session(loopback(server.port()), store, quiet);
    session.setRecordingPath(c.path);
    QSignalSpy finished(&session, &LiveSession::finished);
    session.start();
    ASSERT_TRUE(waitUntil([&] { return server.hasClient(); }));
    server.send(capture, 4000);
    server.closeClient();
    ASSERT_TRUE(waitUntil([&] { return finished.count() == 1; }));
    test::expectSameRecords(test::recordsOf(store), test::recordsOfFile(capture));
    EXPECT_EQ(session.statusText(), QStringLiteral("Disconnected") + c.problem);
    EXPECT_TRUE(session.statusIsError());
  }
}

// A recording whose first write fails on a full disk leaves no empty file
// of its own behind, as one that received nothing does.
TEST_F(LiveSessionTest, ARecordingOnAFullDiskLeavesNoEmptyFile) {
  testing_support::SmallDisk disk;
  if (!disk.failure().isEmpty()) GTEST_SKIP() << disk.failure().toStdString();
  ASSERT_EQ(disk.fill(), QString());
  const QString path = disk.path(QStringLiteral("pass.kss"));
  test::LiveServer server;
  LiveSession session(loopback(server.port()), store, quiet);
  session.setRecordingPath(path);
  session.start();
  ASSERT_TRUE(waitUntil([&] { return server.hasClient() && session.isConnected(); }));
  const Bytes capture = test::onePassCapture();
  server.send(Bytes(capture.begin(), capture.begin() + 2000), 500);
  ASSERT_TRUE(waitUntil([&] { return session.stream().framesReceived() > 0; }));
  EXPECT_TRUE(session.statusText().contains(QStringLiteral("No space left on device")))
      << session.statusText().toStdString();
  session.stop();
  EXPECT_FALSE(QFile::exists(path));
}

// A pseudo-terminal pair stands in for a TNC on a serial line.
class PseudoTerminal {
 public:
  PseudoTerminal() {
    char name[256] = {};
    if (::openpty(&master_, &slave_, name, nullptr, nullptr) == 0) {
      device = QString::fromLocal8Bit(name);
      // Raw bytes: no line discipline may change or hold back a byte.
      termios settings{};
      ::tcgetattr(slave_, &settings);
      ::cfmakeraw(&settings);
      ::tcsetattr(slave_, TCSANOW, &settings);
    }
  }
  ~PseudoTerminal() {
    closeMaster();
    if (slave_ >= 0) ::close(slave_);
  }
  bool write(const Bytes& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
      // A small piece at a time, as a serial line delivers them.
      const std::size_t piece = std::min<std::size_t>(256, bytes.size() - done);
      const ssize_t written = ::write(master_, bytes.data() + done, piece);
      if (written < 0) return false;
      done += static_cast<std::size_t>(written);
      QCoreApplication::processEvents();
    }
    return true;
  }
  // As if the device were unplugged.
  void closeMaster() {
    if (master_ >= 0) ::close(master_);
    master_ = -1;
  }
  // The session opens the device itself; this end only keeps it alive.
  void closeSlave() {
    if (slave_ >= 0) ::close(slave_);
    slave_ = -1;
  }

  QString device;

 private:
  int master_ = -1;
  int slave_ = -1;
};

TEST_F(LiveSessionTest, ASerialLineThroughAPseudoTerminal) {
  PseudoTerminal terminal;
  ASSERT_FALSE(terminal.device.isEmpty());
  QString error;
  const std::optional<LiveSource> source =
      parseSerialSource(terminal.device + QStringLiteral(":38400"), &error);
  ASSERT_TRUE(source) << error.toStdString();
  EXPECT_EQ(source->baudRate, 38400);
  LiveSession session(*source, store, quiet);
  const QString recording = folder.filePath(QStringLiteral("serial.kss"));
  session.setRecordingPath(recording);
  QSignalSpy finished(&session, &LiveSession::finished);
  session.start();
  ASSERT_TRUE(session.isConnected()) << session.statusText().toStdString();
  terminal.closeSlave();
  const Bytes frames = test::onePassRadioFrames();
  ASSERT_TRUE(terminal.write(frames));
  const std::size_t expected = test::recordsOfFile(frames).size();
  ASSERT_TRUE(waitUntil([&] { return static_cast<std::size_t>(store.recordCount()) == expected; }));
  EXPECT_TRUE(
      session.statusText().startsWith(QStringLiteral("Connected to %1: ").arg(terminal.device)));
  // Unplugged: the session ends and what was received stays.
  terminal.closeMaster();
  ASSERT_TRUE(waitUntil([&] { return finished.count() == 1; }));
  EXPECT_EQ(store.recordCount(), static_cast<int>(expected));
  test::expectSameRecords(test::recordsOfFile(fileBytes(recording)), test::recordsOf(store));
}

TEST(LiveSourceText, HostPortAndDeviceBaud) {
  struct TextCase {
    const char* text;
    bool serial;
    bool ok;
    const char* name;
    qint32 baud;
  };
  const TextCase cases[] = {
      {"127.0.0.1:8001", false, true, "127.0.0.1:8001", 9600},
      {"[::1]:8100", false, true, "[::1]:8100", 9600},
      {"localhost:65535", false, true, "localhost:65535", 9600},
      {"127.0.0.1", false, false, "", 0},
      {"127.0.0.1:0", false, false, "", 0},
      {"127.0.0.1:65536", false, false, "", 0},
      {":8001", false, false, "", 0},
      {"127.0.0.1:80x", false, false, "", 0},
      {"/dev/ttyUSB0", true, true, "/dev/ttyUSB0", 9600},
      {"/dev/ttyUSB0:1200", true, true, "/dev/ttyUSB0", 1200},
      {"/dev/ttyUSB0:0", true, false, "", 0},
      {":9600", true, false, "", 0},
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE(c.text);
    QString error;
    const QString text = QString::fromLatin1(c.text);
    const std::optional<LiveSource> source =
        c.serial ? parseSerialSource(text, &error) : parseTcpSource(text, &error);
    EXPECT_EQ(source.has_value(), c.ok);
    EXPECT_EQ(error.isEmpty(), c.ok);
    if (source) {
      EXPECT_EQ(source->name(), QString::fromLatin1(c.name));
      EXPECT_EQ(source->baudRate, c.baud);
    }
  }
}

}  // namespace
}  // namespace kwel
