// SPDX-License-Identifier: GPL-3.0-or-later
// kwel-decode --check-limits as a process: its lines and their order, its
// exit codes, the limits file's bad lines and bounds, the default file, the
// other outputs of the same run, and a live session's alarms as they come.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "../sources/live_server.h"
#include "decode_process.h"
#include "frame_fixtures.h"

namespace kwel {
namespace {

using test::decode;
using test::kOnePass;
using test::ProcessRun;

const QByteArray kHeader = "parameter,red_low,yellow_low,yellow_high,red_high\n";
// On the one-pass sample: -Z SolarVolt 0 or 0.03125 V in the shade from
// beacon 42 on (0.03125 is on the red limit: yellow), El up to 62.9 degrees
// at beacon 29, Call1 last heard at 10:25 UTC in beacons 1 to 3.
const QByteArray kPassLimits = kHeader +
                               "# power\n"
                               "minus_z_solar_volt_v,0.03125,0.5,,\n"
                               "El,-10,-5,40,60\n"
                               "Call1_lastRx,,2014-01-19T10:30:00Z,,\n";
const QByteArray kPassAlarms =
    "-Z SolarVolt\tred\tlow\t5\t46\t56\t0\n"
    "-Z SolarVolt\tyellow\tlow\t11\t42\t57\t0.03125\n"
    "Call1_lastRx\tyellow\tlow\t3\t1\t3\t2014-01-19T10:25:00Z\n"
    "El\tred\thigh\t3\t28\t30\t62.9\n"
    "El\tyellow\thigh\t10\t23\t35\t59.9\n";

class CheckLimits : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder.isValid());
    // The default file is looked for here, never in the user's own folder.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(path("config")));
  }
  QString path(const char* name) const { return folder.filePath(QString::fromLatin1(name)); }
  QString write(const char* name, const QByteArray& bytes) const {
    QFile file(path(name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
    return file.fileName();
  }
  QString writeDefault(const QByteArray& bytes) const {
    EXPECT_TRUE(QDir().mkpath(path("config/kwel")));
    return write("config/kwel/limits.csv", bytes);
  }

  QTemporaryDir folder;
};

TEST_F(CheckLimits, PrintsTheAlarmsInTableOrderAndExitsWithTheWorstLevel) {
  const QString pass = write("pass.csv", kPassLimits);
  const QString wide = write("wide.csv", kHeader + "El,-90,-90,90,90\nIllum,,,100,\n");
  const QString yellow = write("yellow.csv", kHeader + "El,,,40,70\n");
  // The SDR pass has no station frames: its Az, El and Illum are no values.
  const QString station = write("station.csv", kHeader + "El,5,10,,\nIllum,50,60,,\n");
  const QString sdrPass = QStringLiteral(KWEL_SAMPLES_DIR "/sdr-pass.kss");
  const QString missing = path("missing.kss");
  struct Case {
    const char* what;
    QStringList arguments;
    int exitCode;
    QByteArray out;
    const char* err = "";
  };
  const QString check = QStringLiteral("--check-limits");
  const QString limits = QStringLiteral("--limits");
  const Case cases[] = {
      {"nothing beyond", {check, limits, wide, kOnePass}, 0, ""},
      {"yellow at worst",
       {check, limits, yellow, kOnePass},
       3,
       "El\tyellow\thigh\t13\t23\t35\t62.9\n"},
      {"red", {check, limits, pass, kOnePass}, 4, kPassAlarms},
      {"station rows without station values", {check, limits, station, sdrPass}, 0, ""},
      // The failure is not hidden, and what was read is still checked.
      {"a capture unreadable",
       {check, limits, pass, kOnePass, missing},
       1,
       kPassAlarms,
       "missing.kss"},
      {"no capture readable",
       {check, limits, pass, missing},
       1,
       "",
       "limits were not checked: no capture could be read"},
      {"--limits alone", {limits, pass, kOnePass}, 2, "", "--limits goes with --check-limits"},
      {"two on standard output",
       {check, limits, pass, QStringLiteral("--csv"), QStringLiteral("-"), kOnePass},
       2,
       "",
       "only one output can go to standard output, not --csv and --check-limits"},
      {"with --messages",
       {check, QStringLiteral("--messages"), kOnePass},
       2,
       "",
       "--messages and --check-limits"},
      {"with --passes",
       {check, QStringLiteral("--passes"), QStringLiteral("--tle"), pass,
        QStringLiteral("--station"), QStringLiteral("JO62qm")},
       2,
       "",
       "--check-limits decodes captures and cannot go with --passes"},
      {"no default file", {check, kOnePass}, 1, "", "no limits to check with"},
      {"a missing file",
       {check, limits, path("none.csv"), kOnePass},
       1,
       "",
       "none.csv: No such file or directory"},
  };
  for (const Case& c : cases) {
    const ProcessRun run = decode(c.arguments);
    EXPECT_EQ(run.exitCode, c.exitCode) << c.what << ": " << run.err.toStdString();
    EXPECT_EQ(run.out, c.out) << c.what;
    EXPECT_TRUE(run.err.contains(c.err)) << c.what << ": " << run.err.toStdString();
  }
}

TEST_F(CheckLimits, TakesTheDefaultFileFromTheConfigurationFolder) {
  writeDefault(kPassLimits);
  const ProcessRun run = decode({QStringLiteral("--check-limits"), kOnePass});
  EXPECT_EQ(run.exitCode, 4) << run.err.toStdString();
  EXPECT_EQ(run.out, kPassAlarms);
  EXPECT_EQ(run.err, "");
}

// A relative XDG_CONFIG_HOME would name another folder in each working
// folder: it is ignored, and ~/.config is used.
TEST_F(CheckLimits, IgnoresARelativeConfigurationFolder) {
  writeDefault(kHeader + "El,,,40,70\n");
  ASSERT_TRUE(QDir().mkpath(path("home/.config/kwel")));
  write("home/.config/kwel/limits.csv", kPassLimits);
  QProcess process;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("XDG_CONFIG_HOME"), QStringLiteral("config"));
  environment.insert(QStringLiteral("HOME"), path("home"));
  environment.insert(QStringLiteral("LANG"), QStringLiteral("C"));
  environment.remove(QStringLiteral("LC_ALL"));
  process.setProcessEnvironment(environment);
  process.setWorkingDirectory(folder.path());
  process.start(test::kDecoder, {QStringLiteral("--check-limits"), kOnePass});
  ASSERT_TRUE(process.waitForFinished(-1));
  EXPECT_EQ(process.exitCode(), 4) << process.readAllStandardError().toStdString();
  EXPECT_EQ(process.readAllStandardOutput(), kPassAlarms);
}

TEST_F(CheckLimits, NamesEachBadLineAndChecksWithTheRest) {
  struct Case {
    const char* what;
    QByteArray bytes;
    QByteArray shownName;
  };
  const QByteArray bad = "nothing,1,,,\nCall1,1,,,\nEl,60,,,40\nEl,,,40,60\n";
  const Case cases[] = {
      {"UTF-8 with a byte-order mark", "\xEF\xBB\xBF" + kHeader + bad + "Temp\xC3\xA9,1,,,\n",
       "Temp\xC3\xA9"},
      {"Latin-1", kHeader + bad + "Temp\xE9,1,,,\n", "Temp\xC3\xA9"},
  };
  for (const Case& c : cases) {
    const QString limits = write("bad.csv", c.bytes);
    const QByteArray shown = QDir::toNativeSeparators(limits).toUtf8();
    const ProcessRun run =
        decode({QStringLiteral("--check-limits"), QStringLiteral("--limits"), limits, kOnePass});
    EXPECT_EQ(run.exitCode, 4) << c.what;
    EXPECT_EQ(run.out, "El\tred\thigh\t3\t28\t30\t62.9\nEl\tyellow\thigh\t10\t23\t35\t59.9\n")
        << c.what;
    EXPECT_EQ(
        run.err,
        "kwel-decode: " + shown + ":2: unknown parameter 'nothing' (line left out)\n" +
            "kwel-decode: " + shown + ":3: 'Call1' is a callsign: no limits (line left out)\n" +
            "kwel-decode: " + shown + ":4: a low limit is above a high limit (line left out)\n" +
            "kwel-decode: " + shown + ":6: unknown parameter '" + c.shownName +
            "' (line left out)\n" + "kwel-decode: " + shown + ": 4 of its lines left out\n")
        << c.what;
  }
}

TEST_F(CheckLimits, RefusesAFileTooLargeOrWithoutLimits) {
  QFile large(path("large.csv"));
  ASSERT_TRUE(large.open(QIODevice::WriteOnly));
  // 1 MiB and a byte, all but the header unwritten.
  ASSERT_TRUE(large.write(kHeader) == kHeader.size() && large.resize(1024 * 1024 + 1));
  large.close();
  const QString none = write("none.csv", kHeader + "# nothing yet\nnothing,1,,,\n");
  struct Case {
    QString limits;
    const char* err;
  };
  const Case cases[] = {
      {large.fileName(), "large.csv: too large for a limits file (more than 1 MiB)"},
      {none, "none.csv holds no limits to check with"},
  };
  for (const Case& c : cases) {
    const ProcessRun run = decode({QStringLiteral("--check-limits"), QStringLiteral("--limits"),
                                   c.limits, QStringLiteral("--csv"), path("out.csv"), kOnePass});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(run.err.contains(c.err)) << run.err.toStdString();
    // Refused before anything was read or written.
    EXPECT_FALSE(QFile::exists(path("out.csv")));
  }
}

TEST_F(CheckLimits, GoesWithTheOtherOutputsOfTheRunButMakesNoCsvOfItsOwn) {
  const QString limits = write("pass.csv", kPassLimits);
  ASSERT_TRUE(QFile::copy(kOnePass, path("pass.kss")));
  const ProcessRun alone = decode(
      {QStringLiteral("--check-limits"), QStringLiteral("--limits"), limits, path("pass.kss")});
  EXPECT_EQ(alone.exitCode, 4);
  EXPECT_FALSE(QFile::exists(path("pass.csv.csv")));
  EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files).size(), 2);

  const ProcessRun both = decode({QStringLiteral("--check-limits"), QStringLiteral("--limits"),
                                  limits, QStringLiteral("--csv"), path("out.csv"),
                                  QStringLiteral("--table"), path("out.table.csv"), kOnePass});
  EXPECT_EQ(both.exitCode, 4) << both.err.toStdString();
  EXPECT_EQ(both.out, kPassAlarms);
  const ProcessRun csv = decode({QStringLiteral("--csv"), QStringLiteral("-"), kOnePass});
  QFile written(path("out.csv"));
  ASSERT_TRUE(written.open(QIODevice::ReadOnly));
  EXPECT_EQ(written.readAll(), csv.out);
  EXPECT_TRUE(QFile::exists(path("out.table.csv")));
}

// Beacons beyond the first 10000, which the load's store does not keep,
// are checked all the same, numbered on from there.
TEST_F(CheckLimits, ChecksEveryBeaconOfALoadBeyondTheFirst10000) {
  const auto beacon = [](std::uint8_t raw) {  // -Z SolarVolt raw / 32 V
    test::Bytes content = test::beaconContent();
    test::setAt(content, 67, {raw});
    return test::kissFrame(content);
  };
  constexpr int kWithin = 10004;
  const test::Bytes calm = test::repeat(beacon(8), kWithin);
  const test::Bytes tail = test::concat({beacon(24), beacon(8), beacon(23)});
  QFile capture(path("long.kss"));
  ASSERT_TRUE(capture.open(QIODevice::WriteOnly));
  for (const test::Bytes* bytes : {&calm, &tail})
    ASSERT_EQ(capture.write(reinterpret_cast<const char*>(bytes->data()),
                            static_cast<qint64>(bytes->size())),
              static_cast<qint64>(bytes->size()));
  capture.close();
  const QString limits = write("high.csv", kHeader + "-Z SolarVolt,,,0.5,0.7\n");
  const ProcessRun run = decode(
      {QStringLiteral("--check-limits"), QStringLiteral("--limits"), limits, capture.fileName()});
  EXPECT_EQ(run.exitCode, 4) << run.err.toStdString();
  EXPECT_EQ(run.out, "-Z SolarVolt\tred\thigh\t2\t10005\t10007\t0.75\n");
  // The store's bound is still told: the other outputs hold only the first 10000.
  EXPECT_TRUE(run.err.contains("7 beacons beyond the first 10000 were left out"))
      << run.err.toStdString();
}

TEST_F(CheckLimits, LivePrintsEachAlarmWhenItsFirstBeaconArrives) {
  const QString limits = write("pass.csv", kPassLimits);
  QFile capture(kOnePass);
  ASSERT_TRUE(capture.open(QIODevice::ReadOnly));
  const QByteArray bytes = capture.readAll();
  test::LiveServer server;
  QProcess process;
  process.start(test::kDecoder,
                {QStringLiteral("--live"), QStringLiteral("127.0.0.1:%1").arg(server.port()),
                 QStringLiteral("--check-limits"), QStringLiteral("--limits"), limits,
                 QStringLiteral("--csv"), path("live.csv")});
  ASSERT_TRUE(test::waitUntil([&] { return server.hasClient(); }));
  server.send({bytes.begin(), bytes.end()}, 600);
  server.closeClient();
  ASSERT_TRUE(test::waitUntil([&] { return process.state() == QProcess::NotRunning; }));
  EXPECT_EQ(process.exitCode(), 4) << process.readAllStandardError().toStdString();
  // In the order of their first beacons, each with that beacon alone.
  EXPECT_EQ(process.readAllStandardOutput(),
            "Call1_lastRx\tyellow\tlow\t1\t1\t1\t2014-01-19T10:25:00Z\n"
            "El\tyellow\thigh\t1\t23\t23\t43.7\n"
            "El\tred\thigh\t1\t28\t28\t62.4\n"
            "-Z SolarVolt\tyellow\tlow\t1\t42\t42\t0.03125\n"
            "-Z SolarVolt\tred\tlow\t1\t46\t46\t0\n");
  QFile csv(path("live.csv"));
  ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
  EXPECT_EQ(csv.readAll().count('\n'), 58);
}

}  // namespace
}  // namespace kwel
