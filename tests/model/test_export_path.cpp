// Export file names beside the capture, and the all-or-nothing write.
#include "model/export_file.h"

#include <csignal>

#include <sys/resource.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "text_lines.h"

namespace kwel {
namespace {

using testing_support::fileContents;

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
    EXPECT_EQ(exportPath(QLatin1StringView(c.input), QStringLiteral(".csv")),
              QDir::toNativeSeparators(QLatin1StringView(c.csv)))
        << c.input;
  }
}

TEST(WriteExportFile, WritesAndOverwritesWholeFiles) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath(QStringLiteral("orbit.csv"));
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

  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  rlimit small = saved;
  small.rlim_cur = 4096;
  const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const ExportResult result = writeExportFile(path, QByteArray(100000, 'x'));
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, oldHandler);

  EXPECT_FALSE(result.ok);
  EXPECT_TRUE(result.status.contains(u"could not be written: ")) << result.status.toStdString();
  EXPECT_EQ(fileContents(path), "old contents\r\n");
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("orbit.csv")})
      << "no temporary file is left behind";
}

}  // namespace
}  // namespace kwel
