// SPDX-License-Identifier: GPL-3.0-or-later
// kwel-decode run as a process on the sample captures: exit codes, what goes
// to standard output and standard error, and the files it writes.
#include <csignal>
#include <cstdio>

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include "decode_process.h"
#include "file_fixtures.h"
#include "frame_fixtures.h"
#include "kwel/version.h"

namespace {

using kwel::test::decode;
using kwel::test::kDecoder;
using kwel::test::kOneDay;
using kwel::test::kOnePass;
using kwel::test::ProcessRun;
using kwel::testing_support::entryNames;
using kwel::testing_support::fileKind;

constexpr int kParameterCount = 103;

QList<QByteArray> crlfLines(const QByteArray& text) {
  EXPECT_TRUE(text.endsWith("\r\n"));
  QList<QByteArray> lines = text.split('\n');
  lines.removeLast();
  for (QByteArray& line : lines) line.chop(1);
  return lines;
}

QByteArray fileContents(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The number of beacons in a capture, from its CSV on standard output.
int beaconCount(const QString& capture) {
  const ProcessRun run = decode({QStringLiteral("--csv"), QStringLiteral("-"), capture});
  EXPECT_EQ(run.exitCode, 0);
  return static_cast<int>(run.out.count('\n')) - 1;
}

TEST(KwelDecode, UsageErrorsExitWithTwoAndWriteNothing) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString capture = dir.filePath(QStringLiteral("pass.kss"));
  ASSERT_TRUE(QFile::copy(kOnePass, capture));
  const QString big = QString::number(beaconCount(capture) + 1);
  struct Case {
    QStringList arguments;
    const char* message;
  };
  const Case cases[] = {
      {{}, "no capture file given"},
      {{QStringLiteral("--bogus"), capture}, "bogus"},
      {{QStringLiteral("--csv")}, "--csv"},
      {{QStringLiteral("--record"), QStringLiteral("2"), capture}, "--record goes with --tlm"},
      {{QStringLiteral("--tlm"), QStringLiteral("-"), QStringLiteral("--record"),
        QStringLiteral("0"), capture},
       "'0'"},
      {{QStringLiteral("--tlm"), QStringLiteral("-"), QStringLiteral("--record"),
        QStringLiteral("x"), capture},
       "'x'"},
      {{QStringLiteral("--tlm"), QStringLiteral("-"), QStringLiteral("--record"), big, capture},
       "is not in this load"},
      // The last of two would win without a word.
      {{QStringLiteral("--csv"), dir.filePath(QStringLiteral("a.csv")), QStringLiteral("--csv"),
        dir.filePath(QStringLiteral("b.csv")), capture},
       "--csv is given more than once"},
      {{QStringLiteral("--csv=-"), QStringLiteral("--table"), QStringLiteral("-"),
        QStringLiteral("--table=") + dir.filePath(QStringLiteral("t.csv")), capture},
       "--table is given more than once"},
      {{QStringLiteral("--passes"), QStringLiteral("--tle"), capture, QStringLiteral("--tle"),
        capture, QStringLiteral("--station"), QStringLiteral("JO62qm")},
       "--tle is given more than once"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.join(u' ').toStdString());
    const ProcessRun run = decode(c.arguments);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.out.isEmpty());
    EXPECT_TRUE(run.err.contains(c.message)) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains("--help")) << run.err.toStdString();
  }
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("pass.kss")});
}

TEST(KwelDecode, HelpAndVersion) {
  const ProcessRun help = decode({QStringLiteral("--help")});
  EXPECT_EQ(help.exitCode, 0);
  for (const char* option : {"--csv", "--messages", "--tlm", "--record", "CAPTURE"})
    EXPECT_TRUE(help.out.contains(option)) << option;

  const ProcessRun version = decode({QStringLiteral("--version")});
  EXPECT_EQ(version.exitCode, 0);
  EXPECT_EQ(version.out, QByteArray("kwel-decode ") + kwel::build::kVersion + '\n');
}

TEST(KwelDecode, CsvToStandardOutput) {
  const ProcessRun run = decode({QStringLiteral("--csv"), QStringLiteral("-"), kOnePass});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
  const QList<QByteArray> lines = crlfLines(run.out);
  ASSERT_GT(lines.size(), 1) << "the sample holds beacons";
  EXPECT_TRUE(lines[0].startsWith("daughter_aTmp;daughter_bTmp;"));
  EXPECT_TRUE(lines[0].endsWith(";Az;El;Illum;"));
  for (const QByteArray& line : lines) EXPECT_EQ(line.count(';'), kParameterCount);
  EXPECT_TRUE(lines[1].split(';')[0].contains('.'));
}

TEST(KwelDecode, NumbersFollowTheUsersLocale) {
  const ProcessRun run = decode({QStringLiteral("--csv"), QStringLiteral("-"), kOnePass},
                                QStringLiteral("de_DE.UTF-8"));
  EXPECT_EQ(run.exitCode, 0);
  const QList<QByteArray> fields = crlfLines(run.out).value(1).split(';');
  ASSERT_EQ(fields.size(), kParameterCount + 1);
  for (int i = 0; i < kParameterCount; ++i) {
    EXPECT_TRUE(fields[i].contains(',')) << fields[i].toStdString();
    EXPECT_FALSE(fields[i].contains('.')) << fields[i].toStdString();
  }
}

TEST(KwelDecode, WritesTheCsvBesideTheLastCaptureByDefault) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("passes.2014")));
  const QString first = dir.filePath(QStringLiteral("first.kss"));
  const QString last = dir.filePath(QStringLiteral("passes.2014/orbit.kss"));
  ASSERT_TRUE(QFile::copy(kOnePass, first));
  ASSERT_TRUE(QFile::copy(kOneDay, last));
  const QString csv = dir.filePath(QStringLiteral("passes.2014/orbit.csv"));

  const ProcessRun run = decode({first, last});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_TRUE(run.out.isEmpty());
  EXPECT_EQ(run.err,
            (QDir::toNativeSeparators(csv) + QStringLiteral(" has been written\n")).toLocal8Bit());
  // One load: the records of both captures, in the order given.
  const QList<QByteArray> lines = crlfLines(fileContents(csv));
  EXPECT_EQ(lines.size(), 1 + beaconCount(first) + beaconCount(last));
  const QList<QByteArray> firstAlone =
      crlfLines(decode({QStringLiteral("--csv"), QStringLiteral("-"), first}).out);
  ASSERT_GT(firstAlone.size(), 1);
  EXPECT_EQ(lines.mid(0, firstAlone.size()), firstAlone);
  EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("first.csv"))));
}

TEST(KwelDecode, AnUnreadableCaptureFailsButTheOthersAreStillDecoded) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString missing = dir.filePath(QStringLiteral("missing.kss"));
  const ProcessRun run =
      decode({QStringLiteral("--csv"), QStringLiteral("-"), missing, kOnePass, dir.path()});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_TRUE(run.err.contains(missing.toLocal8Bit() + " could not be read: "))
      << run.err.toStdString();
  EXPECT_TRUE(run.err.contains(dir.path().toLocal8Bit() + " could not be read: "))
      << run.err.toStdString();
  EXPECT_EQ(run.out.count('\n'), 1 + beaconCount(kOnePass));

  // With nothing read there is no beacon for the table: the failed read is
  // the error, not the arguments.
  const ProcessRun table = decode({QStringLiteral("--tlm"), QStringLiteral("-"), missing});
  EXPECT_EQ(table.exitCode, 1);
  EXPECT_TRUE(table.err.contains(missing.toLocal8Bit() + " could not be read: "))
      << table.err.toStdString();
  EXPECT_TRUE(table.err.contains("beacon 1 is not in this load, which has 0"))
      << table.err.toStdString();
  EXPECT_TRUE(table.out.isEmpty());
}

TEST(KwelDecode, AnUnwritableOutputFailsButTheOtherOutputsAreWritten) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString csv = dir.filePath(QStringLiteral("missing/orbit.csv"));
  const ProcessRun run = decode(
      {QStringLiteral("--csv"), csv, QStringLiteral("--tlm"), QStringLiteral("-"), kOnePass});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_TRUE(
      run.err.contains(QDir::toNativeSeparators(csv).toLocal8Bit() + " could not be written: "))
      << run.err.toStdString();
  EXPECT_EQ(crlfLines(run.out).size(), 54);
}

// A full disk behind standard output is a failure with its reason, for every
// output that can go there.
TEST(KwelDecode, AStandardOutputThatCannotBeWrittenFails) {
  if (!QFile::exists(QStringLiteral("/dev/full"))) GTEST_SKIP() << "no /dev/full here";
  const QStringList cases[] = {
      {QStringLiteral("--csv"), QStringLiteral("-"), kOnePass},
      {QStringLiteral("--tlm"), QStringLiteral("-"), kOnePass},
      {QStringLiteral("--messages"), kOneDay},
  };
  for (const QStringList& arguments : cases) {
    SCOPED_TRACE(arguments.join(u' ').toStdString());
    const ProcessRun run = decode(arguments, {}, QStringLiteral("/dev/full"));
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains("standard output could not be written: No space left on device"))
        << run.err.toStdString();
  }
}

// A device is written, never replaced by a regular file (as root, --csv
// /dev/null once turned the machine's /dev/null into one); so is a link to it.
TEST(KwelDecode, WritesDevicesInPlaceAndThroughLinks) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString device = dir.filePath(QStringLiteral("nulldev"));
  const QString reason = kwel::testing_support::makeNullDevice(device);
  if (!reason.isEmpty()) GTEST_SKIP() << reason.toStdString();
  ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("out")));
  const QString link = dir.filePath(QStringLiteral("out/link.csv"));
  ASSERT_TRUE(QFile::link(QStringLiteral("../nulldev"), link));

  for (const QString& output : {device, link}) {
    for (const QString& option : {QStringLiteral("--csv"), QStringLiteral("--tlm")}) {
      SCOPED_TRACE((option + u' ' + output).toStdString());
      const ProcessRun run = decode({option, output, kOnePass});
      EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
      EXPECT_EQ(
          run.err,
          (QDir::toNativeSeparators(output) + QStringLiteral(" has been written\n")).toLocal8Bit());
      EXPECT_EQ(fileKind(device), QStringLiteral("character special file"));
      EXPECT_EQ(fileKind(link), QStringLiteral("symbolic link"));
    }
  }
  EXPECT_EQ(entryNames(dir.path()), (QList<QByteArray>{"nulldev", "out"}));
}

// /dev/stdout is the standard output, whether it goes to a pipe or to a file.
TEST(KwelDecode, WritesStandardOutputByItsDeviceName) {
  const QString device = QStringLiteral("/dev/stdout");
  if (fileKind(device) == QStringLiteral("missing")) GTEST_SKIP() << "no /dev/stdout here";
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString redirected = dir.filePath(QStringLiteral("out.csv"));
  const QByteArray expected = decode({QStringLiteral("--csv"), QStringLiteral("-"), kOnePass}).out;
  for (const QString& outputFile : {QString(), redirected}) {
    SCOPED_TRACE(outputFile.toStdString());
    const ProcessRun run = decode({QStringLiteral("--csv"), device, kOnePass}, {}, outputFile);
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(outputFile.isEmpty() ? run.out : fileContents(outputFile), expected);
  }
  EXPECT_EQ(fileKind(device), QStringLiteral("symbolic link"));
}

// The file a link ends at is replaced; the link keeps pointing at it.
TEST(KwelDecode, ALinkToAFileStaysALinkAndItsTargetIsReplaced) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("out")));
  ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("data")));
  struct Case {
    const char* option;
    const char* name;
  };
  for (const Case& c : {Case{"--csv", "link.csv"}, Case{"--tlm", "link.tlm"}}) {
    SCOPED_TRACE(c.option);
    const QString name = QLatin1StringView(c.name);
    const QString target = dir.filePath(QStringLiteral("data/") + name);
    const QString link = dir.filePath(QStringLiteral("out/") + name);
    QFile old(target);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly) && old.write("OLD\n") == 4);
    old.close();
    ASSERT_TRUE(QFile::link(QStringLiteral("../data/") + name, link));

    const QString option = QLatin1StringView(c.option);
    const ProcessRun run = decode({option, link, kOnePass});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(fileKind(link), QStringLiteral("symbolic link"));
    EXPECT_EQ(QFile::symLinkTarget(link), target);
    EXPECT_EQ(fileContents(target), decode({option, QStringLiteral("-"), kOnePass}).out);
  }
  EXPECT_EQ(entryNames(dir.filePath(QStringLiteral("data"))),
            (QList<QByteArray>{"link.csv", "link.tlm"}));
}

// A FIFO is written in place for whoever reads it.
TEST(KwelDecode, WritesIntoAFifo) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString fifo = dir.filePath(QStringLiteral("pipe.csv"));
  kwel::testing_support::FifoReader reader(fifo);
  if (!reader.failure().isEmpty()) GTEST_SKIP() << reader.failure().toStdString();
  const ProcessRun run = decode({QStringLiteral("--csv"), fifo, kOnePass});
  const QByteArray read = reader.finish();
  EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
  EXPECT_EQ(read, decode({QStringLiteral("--csv"), QStringLiteral("-"), kOnePass}).out);
  EXPECT_EQ(fileKind(fifo), QStringLiteral("fifo"));
}

// On a full disk the writes fail: exit 1 with the system's reason, the old
// files byte for byte, no temporary file left.
TEST(KwelDecode, AFullDiskFailsAndKeepsTheOldFiles) {
  kwel::testing_support::SmallDisk disk;
  if (!disk.failure().isEmpty()) GTEST_SKIP() << disk.failure().toStdString();
  const QString tlm = disk.path(QStringLiteral("k.tlm"));
  const QString csv = disk.path(QStringLiteral("k.csv"));
  for (const QString& path : {tlm, csv}) {
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly) && old.write("OLD\n") == 4);
  }
  ASSERT_EQ(disk.fill(), QString());

  const QStringList cases[] = {
      {QStringLiteral("--tlm"), tlm, kOnePass},
      {QStringLiteral("--csv"), csv, kOnePass},
  };
  for (const QStringList& arguments : cases) {
    SCOPED_TRACE(arguments.join(u' ').toStdString());
    const ProcessRun run = decode(arguments);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains(arguments[1].toLocal8Bit() +
                                 " could not be written: No space left on device\n"))
        << run.err.toStdString();
    EXPECT_FALSE(run.err.contains("has been written")) << run.err.toStdString();
  }
  EXPECT_EQ(fileContents(tlm), "OLD\n");
  EXPECT_EQ(fileContents(csv), "OLD\n");
  EXPECT_EQ(entryNames(disk.path({})), (QList<QByteArray>{"filler", "k.csv", "k.tlm"}));
}

TEST(KwelDecode, TlmTableOfTheChosenRecord) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString tlm = dir.filePath(QStringLiteral("second.tlm"));
  const ProcessRun run = decode(
      {QStringLiteral("--tlm"), tlm, QStringLiteral("--record"), QStringLiteral("2"), kOnePass});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.err,
            (QDir::toNativeSeparators(tlm) + QStringLiteral(" has been written\n")).toLocal8Bit());
  EXPECT_TRUE(run.out.isEmpty()) << "no CSV when another output is asked for";
  const QList<QByteArray> lines = crlfLines(fileContents(tlm));
  ASSERT_EQ(lines.size(), 54);
  // The banner names the beacon and when it was received.
  EXPECT_TRUE(lines[0].startsWith("KWEL Telemetry Decoder - TLM table of beacon #2, received "))
      << lines[0].toStdString();
  EXPECT_TRUE(lines[0].endsWith(" UTC")) << lines[0].toStdString();

  // The first value on the table is record 2's first CSV field.
  const QList<QByteArray> csv =
      crlfLines(decode({QStringLiteral("--csv"), QStringLiteral("-"), kOnePass}).out);
  ASSERT_GT(csv.size(), 2);
  const QByteArray firstValue = csv[2].split(';')[0];
  EXPECT_EQ(lines[3].left(32 + 10), "daughter_aTmp" + QByteArray(19, ' ') + firstValue +
                                        QByteArray(10 - firstValue.size(), ' '));

  const ProcessRun first = decode({QStringLiteral("--tlm"), QStringLiteral("-"), kOnePass});
  EXPECT_EQ(first.exitCode, 0);
  EXPECT_TRUE(first.out.contains("daughter_aTmp                   " + csv[1].split(';')[0]));
}

TEST(KwelDecode, PrintsTheSatellitesTextMessages) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString capture = dir.filePath(QStringLiteral("day.kss"));
  ASSERT_TRUE(QFile::copy(kOneDay, capture));
  const ProcessRun run = decode({QStringLiteral("--messages"), capture});
  EXPECT_EQ(run.exitCode, 0);
  ASSERT_FALSE(run.out.isEmpty()) << "the day's sample holds messages";
  EXPECT_TRUE(run.out.endsWith('\n'));
  // "<stamp>\t<text>": the sample stamps every frame with its reception time.
  for (const QByteArray& line : run.out.chopped(1).split('\n')) {
    const QList<QByteArray> fields = line.split('\t');
    ASSERT_EQ(fields.size(), 2) << line.toStdString();
    EXPECT_TRUE(fields[0].endsWith(" UTC")) << line.toStdString();
  }
  // The text as sent: no marker in front, blanks as blanks.
  EXPECT_TRUE(
      run.out.startsWith("2014-01-19 09:17:21.933 UTC\tGreetings to the ground station team\n"))
      << run.out.left(200).toStdString();
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("day.kss")})
      << "no CSV when another output is asked for";
}

// The stamp in force when each message came, empty before the first and
// after a station text without a time; each message as sent, from the byte
// after its marker, Latin-1 in UTF-8, control characters as U+FFFD.
TEST(KwelDecode, PrintsEachMessageWithItsStamp) {
  using namespace kwel::test;
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString capture = dir.filePath(QStringLiteral("stamps.kss"));
  const Bytes bytes = concat({
      kissFrame(textContent("Tfirst")),
      kissFrame(stationContent("2014-01-19 08:47:00.000 UTC;1;2;3")),
      kissFrame(textContent("Tsecond \x85\xC4")),
      kissFrame(stationContent("no time")),
      kissFrame(textContent("Tthird\tend\r")),
  });
  QFile file(capture);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
  file.close();
  const ProcessRun run = decode({QStringLiteral("--messages"), capture});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.out,
            "\tfirst\n2014-01-19 08:47:00.000 UTC\tsecond \xEF\xBF\xBD\xC3\x84\n"
            "\tthird\xEF\xBF\xBD"
            "end\xEF\xBF\xBD\n");
}

TEST(KwelDecode, TellsHowManyBeaconsDidNotFit) {
  // The same capture over and over, as one load, holds more than fit.
  const int perCapture = beaconCount(kOnePass);
  ASSERT_GT(perCapture, 0);
  const int copies = 10000 / perCapture + 2;
  QStringList arguments{QStringLiteral("--csv"), QStringLiteral("-")};
  for (int i = 0; i < copies; ++i) arguments.append(kOnePass);
  const ProcessRun run = decode(arguments);
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.out.count('\n'), 1 + 10000);
  EXPECT_TRUE(run.err.contains(QByteArray::number(copies * perCapture - 10000) +
                               " beacons beyond the first 10000 were left out"))
      << run.err.toStdString();
}

}  // namespace

namespace {

// Files of a folder, hidden ones included, with their contents.
QMap<QString, QByteArray> folderContents(const QString& path) {
  QMap<QString, QByteArray> contents;
  for (const QString& name :
       QDir(path).entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
    contents.insert(name, fileContents(QDir(path).filePath(name)));
  return contents;
}

TEST(KwelDecode, NeverReplacesAnOutputWithNothingOrACaptureWithItsOutput) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const auto at = [&dir](const char* name) { return dir.filePath(QString::fromLatin1(name)); };
  ASSERT_TRUE(QFile::copy(kOnePass, at("orbit.kss")));
  ASSERT_TRUE(QFile::copy(kOnePass, at("pass.csv")));
  ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("d")));
  ASSERT_TRUE(QFile::link(at("orbit.kss"), at("link.csv")));
  QFile old(at("missing.csv"));
  ASSERT_TRUE(old.open(QIODevice::WriteOnly) && old.write("good old CSV\r\n") > 0);
  old.close();
  const QMap<QString, QByteArray> before = folderContents(dir.path());

  struct Case {
    QStringList arguments;
    int exitCode;
    const char* message;
  };
  const Case cases[] = {
      // Nothing read: no default output, no named one.
      {{at("missing.kss")}, 1, "missing.csv was not written: no capture could be read"},
      {{QStringLiteral("--csv"), at("missing.csv"), at("missing.kss")}, 1, "was not written"},
      {{at("d") + u'/'}, 1, "could not be read"},
      // A default output beside a capture that was not read.
      {{at("orbit.kss"), at("missing.kss")}, 1, "its capture could not be read"},
      // An output that is one of the inputs, also through a link, is refused
      // before anything is read.
      {{at("pass.csv")}, 2, "is also a capture to read"},
      {{QStringLiteral("--csv"), at("orbit.kss"), at("orbit.kss")}, 2, "is also a capture"},
      {{QStringLiteral("--tlm"), at("link.csv"), at("orbit.kss")}, 2, "is also a capture"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.join(u' ').toStdString());
    const ProcessRun run = decode(c.arguments);
    EXPECT_EQ(run.exitCode, c.exitCode);
    EXPECT_TRUE(run.err.contains(c.message)) << run.err.toStdString();
    EXPECT_EQ(folderContents(dir.path()), before);
    EXPECT_TRUE(QDir(at("d")).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
  }
}

// The element file and the limits file (the default one too) are read like
// the captures, and are refused as outputs as the captures are: by any name
// or link, for every output, --save of a live session and the passes on
// standard output included.
TEST(KwelDecode, NeverWritesOverTheElementOrLimitsFileItReads) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const auto at = [&dir](const char* name) { return dir.filePath(QString::fromLatin1(name)); };
  ASSERT_TRUE(QFile::copy(QStringLiteral(KWEL_SAMPLES_DIR "/kwel.tle"), at("el.tle")));
  ASSERT_TRUE(QFile::link(at("el.tle"), at("el-link.csv")));
  QFile limits(at("l.csv"));
  ASSERT_TRUE(limits.open(QIODevice::WriteOnly) &&
              limits.write("parameter,red_low,yellow_low,yellow_high,red_high\nEl,,,40,60\n") > 0);
  limits.close();
  ASSERT_TRUE(QDir().mkpath(at("config/kwel")));
  ASSERT_TRUE(QFile::copy(at("l.csv"), at("config/kwel/limits.csv")));
  // The default limits file is looked for here, never in the user's own folder.
  qputenv("XDG_CONFIG_HOME", QFile::encodeName(at("config")));
  const QMap<QString, QByteArray> before = folderContents(dir.path());
  const QMap<QString, QByteArray> configBefore = folderContents(at("config/kwel"));

  const QString sdrPass = QStringLiteral(KWEL_SAMPLES_DIR "/sdr-pass.kss");
  const QStringList orbit{QStringLiteral("--tle"), at("el.tle"), QStringLiteral("--station"),
                          QStringLiteral("JO62qm")};
  const QString check = QStringLiteral("--check-limits");
  struct Case {
    QStringList arguments;
    QString message;
  };
  const QString onElements = QStringLiteral("the output %1 is also the element file to read");
  const QString onLimits = QStringLiteral("the output %1 is also the limits file to read");
  const Case cases[] = {
      {orbit + QStringList{QStringLiteral("--csv"), at("el.tle"), sdrPass},
       onElements.arg(at("el.tle"))},
      {orbit + QStringList{QStringLiteral("--table"), at("el-link.csv"), sdrPass},
       onElements.arg(at("el-link.csv"))},
      {orbit + QStringList{QStringLiteral("--pcap"), at("el.tle"), sdrPass},
       onElements.arg(at("el.tle"))},
      {orbit + QStringList{QStringLiteral("--influx"), at("el-link.csv"), sdrPass},
       onElements.arg(at("el-link.csv"))},
      {orbit + QStringList{QStringLiteral("--tlm"), at("el.tle"), sdrPass},
       onElements.arg(at("el.tle"))},
      {{check, QStringLiteral("--limits"), at("l.csv"), QStringLiteral("--csv"), at("l.csv"),
        kOnePass},
       onLimits.arg(at("l.csv"))},
      {{check, QStringLiteral("--table"), at("config/kwel/limits.csv"), kOnePass},
       onLimits.arg(at("config/kwel/limits.csv"))},
      // Refused before it connects to anything.
      {orbit + QStringList{QStringLiteral("--live"), QStringLiteral("127.0.0.1:1"),
                           QStringLiteral("--save"), at("el.tle")},
       onElements.arg(at("el.tle"))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.join(u' ').toStdString());
    const ProcessRun run = decode(c.arguments);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.err.startsWith("kwel-decode: " + c.message.toUtf8() + '\n'))
        << run.err.toStdString();
    EXPECT_EQ(folderContents(dir.path()), before);
    EXPECT_EQ(folderContents(at("config/kwel")), configBefore);
  }
  // The passes appended to the element file they come from.
  QProcess passes;
  passes.setStandardOutputFile(at("el.tle"), QIODevice::Append);
  passes.start(kDecoder, orbit + QStringList{QStringLiteral("--passes")});
  ASSERT_TRUE(passes.waitForFinished(-1));
  EXPECT_EQ(passes.exitCode(), 2);
  EXPECT_TRUE(passes.readAllStandardError().contains(
      "the output standard output is also the element file to read"));
  EXPECT_EQ(folderContents(dir.path()), before);
  qunsetenv("XDG_CONFIG_HOME");
}

// Outputs that would spoil each other are refused before anything is read:
// two on standard output (--messages is one) would be interleaved, and two
// that lead to one file, by a link or a hard link, would leave only the last.
TEST(KwelDecode, OutputsThatWouldSpoilEachOtherAreRefused) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const auto at = [&dir](const char* name) { return dir.filePath(QString::fromLatin1(name)); };
  ASSERT_TRUE(QFile::copy(kOnePass, at("pass.kss")));
  QFile old(at("out.pcap"));
  ASSERT_TRUE(old.open(QIODevice::WriteOnly) && old.write("old pcap") > 0);
  old.close();
  ASSERT_TRUE(QFile::link(at("out.pcap"), at("alias.tlm")));
  ASSERT_EQ(::link(QFile::encodeName(at("out.pcap")).constData(),
                   QFile::encodeName(at("hard.lp")).constData()),
            0);
  const QMap<QString, QByteArray> before = folderContents(dir.path());

  const QString out = QStringLiteral("-");
  const QString messages = QStringLiteral("--messages");
  struct Case {
    QStringList arguments;
    const char* message;
  };
  const Case cases[] = {
      {{messages, QStringLiteral("--pcap"), out}, "not --messages and --pcap"},
      {{messages, QStringLiteral("--table"), out}, "not --messages and --table"},
      {{messages, QStringLiteral("--csv"), out}, "not --csv and --messages"},
      {{messages, QStringLiteral("--tlm"), out}, "not --tlm and --messages"},
      {{messages, QStringLiteral("--influx"), out}, "not --messages and --influx"},
      {{QStringLiteral("--csv"), at("x.csv"), QStringLiteral("--table"), at("x.csv")},
       "--csv and --table would both write"},
      {{QStringLiteral("--tlm"), at("alias.tlm"), QStringLiteral("--pcap"), at("out.pcap")},
       "--tlm and --pcap would both write"},
      {{QStringLiteral("--pcap"), at("out.pcap"), QStringLiteral("--influx"), at("hard.lp")},
       "--pcap and --influx would both write"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.join(u' ').toStdString());
    const ProcessRun run = decode(c.arguments + QStringList{at("pass.kss")});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.out.isEmpty());
    EXPECT_TRUE(run.err.contains(c.message)) << run.err.toStdString();
    EXPECT_EQ(folderContents(dir.path()), before);
  }
}

// Where the process waits, as the kernel names it; empty when it will not say.
// What each of the process's threads waits in, one per line: the wait for
// a reader may be on any of them.
QByteArray waitChannel(qint64 pid) {
  QByteArray channels;
  const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
  for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    QFile file(tasks.filePath(task + QStringLiteral("/wchan")));
    if (file.open(QIODevice::ReadOnly)) channels += file.readAll() + '\n';
  }
  return channels;
}

// Ctrl+C while an output waits for a FIFO's reader ends the run at once: the
// wait is given up and nothing is written.
TEST(KwelDecode, CtrlCEndsTheWaitForAFifosReader) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString fifo = dir.filePath(QStringLiteral("pipe"));
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  for (const char* option : {"--table", "--csv", "--pcap"}) {
    SCOPED_TRACE(option);
    QProcess process;
    process.start(kDecoder, {QString::fromLatin1(option), fifo, kOnePass});
    ASSERT_TRUE(process.waitForStarted());
    // The decoding is quick; then the output waits for a reader that never
    // comes: blocked in open() or, where Ctrl+C must reach it, in poll()
    // between tries. Where the kernel does not say so, the time has to do.
    QByteArray channel;
    const auto waitsForAReader = [&channel] {
      return channel.contains("partner") || channel.contains("fifo") || channel.contains("poll");
    };
    for (int i = 0; i < 300 && !waitsForAReader(); ++i) {
      QThread::msleep(100);
      channel = waitChannel(process.processId());
    }
    ::kill(static_cast<pid_t>(process.processId()), SIGINT);
    const bool ended = process.waitForFinished(5000);
    if (!ended) {
      process.kill();  // by its own process id
      process.waitForFinished(-1);
    }
    ASSERT_TRUE(ended) << "still waiting after Ctrl+C in " << channel.toStdString();
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 128 + SIGINT);
    EXPECT_EQ(process.readAllStandardError(), "kwel-decode: interrupted; nothing was written\n");
  }
  EXPECT_EQ(fileKind(fifo), QStringLiteral("fifo"));
  EXPECT_EQ(entryNames(dir.path()), QList<QByteArray>{"pipe"});
}

TEST(KwelDecode, FileNamesThatAreNotUtf8AreReadAsTheyAre) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QByteArray folder = QFile::encodeName(dir.path());
  const QByteArray capture = folder +
                             "/a\xff"
                             "b.kss";
  QFile source(kOnePass);
  ASSERT_TRUE(source.open(QIODevice::ReadOnly));
  const QByteArray bytes = source.readAll();
  {
    // Qt cannot name such a file; the system can.
    std::FILE* file = std::fopen(capture.constData(), "wb");
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), file),
              static_cast<std::size_t>(bytes.size()));
    std::fclose(file);
  }
  // QProcess passes arguments through Qt's own decoding; a shell does not.
  QProcess process;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
  environment.insert(QStringLiteral("KWEL_DECODER"), kDecoder);
  process.setProcessEnvironment(environment);
  process.setWorkingDirectory(dir.path());
  process.start(QStringLiteral("/bin/sh"),
                {QStringLiteral("-c"),
                 QStringLiteral("\"$KWEL_DECODER\" --csv - \"$(printf 'a\\377b.kss')\"")});
  ASSERT_TRUE(process.waitForFinished(-1));
  EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
  EXPECT_EQ(process.readAllStandardOutput().count('\n'), 1 + beaconCount(kOnePass));

  // Its default CSV lands beside it with the same odd byte in its name.
  process.start(
      QStringLiteral("/bin/sh"),
      {QStringLiteral("-c"), QStringLiteral("\"$KWEL_DECODER\" \"$(printf 'a\\377b.kss')\"")});
  ASSERT_TRUE(process.waitForFinished(-1));
  EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
  std::FILE* csv = std::fopen((folder + "/a\xff"
                                        "b.csv")
                                  .constData(),
                              "rb");
  EXPECT_NE(csv, nullptr) << "the CSV beside the capture";
  if (csv != nullptr) std::fclose(csv);
}

TEST(KwelDecode, MessagesArePrintedAsTheyAreDecoded) {
  // A pipe that is never closed: the messages so far must already be out.
  const ProcessRun whole = decode({QStringLiteral("--messages"), kOneDay});
  ASSERT_EQ(whole.exitCode, 0);
  ASSERT_FALSE(whole.out.isEmpty());
  QFile capture(kOneDay);
  ASSERT_TRUE(capture.open(QIODevice::ReadOnly));
  const QByteArray bytes = capture.readAll();

  QProcess process;
  process.start(kDecoder, {QStringLiteral("--messages"), QStringLiteral("/dev/stdin")});
  ASSERT_TRUE(process.waitForStarted());
  process.write(bytes);
  // A FEND closes the last frame; the pipe itself stays open.
  process.write(QByteArray(1, '\xc0'));
  QByteArray seen;
  while (seen.size() < whole.out.size() && process.waitForReadyRead(30000))
    seen += process.readAllStandardOutput();
  EXPECT_EQ(seen, whole.out);

  // Ctrl+C while it waits for more: it stops cleanly and writes nothing.
  process.terminate();
  ASSERT_TRUE(process.waitForFinished(30000));
  EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
  EXPECT_NE(process.exitCode(), 0);
  EXPECT_TRUE(process.readAllStandardError().contains("interrupted"));
}

}  // namespace
