// SPDX-License-Identifier: GPL-3.0-or-later
// Export file names beside the capture, and the all-or-nothing write: links,
// pipes, permissions, full disks and names that are not UTF-8.
#include "model/export_file.h"

#include <csignal>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "file_fixtures.h"
#include "model/file_identity.h"
#include "model/file_names.h"
#include "text_lines.h"

namespace kwel {
namespace {

using testing_support::entryNames;
using testing_support::fileContents;
using testing_support::fileKind;

// Only the suffix after the last dot of the file name is replaced, and dots in folder names are
// ignored. A name ending in "." or with no dot gets ".csv" added. ".kss" counts as a suffix and
// becomes ".csv". An upper-case suffix is replaced by the new one as given.
TEST(ExportPath, ReplacesOnlyTheFileNamesExtension) {
  struct Case {
    const char* input;
    const char* csv;
  };
  const Case cases[] = {
      {"/passes/orbit.kss", "/passes/orbit.csv"},
      {"data.old/orbit.kss", "data.old/orbit.csv"},
      {"data.old/orbit", "data.old/orbit.csv"},
      {"/a.b/c.d/orbit", "/a.b/c.d/orbit.csv"},
      {"orbit.pass.kss", "orbit.pass.csv"},
      {"orbit", "orbit.csv"},
      {"orbit.", "orbit.csv"},
      {"/passes/.kss", "/passes/.csv"},
      {"ORBIT.KSS", "ORBIT.csv"},
  };
  for (const Case& c : cases) {
    // The expected path is compared in native separators, the form the status lines also use.
    EXPECT_EQ(exportPath(QLatin1StringView(c.input), QStringLiteral(".csv")),
              QDir::toNativeSeparators(QLatin1StringView(c.csv)))
        << c.input;
  }
}

TEST(WriteExportFile, WritesAndOverwritesWholeFiles) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath(QStringLiteral("orbit.csv"));
  // The first text is longer than the second, so the exact second contents show the old file was
  // replaced, not overwritten in place.
  ExportResult first = writeExportFile(path, "first, longer text\r\n");
  EXPECT_TRUE(first.ok);
  EXPECT_EQ(first.status, QDir::toNativeSeparators(path) + QStringLiteral(" has been written"));
  ExportResult second = writeExportFile(path, "second\r\n");
  EXPECT_TRUE(second.ok);
  EXPECT_EQ(fileContents(path), "second\r\n");
}

TEST(WriteExportFile, ReportsAFolderThatDoesNotExist) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath(QStringLiteral("missing/orbit.csv"));
  // The folder "missing" does not exist, so the write fails, a reason follows the colon, and no
  // file appears.
  const ExportResult result = writeExportFile(path, "text");
  EXPECT_FALSE(result.ok);
  EXPECT_TRUE(result.status.startsWith(QDir::toNativeSeparators(path) +
                                       QStringLiteral(" could not be written: ")))
      << result.status.toStdString();
  EXPECT_GT(result.status.size(),
            (QDir::toNativeSeparators(path) + QStringLiteral(" could not be written: ")).size())
      << "the reason is given";
  EXPECT_FALSE(QFile::exists(path));
}

// A write that fails half-way (here: the file size limit) keeps the old file.
TEST(WriteExportFile, AFailedWriteLeavesTheOldFileAlone) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath(QStringLiteral("orbit.csv"));
  ASSERT_TRUE(writeExportFile(path, "old contents\r\n").ok);

  // The current file size limit is saved so it can be restored once the test is done.
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  rlimit small = saved;
  // A 4096-byte limit is far below the 100000 bytes written, so the write must fail partway.
  small.rlim_cur = 4096;
  // Going past the size limit raises SIGXFSZ, which would end the process. Ignoring it turns the
  // overrun into a failed write.
  const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const ExportResult result = writeExportFile(path, QByteArray(100000, 'x'));
  // The limit and the handler are restored before any check, so later tests run with the usual
  // limits.
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, oldHandler);

  EXPECT_FALSE(result.ok);
  EXPECT_TRUE(result.status.contains(u"could not be written: ")) << result.status.toStdString();
  EXPECT_EQ(fileContents(path), "old contents\r\n");
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("orbit.csv")})
      << "no temporary file is left behind";
}

// The link stays as it was, with its own text; the file it ends at gets the
// bytes, made anew when the link pointed nowhere.
TEST(WriteExportFile, FollowsSymbolicLinksAndKeepsThem) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  QDir root(dir.path());
  ASSERT_TRUE(root.mkdir(QStringLiteral("out")) && root.mkdir(QStringLiteral("data")));
  const QString real = dir.filePath(QStringLiteral("data/real.csv"));
  const QString absolute = dir.filePath(QStringLiteral("out/absolute.csv"));
  const QString relative = dir.filePath(QStringLiteral("out/relative.csv"));
  const QString chained = dir.filePath(QStringLiteral("out/chained.csv"));
  const QString dangling = dir.filePath(QStringLiteral("out/dangling.csv"));
  // Each pair is a link and the text it holds. The cases are an absolute target, a relative
  // target, a link to another link, and a link to a file that does not exist yet.
  const QString linkTexts[][2] = {
      {absolute, real},
      {relative, QStringLiteral("../data/real.csv")},
      {chained, QStringLiteral("relative.csv")},
      {dangling, QStringLiteral("../data/new.csv")},
  };
  // QFile::link takes the target text first and the new link's name second.
  for (const auto& [link, text] : linkTexts) ASSERT_TRUE(QFile::link(text, link));

  const QString writtenThrough[][2] = {
      {absolute, real},
      {relative, real},
      {chained, real},
      {dangling, dir.filePath(QStringLiteral("data/new.csv"))},
  };
  for (const auto& [link, target] : writtenThrough) {
    SCOPED_TRACE(link.toStdString());
    const QByteArray bytes = "through " + link.toUtf8() + "\r\n";
    const ExportResult result = writeExportFile(link, bytes);
    EXPECT_TRUE(result.ok) << result.status.toStdString();
    EXPECT_EQ(result.status, QDir::toNativeSeparators(link) + QStringLiteral(" has been written"));
    // Each target ends up as a regular file holding exactly the bytes written through its link.
    EXPECT_EQ(fileContents(target), bytes);
    EXPECT_EQ(fileKind(target), QStringLiteral("regular file"));
  }
  for (const auto& [link, text] : linkTexts) {
    EXPECT_EQ(fileKind(link), QStringLiteral("symbolic link")) << link.toStdString();
    // symLinkTarget resolves a relative link text against the link's own folder, so the comparison
    // builds that same absolute path.
    EXPECT_EQ(QFile::symLinkTarget(link),
              QFileInfo(QFileInfo(link).path(), text).absoluteFilePath());
  }
  // data holds exactly real.csv and new.csv, the file created through the dangling link.
  EXPECT_EQ(entryNames(dir.filePath(QStringLiteral("data"))),
            (QList<QByteArray>{"new.csv", "real.csv"}))
      << "no temporary file is left beside the targets";

  const QString loop = dir.filePath(QStringLiteral("out/loop.csv"));
  // The link points at itself, so resolving it fails and the status gives the system's "too many
  // levels" reason.
  ASSERT_TRUE(QFile::link(loop, loop));
  const ExportResult looped = writeExportFile(loop, "text");
  EXPECT_FALSE(looped.ok);
  EXPECT_TRUE(looped.status.endsWith(u"could not be written: Too many levels of symbolic links"))
      << looped.status.toStdString();
}

// The replacement keeps the old file's mode, whatever the umask says.
TEST(WriteExportFile, KeepsTheOldFilesPermissions) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // Each round writes the file, sets its mode, writes again, and checks that the mode bits came
  // through the replacement.
  for (const mode_t mode : {mode_t{0600}, mode_t{0640}, mode_t{0755}, mode_t{0666}}) {
    SCOPED_TRACE(mode);
    const QString path = dir.filePath(QStringLiteral("orbit.csv"));
    ASSERT_TRUE(writeExportFile(path, "old\r\n").ok);
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
    ASSERT_TRUE(writeExportFile(path, "new\r\n").ok);
    struct stat status {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &status), 0);
    // Masking with 07777 drops the file-type bits and keeps the permission, set-id and sticky
    // bits.
    EXPECT_EQ(status.st_mode & 07777, mode);
  }
}

// A reader that closes its end early gets the program an EPIPE, not a SIGPIPE
// that would end it; the FIFO stays a FIFO.
TEST(WriteExportFile, AFifoWhoseReaderLeavesEarlyFailsWithTheReason) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString fifo = dir.filePath(QStringLiteral("pipe.csv"));
  // The fixture sets up a reader on the FIFO. If that cannot be done, the test is skipped rather
  // than failed.
  testing_support::FifoReader reader(fifo, 1);
  if (!reader.failure().isEmpty()) GTEST_SKIP() << reader.failure().toStdString();
  // More than the pipe holds, so that the write goes on after the reader left.
  const ExportResult result = writeExportFile(fifo, QByteArray(4 << 20, 'x'));
  // The reader got a single "x" before closing its end.
  EXPECT_EQ(reader.finish(), "x");
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.status, fifo + QStringLiteral(" could not be written: Broken pipe"));
  EXPECT_EQ(fileKind(fifo), QStringLiteral("fifo"));
}

// No room for the first byte, and room for only part of the file: the old
// file is kept byte for byte and no temporary file is left.
TEST(WriteExportFile, AFullDiskKeepsTheOldFile) {
  struct Case {
    bool filled;
    qsizetype size;
  };
  // The first case fills the disk before writing 100 bytes. The second writes 2 MiB onto a disk
  // that was not filled first.
  const Case cases[] = {{true, 100}, {false, qsizetype{2} << 20}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    testing_support::SmallDisk disk;
    if (!disk.failure().isEmpty()) GTEST_SKIP() << disk.failure().toStdString();
    const QString path = disk.path(QStringLiteral("orbit.csv"));
    ASSERT_TRUE(writeExportFile(path, "OLD\n").ok);
    if (c.filled) {
      // fill gives an empty text on success and a reason otherwise.
      ASSERT_EQ(disk.fill(), QString());
    }
    // The names taken before the write are compared with those after, so any leftover temporary
    // file shows up.
    const QList<QByteArray> before = entryNames(disk.path({}));

    const ExportResult result = writeExportFile(path, QByteArray(c.size, 'x'));
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.status,
              path + QStringLiteral(" could not be written: No space left on device"));
    EXPECT_EQ(fileContents(path), "OLD\n");
    EXPECT_EQ(entryNames(disk.path({})), before);
  }
}

// The name reaches the disk as its bytes and is shown with U+FFFD.
TEST(WriteExportFile, ANameThatIsNotUtf8IsWrittenAsItsBytes) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // decodeFileName turns the raw bytes into a path that encodes back to the same bytes, which is
  // what entryNames checks below.
  const QByteArray name = testing_support::kNonUtf8Name;
  const QString path = dir.filePath(decodeFileName(name));
  for (const QByteArray& bytes : {QByteArray("first\r\n"), QByteArray("second\r\n")}) {
    const ExportResult result = writeExportFile(path, bytes);
    EXPECT_TRUE(result.ok) << result.status.toStdString();
    // The status shows the name through fromUtf8, which puts U+FFFD where the bytes are not UTF-8.
    EXPECT_EQ(result.status, QDir::toNativeSeparators(dir.filePath(QString::fromUtf8(name))) +
                                 QStringLiteral(" has been written"));
    EXPECT_EQ(entryNames(dir.path()), QList<QByteArray>{name});
    EXPECT_EQ(testing_support::contentsOf(QFile::encodeName(dir.path()) + '/' + name), bytes);
  }
  // QTemporaryDir cannot name it.
  ::unlink((QFile::encodeName(dir.path()) + '/' + name).constData());
}

}  // namespace
}  // namespace kwel

namespace kwel {
namespace {

// Pieces written as they come, replacing the old file only when finished; a
// stream dropped before that leaves the old file and no temporary behind.
TEST(ExportStream, ReplacesTheFileOnlyWhenFinished) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath(QStringLiteral("day.pcap"));
  ASSERT_TRUE(writeExportFile(path, "old").ok);
  {
    // This stream goes out of scope without finish, so its bytes never reach the path.
    ExportStream dropped(path);
    EXPECT_TRUE(dropped.write("first "));
    EXPECT_EQ(fileContents(path), "old");
  }
  EXPECT_EQ(entryNames(dir.path()), QList<QByteArray>{"day.pcap"});
  EXPECT_EQ(fileContents(path), "old");

  ExportStream stream(path);
  EXPECT_TRUE(stream.write("first "));
  EXPECT_TRUE(stream.write("second"));
  // finish gives an empty text on success, after which the path holds everything written.
  EXPECT_EQ(stream.finish(), QString());
  EXPECT_EQ(fileContents(path), "first second");
  EXPECT_EQ(entryNames(dir.path()), QList<QByteArray>{"day.pcap"});

  // In a folder that does not exist the first write already fails, and finish reports the system's
  // reason.
  ExportStream nowhere(dir.filePath(QStringLiteral("missing/day.pcap")));
  EXPECT_FALSE(nowhere.write("bytes"));
  EXPECT_EQ(nowhere.finish(), QStringLiteral("No such file or directory"));
}

// A write onto one of the load's files, by any name that leads there, is
// refused; other names are written.
TEST(WriteExportFile, NeverWritesOverAFileOfTheLoad) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const auto at = [&dir](const char* name) { return dir.filePath(QString::fromLatin1(name)); };
  ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("sub")));
  ASSERT_TRUE(writeExportFile(at("frames.csv"), "capture").ok);
  // A relative link in sub points up to frames.csv, chained.csv points to that link, and hard.csv
  // is a second name for the same file.
  ASSERT_TRUE(QFile::link(QStringLiteral("../frames.csv"), at("sub/relative.csv")));
  ASSERT_TRUE(QFile::link(at("sub/relative.csv"), at("chained.csv")));
  ASSERT_EQ(::link(QFile::encodeName(at("frames.csv")).constData(),
                   QFile::encodeName(at("hard.csv")).constData()),
            0);
  // The first list names the load's files; the second list is left empty here.
  const WriteRules rules{{at("frames.csv")}, {}};
  for (const char* name :
       {"frames.csv", "sub/../frames.csv", "sub/relative.csv", "chained.csv", "hard.csv"}) {
    SCOPED_TRACE(name);
    const ExportResult result = writeExportFile(at(name), "export", rules);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.status,
              at(name) + QStringLiteral(" could not be written: it is one of the files loaded"));
    EXPECT_EQ(fileContents(at("frames.csv")), "capture");
  }
  EXPECT_TRUE(writeExportFile(at("other.csv"), "export", rules).ok);
  // A terminal or /dev/null is shared by everyone and never counts as one.
  const QString null = QStringLiteral("/dev/null");
  if (QFile::exists(null)) {
    // /dev/null is listed as a loaded file, yet the write to it succeeds.
    EXPECT_TRUE(writeExportFile(null, "x", {{null}, {}}).ok);
  }
}

// Neither file exists, so identity is judged by the place where a write would create the file.
TEST(FileIdentity, NamesNotYetTakenAreTheSameWhereAWriteWouldCreateThem) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const auto at = [&dir](const char* name) { return dir.filePath(QString::fromLatin1(name)); };
  ASSERT_TRUE(QFile::link(QStringLiteral("new.csv"), at("dangling.csv")));
  const auto same = [](const QString& a, const QString& b) {
    return FileIdentity::of(a).isSameFileAs(FileIdentity::of(b));
  };
  EXPECT_TRUE(same(at("new.csv"), at("./new.csv")));
  // The dangling link points to new.csv, and both name the same place even though nothing exists
  // there yet.
  EXPECT_TRUE(same(at("dangling.csv"), at("new.csv")));
  EXPECT_FALSE(same(at("new.csv"), at("other.csv")));
  // The same file name in a folder that does not exist is a different place.
  EXPECT_FALSE(same(at("new.csv"), at("missing/new.csv")));
  // The match is found through the dangling link, and the list's own entry is returned rather than
  // the name that was asked about.
  EXPECT_EQ(sameFileAmong(at("./dangling.csv"), {at("x"), at("new.csv")}), at("new.csv"));
}

}  // namespace
}  // namespace kwel
