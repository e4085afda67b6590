// SPDX-License-Identifier: GPL-3.0-or-later
// kwel-decode run as a process on network text in the spellings other tools
// write (column names, ISO 8601 times with zones, UTF-16), on files that are
// neither captures nor network text, and on loads without beacons: what it
// reads, what it says, and that it never writes a default output from them.
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

#include "decode_process.h"

namespace kwel::test {
namespace {

QByteArray contents(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void write(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
}

class DecodeInputs : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    QProcess made;
    made.start(QStringLiteral(KWEL_BINARY_DIR "/tools/kwel-make-capture"),
               {QStringLiteral("--preset"), QStringLiteral("one-pass"), QStringLiteral("--format"),
                QStringLiteral("lines"), QStringLiteral("--out"), at("pass.txt")});
    ASSERT_TRUE(made.waitForFinished(-1));
    ASSERT_EQ(made.exitCode(), 0) << made.readAllStandardError().toStdString();
    lines = contents(at("pass.txt"));
    ASSERT_TRUE(lines.startsWith("20"));
  }

  QString at(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }

  // The lines with every time rewritten: shifted by an offset and spelled
  // as given, e.g. "yyyy-MM-ddTHH:mm:ss.zzz+02:00".
  QByteArray withTimes(int offsetSeconds, const QString& format, const QString& zone) const {
    QString text = QString::fromLatin1(lines);
    static const QRegularExpression time(
        QStringLiteral("^(\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d)\\|"),
        QRegularExpression::MultilineOption);
    QString out;
    qsizetype last = 0;
    for (QRegularExpressionMatchIterator it = time.globalMatch(text); it.hasNext();) {
      const QRegularExpressionMatch m = it.next();
      QDateTime utc = QDateTime::fromString(m.captured(1), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
      utc.setTimeZone(QTimeZone::utc());
      out += text.mid(last, m.capturedStart() - last) +
             utc.addSecs(offsetSeconds).toString(format) + zone + u'|';
      last = m.capturedEnd();
    }
    return (out + text.mid(last)).toLatin1();
  }

  QTemporaryDir dir;
  QByteArray lines;
};

QByteArray utf16(const QByteArray& text, QStringConverter::Encoding encoding) {
  QStringEncoder encoder(encoding, QStringConverter::Flag::WriteBom);
  return encoder.encode(QString::fromLatin1(text));
}

// Each spelling gives the beacons of the plain lines, and their CSV beside it.
TEST_F(DecodeInputs, NetworkTextInOtherToolsSpellingsGivesTheSameBeacons) {
  const ProcessRun plain = decode({QStringLiteral("--csv"), QStringLiteral("-"), at("pass.txt")});
  ASSERT_EQ(plain.exitCode, 0);
  ASSERT_GT(plain.out.count('\n'), 50);
  const QByteArray crlf = QByteArray(lines).replace('\n', "\r\n");
  struct Case {
    const char* name;
    QByteArray bytes;
  };
  const Case cases[] = {
      {"header.txt", "timestamp|frame\n" + lines},
      {"iso.txt", withTimes(0, QStringLiteral("yyyy-MM-ddTHH:mm:ss"), QString())},
      {"fraction-z.txt",
       withTimes(0, QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"), QStringLiteral("Z"))},
      {"offset.txt",
       "timestamp|frame\r\n" +
           withTimes(7200, QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"), QStringLiteral("+02:00"))},
      {"offset-short.txt",
       withTimes(-5400, QStringLiteral("yyyy-MM-dd HH:mm:ss"), QStringLiteral("-0130"))},
      {"utf16le.txt", utf16("timestamp|frame\r\n" + crlf, QStringConverter::Utf16LE)},
      {"utf16be.txt", utf16(lines, QStringConverter::Utf16BE)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString file = at(c.name);
    write(file, c.bytes);
    const ProcessRun run = decode({QStringLiteral("--csv"), QStringLiteral("-"), file});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
    EXPECT_EQ(run.out, plain.out);
  }
  const ProcessRun beside = decode({at("utf16le.txt")});
  EXPECT_EQ(beside.exitCode, 0);
  EXPECT_EQ(contents(at("utf16le.csv")), plain.out);
}

// Text that is neither a capture nor network frames is named as such and
// fails the run; no default output replaces the one beside it.
TEST_F(DecodeInputs, AFileWithoutFramesIsNamedAndWritesNothingBesideIt) {
  const QByteArray old = "good old CSV\r\n";
  write(at("neither.csv"), old);
  struct Case {
    const char* name;
    QByteArray bytes;
  };
  const Case cases[] = {
      {"neither.txt", "Dear station,\nhere are the frames.\n"},
      {"neither.txt", "timestamp|frame\n"},
      {"neither.txt", utf16("just words", QStringConverter::Utf16LE)},
      {"neither.txt", QByteArray(70000, '\0')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes.left(20).toStdString());
    write(at(c.name), c.bytes);
    const ProcessRun run = decode({at(c.name)});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains((QStringLiteral("no frames found in ") + at("neither.txt") +
                                  QStringLiteral(": it is neither a capture nor network frames"))
                                     .toLocal8Bit()))
        << run.err.toStdString();
    EXPECT_EQ(contents(at("neither.csv")), old);
  }
  // Beside a good capture it fails the run, and the capture's beacons are written.
  const ProcessRun both =
      decode({QStringLiteral("--csv"), QStringLiteral("-"), at("neither.txt"), at("pass.txt")});
  EXPECT_EQ(both.exitCode, 1);
  EXPECT_GT(both.out.count('\n'), 50);
}

// A load without beacons leaves the default output beside it alone; an
// output asked for by name is still written.
TEST_F(DecodeInputs, ALoadWithoutBeaconsWritesNoDefaultOutput) {
  const QByteArray old = "good old CSV\r\n";
  write(at("quiet.csv"), old);
  write(at("quiet.kss"), QByteArray("\xC0\x00\x01\x02\xC0", 5));
  const ProcessRun run = decode({at("quiet.kss")});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_TRUE(run.err.contains((QDir::toNativeSeparators(at("quiet.csv")) +
                                QStringLiteral(" was not written: no beacons were found"))
                                   .toLocal8Bit()))
      << run.err.toStdString();
  EXPECT_EQ(contents(at("quiet.csv")), old);

  const ProcessRun named = decode({QStringLiteral("--csv"), at("named.csv"), at("quiet.kss")});
  EXPECT_EQ(named.exitCode, 0) << named.err.toStdString();
  EXPECT_EQ(contents(at("named.csv")).count('\n'), 1);  // the header alone
}

}  // namespace
}  // namespace kwel::test
