// SPDX-License-Identifier: GPL-3.0-or-later
// kwel-decode --live as a process against a loopback server: the CSV lines
// and messages as beacons arrive, the same as reading the capture, the
// recording, Ctrl+C, a refused connection, the arguments it refuses, and
// the hand-off to kwel-decode-network where it is installed, or its lack.
#include <fcntl.h>
#include <pty.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "../sources/live_server.h"
#include "decode_process.h"

namespace kwel {
namespace {

using test::Bytes;
using test::waitUntil;

const QString kDecoder = QStringLiteral(KWEL_BINARY_DIR "/src/app/kwel-decode");
const QString kNetworkProgram = QStringLiteral(KWEL_BINARY_DIR "/src/app/kwel-decode-network");
const QString kOnePass = QStringLiteral(KWEL_SAMPLES_DIR "/one-pass.kss");

// A loopback port that nothing listens on.
quint16 closedPort() {
  test::LiveServer server;
  return server.port();
}

QByteArray fileContents(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

Bytes bytesOf(const QByteArray& data) {
  return {data.begin(), data.end()};
}

// kwel-decode on the sample, as files are read: the reference.
QByteArray csvOfCapture(const QString& capture) {
  QProcess process;
  process.start(kDecoder, {QStringLiteral("--csv"), QStringLiteral("-"), capture});
  process.waitForFinished(-1);
  EXPECT_EQ(process.exitCode(), 0);
  return process.readAllStandardOutput();
}

QByteArray messagesOfCapture(const QString& capture) {
  QProcess process;
  process.start(kDecoder, {QStringLiteral("--messages"), capture});
  process.waitForFinished(-1);
  return process.readAllStandardOutput();
}

class KwelDecodeLive : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder.isValid());
    process.setProcessEnvironment([] {
      QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
      environment.remove(QStringLiteral("LC_ALL"));
      environment.insert(QStringLiteral("LANG"), QStringLiteral("C"));
      return environment;
    }());
  }
  void TearDown() override {
    if (process.state() != QProcess::NotRunning) {
      process.kill();  // by its own process id
      process.waitForFinished(-1);
    }
  }
  bool finished() {
    return waitUntil([&] { return process.state() == QProcess::NotRunning; });
  }
  QString file(const char* name) const { return folder.filePath(QString::fromLatin1(name)); }

  QTemporaryDir folder;
  QProcess process;
};

TEST_F(KwelDecodeLive, BeaconsAndMessagesAsTheyArriveAsFromTheFile) {
  const QByteArray capture = fileContents(kOnePass);
  ASSERT_FALSE(capture.isEmpty());
  test::LiveServer server;
  const QString csv = file("live.csv");
  const QString recording = file("live.kss");
  process.start(kDecoder,
                {QStringLiteral("--live"), QStringLiteral("127.0.0.1:%1").arg(server.port()),
                 QStringLiteral("--csv"), csv, QStringLiteral("--messages"),
                 QStringLiteral("--save"), recording});
  ASSERT_TRUE(waitUntil([&] { return server.hasClient(); }));
  // The header is there before any beacon.
  ASSERT_TRUE(waitUntil([&] { return fileContents(csv).endsWith("\r\n"); }));
  EXPECT_EQ(fileContents(csv).count('\n'), 1);

  server.send(bytesOf(capture), 600);
  server.closeClient();
  ASSERT_TRUE(finished());
  EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
  const QByteArray reference = csvOfCapture(kOnePass);
  EXPECT_GT(reference.count('\n'), 20);
  EXPECT_EQ(fileContents(csv), reference);
  EXPECT_EQ(process.readAllStandardOutput(), messagesOfCapture(kOnePass));
  EXPECT_EQ(fileContents(recording), capture);
  const QByteArray log = process.readAllStandardError();
  EXPECT_TRUE(log.contains(QStringLiteral("Connected to 127.0.0.1:%1").arg(server.port()).toUtf8()))
      << log.toStdString();
  EXPECT_TRUE(log.endsWith("Disconnected\n")) << log.toStdString();
}

TEST_F(KwelDecodeLive, CtrlCKeepsWhatArrivedAndExitsCleanly) {
  const QByteArray capture = fileContents(kOnePass);
  // Cut in the middle of a frame: that frame is neither decoded nor recorded,
  // so a later session that continues the recording cannot complete it.
  const QByteArray firstPart = capture.left(capture.size() / 2 + 11);
  test::LiveServer server;
  const QString recording = file("part.kss");
  process.start(kDecoder,
                {QStringLiteral("--live"), QStringLiteral("127.0.0.1:%1").arg(server.port()),
                 QStringLiteral("--save"), recording});
  ASSERT_TRUE(waitUntil([&] { return server.hasClient(); }));
  server.send(bytesOf(firstPart), 900);
  ASSERT_TRUE(waitUntil([&] { return server.allSent(); }));
  // Each beacon's line is out before the stream ends.
  const int beacons = static_cast<int>(csvOfCapture(kOnePass).count('\n')) / 3;
  QByteArray lines;
  ASSERT_TRUE(waitUntil([&] {
    lines += process.readAllStandardOutput();
    return lines.count('\n') > beacons;
  }));
  ASSERT_TRUE(waitUntil([&] { return fileContents(recording).size() >= firstPart.size() - 600; }));
  ::kill(static_cast<pid_t>(process.processId()), SIGINT);
  ASSERT_TRUE(finished());
  EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(process.exitCode(), 0);
  EXPECT_EQ(fileContents(recording), firstPart.left(firstPart.lastIndexOf('\xC0')));
}

TEST_F(KwelDecodeLive, ARecordingContinuedAfterASessionEndedInABeaconReadsBackAsShown) {
  const QByteArray capture = fileContents(kOnePass);
  // The first session ends on a beacon (its frame the longest) without its
  // closing FEND.
  qsizetype beaconEnd = 0;
  for (qsizetype at = 0, start = 0; at < capture.size() / 2; ++at) {
    if (capture[at] != '\xC0') continue;
    if (at - start > 266) beaconEnd = at;
    start = at;
  }
  ASSERT_GT(beaconEnd, 0);
  const QString recording = file("pass.kss");
  int shown = 0;
  for (const QByteArray& sent : {capture.left(beaconEnd), capture}) {
    test::LiveServer server;
    process.start(kDecoder,
                  {QStringLiteral("--live"), QStringLiteral("127.0.0.1:%1").arg(server.port()),
                   QStringLiteral("--save"), recording});
    ASSERT_TRUE(waitUntil([&] { return server.hasClient(); }));
    server.send(bytesOf(sent), 4000);
    server.closeClient();
    ASSERT_TRUE(finished());
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    shown += static_cast<int>(process.readAllStandardOutput().count('\n')) - 1;
  }
  EXPECT_EQ(csvOfCapture(recording).count('\n') - 1, shown);
}

TEST_F(KwelDecodeLive, ASerialTncThroughAPseudoTerminal) {
  int master = -1;
  int slave = -1;
  char name[256] = {};
  ASSERT_EQ(::openpty(&master, &slave, name, nullptr, nullptr), 0);
  // Not inherited: the decoder must see the line go when this end closes.
  ::fcntl(master, F_SETFD, FD_CLOEXEC);
  ::fcntl(slave, F_SETFD, FD_CLOEXEC);
  termios settings{};
  ::tcgetattr(slave, &settings);
  ::cfmakeraw(&settings);
  ::tcsetattr(slave, TCSANOW, &settings);
  process.start(kDecoder, {QStringLiteral("--serial"),
                           QString::fromLocal8Bit(name) + QStringLiteral(":38400")});
  QByteArray log;
  ASSERT_TRUE(waitUntil([&] {
    log += process.readAllStandardError();
    return log.contains("Connected to") || process.state() == QProcess::NotRunning;
  }));
  ASSERT_TRUE(log.contains("Connected to")) << log.toStdString();
  ::close(slave);  // the decoder holds the line open itself
  const QByteArray capture = fileContents(kOnePass);
  for (qsizetype done = 0; done < capture.size();) {
    const ssize_t written =
        ::write(master, capture.constData() + done,
                static_cast<std::size_t>(std::min<qsizetype>(512, capture.size() - done)));
    ASSERT_GT(written, 0);
    done += written;
  }
  // Beacons that arrived are out before the line goes away.
  const QByteArray reference = csvOfCapture(kOnePass);
  QByteArray csv;
  ASSERT_TRUE(waitUntil([&] {
    csv += process.readAllStandardOutput();
    return csv.size() >= reference.size();
  }));
  ::close(master);  // unplugged: a lost connection, said plainly
  ASSERT_TRUE(finished());
  EXPECT_EQ(process.exitCode(), 1);
  EXPECT_EQ(csv + process.readAllStandardOutput(), reference);
  log += process.readAllStandardError();
  EXPECT_TRUE(log.endsWith("Connection lost: the device was removed or stopped responding\n"))
      << log.toStdString();
}

TEST_F(KwelDecodeLive, ARefusedConnectionExitsWithOne) {
  const quint16 port = closedPort();
  process.start(kDecoder, {QStringLiteral("--live"), QStringLiteral("127.0.0.1:%1").arg(port)});
  ASSERT_TRUE(finished());
  EXPECT_EQ(process.exitCode(), 1);
  EXPECT_TRUE(process.readAllStandardError().contains(
      QStringLiteral("Could not connect to 127.0.0.1:%1: Connection refused").arg(port).toUtf8()));
}

TEST_F(KwelDecodeLive, ArgumentsThatDoNotGoTogether) {
  const QString existing = file("old.csv");
  ASSERT_TRUE(QFile::link(QStringLiteral("x.kss"), file("link.csv")));
  {
    QFile old(existing);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("kept\r\n");
  }
  const QString live = QStringLiteral("--live");
  const QString here = QStringLiteral("127.0.0.1:8001");
  struct Case {
    QStringList arguments;
    const char* message;
  };
  const Case cases[] = {
      {{live, here, kOnePass}, "capture files are not read with --live or --serial"},
      {{live, here, QStringLiteral("--serial"), QStringLiteral("/dev/ttyS0")},
       "--live and --serial cannot go together"},
      {{QStringLiteral("--save"), file("x.kss"), kOnePass}, "--save goes with --live or --serial"},
      {{QStringLiteral("--reconnect"), kOnePass}, "--reconnect goes with --live or --serial"},
      {{live, QStringLiteral("127.0.0.1")}, "is not HOST:PORT"},
      {{live, here, QStringLiteral("--tlm"), QStringLiteral("-")}, "--tlm reads capture files"},
      {{live, here, QStringLiteral("--csv"), existing}, "already holds data"},
      // The CSV through a link to the recording, which does not exist yet.
      {{live, here, QStringLiteral("--save"), file("x.kss"), QStringLiteral("--csv"),
        file("link.csv")},
       "--csv and --save would both write"},
      {{live, here, QStringLiteral("--messages"), QStringLiteral("--csv"), QStringLiteral("-")},
       "not --csv and --messages"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.join(u' ').toStdString());
    process.start(kDecoder, c.arguments);
    ASSERT_TRUE(finished());
    EXPECT_EQ(process.exitCode(), 2);
    EXPECT_TRUE(process.readAllStandardError().contains(c.message));
    EXPECT_TRUE(process.readAllStandardOutput().isEmpty());
  }
  EXPECT_EQ(fileContents(existing), "kept\r\n");
  EXPECT_FALSE(QFile::exists(file("x.kss")));
}

// kwel-decode copied into an installation's bin folder, with
// kwel-decode-network in its libexec folder, not executable, or missing.
TEST_F(KwelDecodeLive, FindsItsNetworkProgramInstalledOrSaysWhichIsMissing) {
  enum class Helper : std::uint8_t { Installed, NotExecutable, Missing };
  struct Case {
    Helper helper;
    const char* said;  // "%1": the port
  };
  const Case cases[] = {
      {Helper::Installed, "Could not connect to 127.0.0.1:%1: Connection refused"},
      {Helper::NotExecutable, "could not be started: Permission denied"},
      {Helper::Missing, "could not be started: No such file or directory"},
  };
  const quint16 port = closedPort();
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.helper));
    QTemporaryDir root;
    const QString decoder = root.filePath(QStringLiteral("bin/kwel-decode"));
    const QString helper = root.filePath(QStringLiteral("libexec/kwel-viewer/kwel-decode-network"));
    ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("bin")));
    ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("libexec/kwel-viewer")));
    ASSERT_TRUE(QFile::copy(kDecoder, decoder));
    if (c.helper != Helper::Missing) {
      ASSERT_TRUE(QFile::copy(kNetworkProgram, helper));
    }
    if (c.helper == Helper::NotExecutable) {
      ASSERT_TRUE(QFile::setPermissions(helper, QFile::ReadOwner | QFile::WriteOwner));
    }

    for (const QStringList& arguments :
         {QStringList{QStringLiteral("--live"), QStringLiteral("127.0.0.1:%1").arg(port)},
          QStringList{QStringLiteral("--influx-url"),
                      QStringLiteral("http://127.0.0.1:%1/write?db=k").arg(port), kOnePass}}) {
      SCOPED_TRACE(arguments.join(u' ').toStdString());
      process.start(decoder, arguments);
      ASSERT_TRUE(finished());
      EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
      EXPECT_EQ(process.exitCode(), 1);
      const QByteArray log = process.readAllStandardError();
      if (c.helper == Helper::Installed) {
        if (arguments.constFirst() == u"--live")
          EXPECT_TRUE(log.contains(QString::fromLatin1(c.said).arg(port).toUtf8()))
              << log.toStdString();
        else
          EXPECT_TRUE(log.contains("could not be reached: Connection refused"))
              << log.toStdString();
      } else {
        EXPECT_EQ(log, QStringLiteral("kwel-decode: %1, which reads live sources and sends to "
                                      "InfluxDB, %2\n")
                           .arg(helper, QString::fromLatin1(c.said))
                           .toUtf8());
        EXPECT_TRUE(process.readAllStandardOutput().isEmpty());
      }
    }
    // Files to files need no network.
    process.start(decoder, {QStringLiteral("--csv"), QStringLiteral("-"), kOnePass});
    ASSERT_TRUE(finished());
    EXPECT_EQ(process.exitCode(), 0);
    EXPECT_EQ(process.readAllStandardOutput(), csvOfCapture(kOnePass));
  }
}

// kwel-decode-network installed as a wrapper that runs the program: the
// wrapper and the program it runs start with Ctrl+C and SIGTERM let through,
// and a Ctrl+C held back before kwel-decode listened still ends the run.
TEST_F(KwelDecodeLive, AWrapperOfTheNetworkProgramCanBeInterruptedAndGetsAHeldCtrlC) {
  QTemporaryDir root;
  const QString decoder = root.filePath(QStringLiteral("bin/kwel-decode"));
  const QString wrapper = root.filePath(QStringLiteral("libexec/kwel-viewer/kwel-decode-network"));
  const QString mask = root.filePath(QStringLiteral("mask"));
  ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("bin")));
  ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("libexec/kwel-viewer")));
  ASSERT_TRUE(QFile::copy(kDecoder, decoder));
  QFile script(wrapper);
  ASSERT_TRUE(script.open(QIODevice::WriteOnly));
  // bash passes on the signal mask it was given (dash clears it); the
  // mask is that of the program it runs.
  script.write(QStringLiteral("#!/bin/bash\n"
                              "grep '^SigBlk:' /proc/self/status > '%1'\n"
                              "exec '%2' \"$@\"\n")
                   .arg(mask, kNetworkProgram)
                   .toUtf8());
  script.close();
  ASSERT_TRUE(QFile::setPermissions(wrapper, QFile::ReadOwner | QFile::ExeOwner));

  for (const bool held : {false, true}) {
    SCOPED_TRACE(held ? "Ctrl+C held back at the start" : "Ctrl+C while connected");
    QFile::remove(mask);
    test::LiveServer server;
    if (held) {
      test::holdCtrlCAtStart(process);
    }
    process.start(decoder,
                  {QStringLiteral("--live"), QStringLiteral("127.0.0.1:%1").arg(server.port())});
    ASSERT_TRUE(waitUntil([&] { return fileContents(mask).endsWith('\n'); }));
    const QByteArray blocked = fileContents(mask).mid(7).trimmed();
    bool ok = false;
    const qulonglong signals = blocked.toULongLong(&ok, 16);
    ASSERT_TRUE(ok) << blocked.toStdString();
    EXPECT_EQ(signals & ((1ULL << (SIGINT - 1)) | (1ULL << (SIGTERM - 1))), 0ULL)
        << "blocked: " << blocked.toStdString();
    if (!held) {
      QByteArray log;
      ASSERT_TRUE(waitUntil([&] {
        log += process.readAllStandardError();
        return log.contains("Connected to") || process.state() == QProcess::NotRunning;
      }));
      ::kill(static_cast<pid_t>(process.processId()), SIGINT);
    }
    ASSERT_TRUE(finished());
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0);
    const QByteArray log = process.readAllStandardError();
    EXPECT_TRUE(log.endsWith("Disconnected\n")) << log.toStdString();
    process.setChildProcessModifier({});
  }
}

}  // namespace
}  // namespace kwel
