// SPDX-License-Identifier: GPL-3.0-or-later
// The rules of conf.ini, and the start-up settings read from beside the
// executable.
#include "model/configuration.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "fifo_watch.h"

namespace kwel {
namespace {

// Tests the conf.ini rules in three layers: readConfigurationLines turns a file's bytes into
// lines, readConfiguration turns lines into an update whose unset optionals leave a setting alone,
// and loadStartupSettings applies that update to the defaults. The defaults are the executable's
// folder with a trailing separator and a visible screenshot button. Later cases check which file
// counts (beside the executable, else the user's folder), how bytes are decoded, and that only the
// first kLongestConfiguration bytes of a regular file are read. Each LinesCase pairs input lines
// with the expected update, where an empty optional means the lines set nothing.
struct LinesCase {
  const char* what;
  QStringList lines;
  std::optional<QString> imageFolder;
  std::optional<bool> buttonVisible;
};

// Latin-1 maps each byte to one character, so ASCII literals convert unchanged and the tables stay
// short.
QString s(const char* text) {
  return QString::fromLatin1(text);
}

// The table shows that keys match in any case and that spaces around key and value are trimmed but
// tabs are not, so "IMAGE_PATH\t" is another key. Only YES, in any case, shows the button, while
// every other value hides it. A later line overrides an earlier one.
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
  // Every case is checked against both fields, so a line that sets one setting must also leave the
  // other unset.
  for (const LinesCase& c : cases) {
    // Names the failing case in gtest's output, since all cases share one test.
    SCOPED_TRACE(c.what);
    const ConfigurationUpdate update = readConfiguration(c.lines);
    EXPECT_EQ(update.imageFolder, c.imageFolder);
    EXPECT_EQ(update.screenshotButtonVisible, c.buttonVisible);
  }
}

// Where the separator is a backslash, "D:\SHOTS\" already ends in it and is kept. Elsewhere the
// backslash is an ordinary character, so "/" is appended, giving "D:\SHOTS\/".
TEST(ReadConfiguration, ABackslashEndsAFolderOnlyWhereItIsTheSeparator) {
  const ConfigurationUpdate update = readConfiguration({s("IMAGE_PATH=D:\\SHOTS\\")});
  const bool backslashSeparates = QDir::separator() == u'\\';
  EXPECT_EQ(update.imageFolder, backslashSeparates ? s("D:\\SHOTS\\") : s("D:\\SHOTS\\/"));
}

// An ASSERT here returns only from this helper, and the calling test carries on.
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
  // A lone CR stays inside its line, a final line break adds no empty line, an empty line between
  // two CRLFs is kept, and byte 0xE4 reads as Latin-1 ä.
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
    const std::optional<ConfigurationLines> read = readConfigurationLines(path);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->lines, c.lines) << c.bytes.toStdString();
    // Files this small never reach the length limit, so nothing is reported as cut.
    EXPECT_FALSE(read->cut);
  }
  // A missing file gives no value at all, which differs from an empty file's empty list.
  EXPECT_FALSE(readConfigurationLines(dir.filePath(QStringLiteral("missing.ini"))).has_value());
}

// Each setup leaves nothing to apply, so the defaults must hold: the folder given with a trailing
// separator in native form, and a visible button.
TEST(LoadStartupSettings, KeepsTheDefaultsWithoutSettingsToRead) {
  enum class Setup { NoFile, Unreadable, EmptyFile, OnlyComments };
  for (const Setup setup :
       {Setup::NoFile, Setup::Unreadable, Setup::EmptyFile, Setup::OnlyComments}) {
    SCOPED_TRACE(static_cast<int>(setup));
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("conf.ini"));
    if (setup == Setup::Unreadable) {
      // A directory named conf.ini exists but cannot be read as a file.
      ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("conf.ini")));
    }
    if (setup == Setup::EmptyFile) writeFile(path, "");
    // Comments, blank lines and section headers set nothing.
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
  // "/srv/Shots" has no final separator, so the platform's one is added.
  EXPECT_EQ(settings.imageFolder, s("/srv/Shots") + QDir::separator());
  EXPECT_FALSE(settings.screenshotButtonVisible);

  // A file that names only the button keeps the default folder.
  writeFile(dir.filePath(QStringLiteral("conf.ini")), "SCREENSHOT=YES\n");
  settings = loadStartupSettings(dir.path());
  EXPECT_EQ(settings.imageFolder, QDir::toNativeSeparators(dir.path() + u'/'));
  EXPECT_TRUE(settings.screenshotButtonVisible);
}

// An installed program has no conf.ini beside it (/usr/bin): then the one in
// the user's configuration folder counts; one beside the executable wins.
TEST(LoadStartupSettings, FallsBackToTheUsersConfigurationFolder) {
  QTemporaryDir exeDir;
  QTemporaryDir userDir;
  ASSERT_TRUE(exeDir.isValid() && userDir.isValid());
  writeFile(userDir.filePath(QStringLiteral("conf.ini")), "SCREENSHOT=no\nIMAGE_PATH=/home/me/\n");
  // The executable's folder has no conf.ini yet, so the file in the user's folder applies.
  StartupSettings settings = loadStartupSettings(exeDir.path(), userDir.path());
  EXPECT_FALSE(settings.screenshotButtonVisible);
  EXPECT_EQ(settings.imageFolder, s("/home/me/"));

  // Once conf.ini exists beside the executable, the user's file is ignored entirely: its
  // IMAGE_PATH is not merged in, so the folder falls back to the default.
  writeFile(exeDir.filePath(QStringLiteral("conf.ini")), "SCREENSHOT=yes\n");
  settings = loadStartupSettings(exeDir.path(), userDir.path());
  EXPECT_TRUE(settings.screenshotButtonVisible);
  EXPECT_EQ(settings.imageFolder, QDir::toNativeSeparators(exeDir.path() + u'/'));

  // The user's configuration folder is a "kwel" folder.
  EXPECT_TRUE(userConfigFolder().endsWith(QStringLiteral("/kwel")));
}

// conf.ini is hostile input like any other: it may not be UTF-8, may be
// huge, may be a FIFO that would block the start, or a link to a device
// that never ends.
TEST(LoadStartupSettings, ReadsUtf8OrLatin1FromTheFirst64KiBOfARegularFile) {
  enum class Kind { Bytes, Fifo, LinkTo };
  struct Case {
    const char* what;
    Kind kind;
    QByteArray bytes;    // Bytes: the file; LinkTo: the link's target
    const char* folder;  // nullptr: the default
    bool buttonShown;
    bool cut;
  };
  // The test names treat kLongestConfiguration as 64 KiB, and this filler of '#' bytes reads as
  // one comment line.
  const QByteArray limit(kLongestConfiguration, '#');
  // Limit arithmetic: "SCREENSHOT=NO\n" is 14 bytes, plus limit - 15 filler bytes, plus "\n" fills
  // the limit exactly, so the file is not cut. In the third case, limit - 10 filler bytes and a
  // newline use limit - 9 bytes. The 21-byte IMAGE_PATH line then straddles the limit, is dropped,
  // and cut is set.
  const Case cases[] = {
      {"UTF-8", Kind::Bytes, "IMAGE_PATH=/home/me/sh\xC3\xB6ts/\r\n", "/home/me/sh\u00f6ts/", true,
       false},
      {"Latin-1, not valid UTF-8", Kind::Bytes, "IMAGE_PATH=/home/me/sh\xF6ts/\n",
       "/home/me/sh\u00f6ts/", true, false},
      {"one byte that is not UTF-8 makes the whole file Latin-1", Kind::Bytes,
       "IMAGE_PATH=/\xC3\xB6/\n# \xFF\n", "/\u00c3\u00b6/", true, false},
      {"a byte-order mark", Kind::Bytes, "\xEF\xBB\xBFSCREENSHOT=NO\r\nIMAGE_PATH=/\xC3\xB6/\r\n",
       "/\u00f6/", false, false},
      {"exactly 64 KiB", Kind::Bytes,
       "SCREENSHOT=NO\n" + limit.left(kLongestConfiguration - 15) + "\n", nullptr, false, false},
      {"longer: the lines within the first 64 KiB count", Kind::Bytes,
       "IMAGE_PATH=/first/\n" + limit + "\nSCREENSHOT=NO\n", "/first/", true, true},
      {"a line cut by the limit is left out", Kind::Bytes,
       limit.left(kLongestConfiguration - 10) + "\nIMAGE_PATH=/cut/here/\n", nullptr, true, true},
      {"a 1 MB comment", Kind::Bytes, QByteArray(1'000'000, '#'), nullptr, true, true},
      {"a FIFO is never opened", Kind::Fifo, {}, nullptr, true, false},
      {"a link to a device", Kind::LinkTo, "/dev/zero", nullptr, true, false},
      {"a link to a file is followed", Kind::LinkTo, "real.ini", "/linked/", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString conf = dir.filePath(QStringLiteral("conf.ini"));
    // Holds a watcher only in the FIFO case, so the check that the FIFO was never opened runs just
    // there.
    std::optional<test::WatchedFifo> fifo;
    switch (c.kind) {
      case Kind::Bytes: writeFile(conf, c.bytes); break;
      case Kind::Fifo:
        fifo.emplace(QFile::encodeName(conf).toStdString());
        ASSERT_TRUE(fifo->made());
        break;
      case Kind::LinkTo:
        writeFile(dir.filePath(QStringLiteral("real.ini")), "IMAGE_PATH=/linked/\n");
        // The case's bytes are the link target. "real.ini" is relative, so it resolves beside the
        // link, while "/dev/zero" is not a regular file and is skipped.
        ASSERT_TRUE(QFile::link(QString::fromLatin1(c.bytes), conf));
        break;
    }
    const StartupSettings settings = loadStartupSettings(dir.path());
    EXPECT_EQ(settings.imageFolder,
              c.folder ? QString::fromUtf8(c.folder) : QDir::toNativeSeparators(dir.path() + u'/'));
    EXPECT_EQ(settings.screenshotButtonVisible, c.buttonShown);
    // cutConfiguration names the conf.ini whose content went past the limit, and is empty when the
    // whole file was read.
    EXPECT_EQ(settings.cutConfiguration, c.cut ? conf : QString());
    if (fifo) {
      EXPECT_FALSE(fifo->wasOpened());
    }
  }
}

}  // namespace
}  // namespace kwel
