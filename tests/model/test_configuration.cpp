// The rules of conf.ini, and the start-up settings read from beside the
// executable.
#include "model/configuration.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace kwel {
namespace {

struct LinesCase {
  const char* what;
  QStringList lines;
  std::optional<QString> imageFolder;
  std::optional<bool> buttonVisible;
};

QString s(const char* text) {
  return QString::fromLatin1(text);
}

TEST(ReadConfiguration, AppliesTheLinesInOrder) {
  const std::optional<QString> none;
  const std::optional<bool> unset;
  const LinesCase cases[] = {
      {"no lines", {}, none, unset},
      {"key and value in any case, spaces around",
       {s("image_path = d:/Shots/")},
       s("d:/Shots/"),
       unset},
      // The separator added is the platform's, as in every path shown.
      {"a folder without its final separator",
       {s("IMAGE_PATH=/data/shots")},
       s("/data/shots") + QDir::separator(),
       unset},
      {"empty value: the current folder", {s("IMAGE_PATH=")}, s(""), unset},
      {"only spaces: the current folder", {s("IMAGE_PATH=    ")}, s(""), unset},
      {"spaces inside the value stay",
       {s("  IMAGE_PATH  =  /my shots/  ")},
       s("/my shots/"),
       unset},
      {"a value holding =", {s("IMAGE_PATH=/a=b/")}, s("/a=b/"), unset},
      {"Latin-1 in a path",
       {QStringLiteral("IMAGE_PATH=/bilder/\u00e4/")},
       QStringLiteral("/bilder/\u00e4/"),
       unset},
      {"screenshot yes", {s("screenshot = yes")}, none, true},
      {"screenshot Yes", {s("Screenshot=Yes")}, none, true},
      {"screenshot no", {s("SCREENSHOT=NO")}, none, false},
      {"screenshot y", {s("SCREENSHOT=Y")}, none, false},
      {"screenshot empty", {s("SCREENSHOT=")}, none, false},
      {"the later line wins", {s("IMAGE_PATH=/a/"), s("IMAGE_PATH=/b/")}, s("/b/"), unset},
      {"the later button line wins", {s("SCREENSHOT=YES"), s("SCREENSHOT=no")}, none, false},
      {"a comment", {s("#IMAGE_PATH=/x/"), s("# SCREENSHOT=NO")}, none, unset},
      {"a space before # makes no comment, and no key either",
       {s(" #IMAGE_PATH=/x/")},
       none,
       unset},
      {"an empty key", {s("=YES"), s(" = /x/")}, none, unset},
      {"a line without =", {s("IMAGE_PATH=/a/"), s("IMAGE_PATH")}, s("/a/"), unset},
      {"a section header", {s("[settings]"), s("SCREENSHOT = YES")}, none, true},
      {"other keys", {s("COLOR=red"), s("IMAGE_PATHS=/x/"), s("")}, none, unset},
      {"a tab is part of the key", {s("IMAGE_PATH\t=/x/")}, none, unset},
      {"a tab is part of the value", {s("SCREENSHOT=\tYES")}, none, false},
      {"both settings", {s("SCREENSHOT=no"), s("IMAGE_PATH=/s/")}, s("/s/"), false},
  };
  for (const LinesCase& c : cases) {
    SCOPED_TRACE(c.what);
    const ConfigurationUpdate update = readConfiguration(c.lines);
    EXPECT_EQ(update.imageFolder, c.imageFolder);
    EXPECT_EQ(update.screenshotButtonVisible, c.buttonVisible);
  }
}

TEST(ReadConfiguration, ABackslashEndsAFolderOnlyWhereItIsTheSeparator) {
  const ConfigurationUpdate update = readConfiguration({s("IMAGE_PATH=D:\\SHOTS\\")});
  const bool backslashSeparates = QDir::separator() == u'\\';
  EXPECT_EQ(update.imageFolder, backslashSeparates ? s("D:\\SHOTS\\") : s("D:\\SHOTS\\/"));
}

void writeFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  ASSERT_EQ(file.write(bytes), bytes.size());
}

TEST(ReadConfigurationLines, SplitsLatin1LinesAtCrLfOrLf) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath(QStringLiteral("conf.ini"));
  struct Case {
    QByteArray bytes;
    QStringList lines;
  };
  const Case cases[] = {
      {"", {}},
      {"a\r\nb\r\n", {s("a"), s("b")}},
      {"a\nb", {s("a"), s("b")}},
      {"a\r\n\r\nb\n", {s("a"), s(""), s("b")}},
      {"x\ry\r\n", {s("x\ry")}},
      {"IMAGE_PATH=/\xE4/\r\n", {QStringLiteral("IMAGE_PATH=/\u00e4/")}},
  };
  for (const Case& c : cases) {
    writeFile(path, c.bytes);
    EXPECT_EQ(readConfigurationLines(path), c.lines) << c.bytes.toStdString();
  }
  EXPECT_FALSE(readConfigurationLines(dir.filePath(QStringLiteral("missing.ini"))).has_value());
}

TEST(LoadStartupSettings, KeepsTheDefaultsWithoutSettingsToRead) {
  enum class Setup { NoFile, Unreadable, EmptyFile, OnlyComments };
  for (const Setup setup :
       {Setup::NoFile, Setup::Unreadable, Setup::EmptyFile, Setup::OnlyComments}) {
    SCOPED_TRACE(static_cast<int>(setup));
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("conf.ini"));
    if (setup == Setup::Unreadable) {
      ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("conf.ini")));
    }
    if (setup == Setup::EmptyFile) writeFile(path, "");
    if (setup == Setup::OnlyComments) writeFile(path, "#IMAGE_PATH=/x/\r\n\r\n[screenshot]\r\n");
    const StartupSettings settings = loadStartupSettings(dir.path());
    EXPECT_EQ(settings.imageFolder, QDir::toNativeSeparators(dir.path() + u'/'));
    EXPECT_TRUE(settings.screenshotButtonVisible);
  }
}

TEST(LoadStartupSettings, AppliesTheFileBesideTheExecutable) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  writeFile(dir.filePath(QStringLiteral("conf.ini")),
            "# screenshots\r\nscreenshot = no\r\nIMAGE_PATH = /srv/Shots\r\n");
  StartupSettings settings = loadStartupSettings(dir.path());
  EXPECT_EQ(settings.imageFolder, s("/srv/Shots") + QDir::separator());
  EXPECT_FALSE(settings.screenshotButtonVisible);

  // A file that names only the button keeps the default folder.
  writeFile(dir.filePath(QStringLiteral("conf.ini")), "SCREENSHOT=YES\n");
  settings = loadStartupSettings(dir.path());
  EXPECT_EQ(settings.imageFolder, QDir::toNativeSeparators(dir.path() + u'/'));
  EXPECT_TRUE(settings.screenshotButtonVisible);
}

}  // namespace
}  // namespace kwel
