// kwel-decode run as a process on the sample captures: exit codes, what goes
// to standard output and standard error, and the files it writes.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "kwel/version.h"

namespace {

const QString kDecoder = QStringLiteral(KWEL_BINARY_DIR "/src/app/kwel-decode");
const QString kOnePass = QStringLiteral(KWEL_SAMPLES_DIR "/one-pass.kss");
const QString kOneDay = QStringLiteral(KWEL_SAMPLES_DIR "/one-day.kss");

constexpr int kParameterCount = 103;

struct ProcessRun {
  int exitCode = -1;
  QByteArray out;
  QByteArray err;
};

// Runs kwel-decode in the C locale unless another language is given; its
// standard output goes to outputFile when one is named.
ProcessRun decode(const QStringList& arguments, const QString& language = {},
                  const QString& outputFile = {}) {
  QProcess process;
  if (!outputFile.isEmpty()) process.setStandardOutputFile(outputFile);
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  for (const char* name : {"LC_ALL", "LC_NUMERIC", "LC_TIME", "LANGUAGE"})
    environment.remove(QString::fromLatin1(name));
  environment.insert(QStringLiteral("LANG"), language.isEmpty() ? QStringLiteral("C") : language);
  process.setProcessEnvironment(environment);
  process.start(kDecoder, arguments);
  // No time limit: a slow machine is not a failure.
  if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit) {
    ADD_FAILURE() << "kwel-decode did not finish normally";
    return {};
  }
  return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
}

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
  for (const QByteArray& line : run.out.chopped(1).split('\n')) EXPECT_FALSE(line.isEmpty());
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("day.kss")})
      << "no CSV when another output is asked for";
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
  EXPECT_TRUE(
      run.err.contains(QByteArray::number(copies * perCapture - 10000) + " more were left out"))
      << run.err.toStdString();
}

}  // namespace
