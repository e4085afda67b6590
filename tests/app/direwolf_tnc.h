// SPDX-License-Identifier: GPL-3.0-or-later
// A real software TNC for the end-to-end tests: Debian's direwolf, reading
// the generator's audio on its standard input and serving the frames it
// decodes as KISS over TCP. It listens on every interface, so it runs only
// in a private network namespace of this test process that holds nothing
// but loopback; it is stopped by its own process id.
#pragma once

#include <sched.h>

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "../sources/live_server.h"

namespace kwel::test {

inline const QString kMakeCapture = QStringLiteral(KWEL_BINARY_DIR "/tools/kwel-make-capture");

// Moves this process into a network namespace of its own with loopback up.
// Empty when done; otherwise why it cannot be (not root, no direwolf).
inline QString isolateNetwork() {
  if (QStandardPaths::findExecutable(QStringLiteral("direwolf")).isEmpty())
    return QStringLiteral("direwolf is not installed (scripts/install-deps installs it)");
  if (::unshare(CLONE_NEWNET) != 0)
    return QStringLiteral("no private network namespace: %1")
        .arg(QString::fromLocal8Bit(std::strerror(errno)));
  QProcess ip;
  ip.start(QStringLiteral("ip"), {QStringLiteral("link"), QStringLiteral("set"),
                                  QStringLiteral("lo"), QStringLiteral("up")});
  if (!ip.waitForFinished(-1) || ip.exitCode() != 0)
    return QStringLiteral("loopback did not come up");
  return {};
}

// Writes the audio of a preset's radio frames with the generator.
inline bool makeAudio(const QString& wav, const QStringList& extra = {}) {
  QProcess generator;
  generator.start(kMakeCapture, QStringList{QStringLiteral("--preset"), QStringLiteral("one-pass"),
                                            QStringLiteral("--wav"), wav} +
                                    extra);
  return generator.waitForFinished(-1) && generator.exitCode() == 0;
}

class DirewolfTnc {
 public:
  static constexpr quint16 kKissPort = 8001;

  explicit DirewolfTnc(const QTemporaryDir& folder)
      : log_(folder.filePath(QStringLiteral("direwolf.log"))) {
    const QString config = folder.filePath(QStringLiteral("direwolf.conf"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly)) return;
    file.write("ADEVICE stdin null\nARATE 48000\nCHANNEL 0\nMODEM 1200\nAGWPORT 0\n");
    file.write(QStringLiteral("KISSPORT %1\n").arg(kKissPort).toLatin1());
    file.close();
    process_.setWorkingDirectory(folder.path());
    process_.setStandardOutputFile(log_);
    process_.setProcessChannelMode(QProcess::MergedChannels);
    process_.start(QStringLiteral("direwolf"), {QStringLiteral("-c"), config, QStringLiteral("-t"),
                                                QStringLiteral("0"), QStringLiteral("-")});
  }
  ~DirewolfTnc() {
    if (process_.state() != QProcess::NotRunning) {
      process_.kill();
      process_.waitForFinished(-1);
    }
  }
  // Waits until its KISS port takes connections.
  bool listening() {
    return waitUntil([&] {
             if (process_.state() == QProcess::NotRunning) return true;
             QTcpSocket probe;
             probe.connectToHost(QStringLiteral("127.0.0.1"), kKissPort);
             return probe.waitForConnected(1000);
           }) &&
           process_.state() == QProcess::Running;
  }
  // Waits until direwolf has taken up the test's connection, its second after
  // the probe of listening(). A client's connection is complete before
  // direwolf's own thread takes it up, and a frame decoded in between
  // reaches nobody.
  bool attached() {
    return waitUntil([&] {
      QFile log(log_);
      return log.open(QIODevice::ReadOnly) &&
             log.readAll().count("Attached to KISS TCP client") >= 2;
    });
  }
  // The audio on its standard input, which stays open until endOfAudio().
  void play(const QByteArray& wav) { process_.write(wav); }
  // Ends its input. direwolf then exits at once, and its connections with it,
  // maybe before it has sent the frames it decoded last: the tests end the
  // audio once their client has every frame.
  bool endOfAudio() {
    process_.closeWriteChannel();
    return waitUntil([&] { return process_.state() == QProcess::NotRunning; }, 300000);
  }

 private:
  QString log_;
  QProcess process_;
};

}  // namespace kwel::test
