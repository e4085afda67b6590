// SPDX-License-Identifier: GPL-3.0-or-later
// End to end with a real TNC: generator -> audio -> direwolf -> KISS over
// TCP -> kwel-decode --live. Every beacon arrives with the values of the
// capture file, and the recording reads back as seen live.
#include <algorithm>
#include <cstdint>
#include <span>

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "decode/capture_reader.h"
#include "direwolf_tnc.h"
#include "sources/live_session.h"
#include "viewer/connect_dialog.h"
#include "viewer/main_window.h"

namespace kwel {
namespace {

using test::DirewolfTnc;
using test::waitUntil;

const QString kDecoder = QStringLiteral(KWEL_BINARY_DIR "/src/app/kwel-decode");

QByteArray fileContents(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray csvOf(const QString& capture) {
  QProcess process;
  process.start(kDecoder, {QStringLiteral("--csv"), QStringLiteral("-"), capture});
  process.waitForFinished(-1);
  return process.readAllStandardOutput();
}

std::size_t beaconsIn(const QString& capture) {
  const QByteArray bytes = fileContents(capture);
  return test::recordsOfFile({reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                              static_cast<std::size_t>(bytes.size())})
      .size();
}

// The first `fields` fields of each line: the beacon's own values, without
// the station's angles and illumination, which a TNC does not send.
QList<QByteArray> leadingFields(const QByteArray& csv, int fields) {
  QList<QByteArray> lines;
  for (const QByteArray& line : csv.split('\n')) {
    if (line.isEmpty()) continue;
    lines.append(line.split(';').mid(0, fields).join(';'));
  }
  return lines;
}

TEST(DirewolfLive, EveryBeaconArrivesWithTheValuesOfTheCaptureFile) {
  if (const QString why = test::isolateNetwork(); !why.isEmpty()) GTEST_SKIP() << why.toStdString();
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString wav = folder.filePath(QStringLiteral("pass.wav"));
  const QString capture = folder.filePath(QStringLiteral("pass.kss"));
  ASSERT_TRUE(test::makeAudio(wav));
  {
    QProcess generator;
    generator.start(test::kMakeCapture, {QStringLiteral("--preset"), QStringLiteral("one-pass"),
                                         QStringLiteral("--out"), capture});
    ASSERT_TRUE(generator.waitForFinished(-1) && generator.exitCode() == 0);
  }

  DirewolfTnc tnc(folder);
  ASSERT_TRUE(tnc.listening());
  const QString csv = folder.filePath(QStringLiteral("live.csv"));
  const QString recording = folder.filePath(QStringLiteral("live.kss"));
  QProcess decoder;
  decoder.start(kDecoder, {QStringLiteral("--live"),
                           QStringLiteral("127.0.0.1:%1").arg(DirewolfTnc::kKissPort),
                           QStringLiteral("--csv"), csv, QStringLiteral("--save"), recording});
  QByteArray log;
  ASSERT_TRUE(waitUntil([&] {
    log += decoder.readAllStandardError();
    return log.contains("Connected to") || decoder.state() == QProcess::NotRunning;
  }));
  ASSERT_TRUE(log.contains("Connected to")) << log.toStdString();
  ASSERT_TRUE(tnc.attached());

  const QByteArray file = csvOf(capture);
  EXPECT_GT(file.count('\n'), 20);
  tnc.play(fileContents(wav));
  // The recording grows frame by frame as they arrive; it is read again
  // whenever it has grown.
  const std::size_t beacons = beaconsIn(capture);
  qint64 recorded = 0;
  waitUntil([&] {
    const qint64 size = QFileInfo(recording).size();
    if (size == recorded) return false;
    recorded = size;
    return beaconsIn(recording) >= beacons;
  });
  // The TNC ends at the end of its audio, and with it the connection.
  ASSERT_TRUE(tnc.endOfAudio());
  ASSERT_TRUE(waitUntil([&] { return decoder.state() == QProcess::NotRunning; }));
  EXPECT_EQ(decoder.exitCode(), 0) << (log + decoder.readAllStandardError()).toStdString();

  const QByteArray live = fileContents(csv);
  const QList<QByteArray> heard = leadingFields(live, 100);
  const QList<QByteArray> sent = leadingFields(file, 100);
  EXPECT_EQ(heard.size(), sent.size());
  for (qsizetype i = 0; i < std::min(heard.size(), sent.size()); ++i)
    ASSERT_EQ(heard[i].toStdString(), sent[i].toStdString()) << "line " << i + 1;
  // Reopened, the recording gives the same records, reception stamps included.
  EXPECT_EQ(csvOf(recording), live);
}

TEST(DirewolfLive, TheWindowShowsEveryBeaconOfTheCaptureFile) {
  if (const QString why = test::isolateNetwork(); !why.isEmpty()) GTEST_SKIP() << why.toStdString();
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString wav = folder.filePath(QStringLiteral("pass.wav"));
  ASSERT_TRUE(test::makeAudio(wav));
  const std::vector<TelemetryRecord> file = test::recordsOfFile(test::onePassCapture());

  DirewolfTnc tnc(folder);
  ASSERT_TRUE(tnc.listening());
  MainWindow form(QLocale::c());
  form.show();
  LiveChoice choice;
  choice.source.host = QStringLiteral("127.0.0.1");
  choice.source.port = DirewolfTnc::kKissPort;
  choice.recordingPath = folder.filePath(QStringLiteral("window.kss"));
  form.connectLive(choice);
  ASSERT_TRUE(waitUntil([&] { return form.liveSession()->isConnected(); }));
  ASSERT_TRUE(tnc.attached());
  tnc.play(fileContents(wav));
  waitUntil([&] { return static_cast<std::size_t>(form.store().recordCount()) >= file.size(); });
  ASSERT_TRUE(tnc.endOfAudio());
  ASSERT_TRUE(waitUntil([&] { return !form.liveSession()->isConnected(); }));
  form.menus().disconnectAction->trigger();

  ASSERT_EQ(static_cast<std::size_t>(form.store().recordCount()), file.size());
  for (int n = 1; n <= form.store().recordCount(); ++n) {
    const TelemetryRecord& live = *form.store().recordAt(n);
    const TelemetryRecord& expected = file[static_cast<std::size_t>(n - 1)];
    // The beacon's own values; the station's angles come with no TNC.
    EXPECT_TRUE(std::equal(live.values.begin(), live.values.begin() + 100, expected.values.begin()))
        << "beacon " << n;
    EXPECT_EQ(live.call1, expected.call1);
    EXPECT_TRUE(live.utcStamp.ends_with(" UTC")) << live.utcStamp;
  }
  EXPECT_EQ(form.beaconCounter()->text(), QStringLiteral("#%1 / %1").arg(file.size()));
}

}  // namespace
}  // namespace kwel
