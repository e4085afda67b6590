// SPDX-License-Identifier: GPL-3.0-or-later
// Window screenshots: file names, the picture without its controls, the
// converter's outcomes, the PNG made without the converter, an image folder
// that gives way to Pictures and a BMP that cannot be written (a full disk
// among the causes).
#include "viewer/window_screenshot.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

#include <gtest/gtest.h>

#include "file_fixtures.h"

namespace kwel {
namespace {

// The client area's grey; its channels, 240 each, are the three values the converter receives
// after -transpcolor, and the PNG made without the converter turns exactly this colour clear.
const QColor kBackground(0xF0, 0xF0, 0xF0);
// The four colours differ in every channel, so an exact match on one pixel shows which widget
// painted it.
const QColor kButtonRed(0xFF, 0x00, 0x00);
const QColor kBoxBlue(0x00, 0x00, 0xFF);
const QColor kMarkGreen(0x00, 0xC0, 0x00);

// Long enough for a shell script on a loaded machine; not a speed check.
constexpr int kConverterWaitMs = 60000;

// Each case gives the image folder and the input path. The expected result is folder + "kwel_" +
// the input's file name without its last extension, with the folder pasted as given. So "/shots"
// and "/data/orbit.kss" give "/shotskwel_orbit.bmp", and an empty input gives "kwel_.bmp".
TEST(ScreenshotPaths, InputNameWithoutItsExtensionInTheImageFolder) {
  struct Case {
    const char* what;
    const char* folder;
    const char* input;
    const char* bmp;
    const char* png;
  };
  const Case cases[] = {
      {"usual case", "/shots/", "/data/passes/orbit.kss", "/shots/kwel_orbit.bmp",
       "/shots/kwel_orbit.png"},
      {"kss in folder names stays", "/home/kss/shots/", "/kss/passes.kss/orbit.kss",
       "/home/kss/shots/kwel_orbit.bmp", "/home/kss/shots/kwel_orbit.png"},
      {"upper-case extension", "/shots/", "/data/ORBIT.KSS", "/shots/kwel_ORBIT.bmp",
       "/shots/kwel_ORBIT.png"},
      {"no input yet", "/shots/", "", "/shots/kwel_.bmp", "/shots/kwel_.png"},
      {"only the last extension goes", "/shots/", "/data/pass.2014-01-19.kss",
       "/shots/kwel_pass.2014-01-19.bmp", "/shots/kwel_pass.2014-01-19.png"},
      {"no extension, dotted folder", "/shots/", "/data.v2/capture", "/shots/kwel_capture.bmp",
       "/shots/kwel_capture.png"},
      {"spaces", "/my shots/", "/my passes/orbit one.kss", "/my shots/kwel_orbit one.bmp",
       "/my shots/kwel_orbit one.png"},
      {"folder used as given, no separator added", "/shots", "/data/orbit.kss",
       "/shotskwel_orbit.bmp", "/shotskwel_orbit.png"},
      {"empty folder: the current one", "", "orbit.kss", "kwel_orbit.bmp", "kwel_orbit.png"},
      {"configured folder in another system's notation", "D:\\SHOTS\\", "/data/orbit.kss",
       "D:\\SHOTS\\kwel_orbit.bmp", "D:\\SHOTS\\kwel_orbit.png"},
  };
  for (const Case& c : cases) {
    // Labels any failing expectation with the case's description, so the failing row can be told
    // apart.
    SCOPED_TRACE(c.what);
    const ScreenshotPaths paths =
        screenshotPaths(QString::fromUtf8(c.folder), QString::fromUtf8(c.input));
    EXPECT_EQ(paths.bmp, QString::fromUtf8(c.bmp));
    EXPECT_EQ(paths.png, QString::fromUtf8(c.png));
  }
}

// border: none removes the style's frame, so the widget's whole geometry shows the one colour that
// holdsColour looks for.
void paint(QWidget& widget, const QColor& colour) {
  widget.setStyleSheet(QStringLiteral("background-color: %1; border: none;").arg(colour.name()));
}

// A stand-in for the main window: a grey client area with a red "S" button,
// a blue "B" box and a green mark that must be in every picture.
class WindowScreenshotTest : public ::testing::Test {
 protected:
  // Saves the current values in kEnvironment order, so TearDown can restore them by index.
  void SetUp() override {
    ASSERT_TRUE(temp.isValid());
    for (const char* name : kEnvironment) saved.append(qgetenv(name));
    // The bin folder becomes the only PATH entry, so the converter that is found is the script
    // that installConverter writes, or none at all.
    binDir = temp.filePath(QStringLiteral("bin"));
    ASSERT_TRUE(QDir().mkpath(binDir));
    // Only the fake converter can be found.
    qputenv("PATH", QFile::encodeName(binDir));
    // The user's Pictures folder is home/Pictures, not made yet.
    qputenv("HOME", QFile::encodeName(temp.filePath(QStringLiteral("home"))));
    // Keeps any configuration the code reads or writes inside the temporary folder.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(temp.filePath(QStringLiteral("config"))));

    // autoFillBackground paints the palette's grey behind the children. That grey is what the
    // picture must show where a hidden control stood.
    client.setFixedSize(320, 240);
    QPalette palette = client.palette();
    palette.setColor(QPalette::Window, kBackground);
    client.setPalette(palette);
    client.setAutoFillBackground(true);
    // Button at (8,200) 33×21, box at (280,180) 25×17, mark at (100,40) 60×30. None overlap, so a
    // check on one geometry never sees another widget's colour.
    button.setGeometry(8, 200, 33, 21);
    paint(button, kButtonRed);
    box.setGeometry(280, 180, 25, 17);
    paint(box, kBoxBlue);
    mark.setGeometry(100, 40, 60, 30);
    paint(mark, kMarkGreen);
    // The window is shown and exposed before any test takes a picture of it.
    client.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&client));
  }
  // Restores the environment, then deletes message boxes left over by the code under test, so a
  // later test's openMessageBox does not find them.
  void TearDown() override {
    for (qsizetype i = 0; i < saved.size(); ++i) qputenv(kEnvironment[i], saved[i]);
    for (QWidget* window : QApplication::topLevelWidgets()) {
      if (qobject_cast<QMessageBox*>(window)) delete window;
    }
  }

  // Lies under the fake HOME set in SetUp and does not exist until something creates it.
  QString pictures() const { return temp.filePath(QStringLiteral("home/Pictures")); }
  // The space in this name is why the script puts single quotes around it.
  QString argsFile() const { return temp.filePath(QStringLiteral("converter args.txt")); }

  // A converter that writes its arguments one a line and ends with exitCode.
  void installConverter(int exitCode, const char* interpreter = "/bin/sh") const {
    // The script is named nconvert and sits in binDir, the sole PATH entry.
    const QString script = QDir(binDir).filePath(QStringLiteral("nconvert"));
    QFile file(script);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The shebang uses the given interpreter, so a missing interpreter yields a file that is found
    // but cannot run. The script writes each argument on its own line to argsFile, puts a message
    // on stderr that the failure status quotes in parentheses, and exits with exitCode.
    file.write(QStringLiteral("#!%1\n"
                              "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > '%2'\n"
                              "echo 'cannot read the picture' >&2\n"
                              "exit %3\n")
                   .arg(QString::fromLatin1(interpreter), argsFile())
                   .arg(exitCode)
                   .toUtf8());
    file.close();
    // Without the execute bits the script could not start, and the "found but cannot run" case
    // would fail on permissions instead of the interpreter.
    ASSERT_TRUE(file.setPermissions(file.permissions() | QFile::ExeOwner | QFile::ExeUser));
  }

  // Runs the event loop until the spy holds count signals, or kConverterWaitMs passes. The
  // converter's outcome arrives through the event loop, so a bare spy.count() would not grow.
  bool waitForStatusCount(const QSignalSpy& spy, int count) const {
    return QTest::qWaitFor([&] { return spy.count() >= count; }, kConverterWaitMs);
  }
  // Argument 0 of emission i is the status text; argument 1, read elsewhere as spy.at(i).at(1), is
  // the StatusKind.
  static QString status(const QSignalSpy& spy, int i) { return spy.at(i).at(0).toString(); }
  // Returns the first visible QMessageBox among the top-level widgets, or nullptr. Tests use it to
  // show that outcomes reach the status line and not a dialog.
  QMessageBox* openMessageBox() const {
    for (QWidget* window : QApplication::topLevelWidgets()) {
      if (auto* message = qobject_cast<QMessageBox*>(window); message && message->isVisible())
        return message;
    }
    return nullptr;
  }

  static constexpr const char* kEnvironment[] = {"PATH", "HOME", "XDG_CONFIG_HOME"};
  QTemporaryDir temp;
  QList<QByteArray> saved;
  QString binDir;
  // Members are destroyed in reverse order, so the child widgets and screenshot go before client.
  // If client went first, it would delete children that are also members.
  QWidget client;
  QPushButton button{QStringLiteral("S"), &client};
  QCheckBox box{QStringLiteral("B"), &client};
  QWidget mark{&client};
  // Only the box and the button are given as controls to hide; mark is not, so it must stay in the
  // picture.
  WindowScreenshot screenshot{&client, {&box, &button}};
};

// Scans the area inclusively (QRect's right and bottom are inside it) and stops at the first exact
// match. A negated result proves the colour is absent.
bool holdsColour(const QImage& image, const QRect& area, const QColor& colour) {
  for (int y = area.top(); y <= area.bottom(); ++y) {
    for (int x = area.left(); x <= area.right(); ++x) {
      if (image.pixelColor(x, y) == colour) return true;
    }
  }
  return false;
}

// The first status is emitted before saveScreenshot returns and names the written BMP.
TEST_F(WindowScreenshotTest, PictureIsTheClientAreaWithoutItsControls) {
  installConverter(0);
  QSignalSpy spy(&screenshot, &WindowScreenshot::statusChanged);
  const QString folder = temp.path() + u'/';
  screenshot.saveScreenshot(folder, QStringLiteral("/data/passes/orbit.kss"));

  const QString bmp = folder + QStringLiteral("kwel_orbit.bmp");
  ASSERT_GE(spy.count(), 1);
  EXPECT_EQ(status(spy, 0), bmp + QStringLiteral(" saved"));
  QImage picture;
  ASSERT_TRUE(picture.load(bmp, "bmp"));
  // The size is in device pixels: at a ratio of 2, the 320×240 client gives 640×480.
  EXPECT_EQ(picture.size(), client.size() * client.devicePixelRatio());

  EXPECT_TRUE(holdsColour(picture, mark.geometry(), kMarkGreen)) << "the window's content is there";
  EXPECT_FALSE(holdsColour(picture, button.geometry(), kButtonRed));
  EXPECT_FALSE(holdsColour(picture, box.geometry(), kBoxBlue));
  // Where a control stood, the client's grey shows through.
  EXPECT_EQ(picture.pixelColor(button.geometry().center()), kBackground);
  EXPECT_EQ(picture.pixelColor(box.geometry().center()), kBackground);

  // The controls hidden for the picture are shown again afterwards.
  EXPECT_TRUE(button.isVisible());
  EXPECT_TRUE(box.isVisible());
  // Waits for the converter's status, so the process finishes within this test.
  ASSERT_TRUE(waitForStatusCount(spy, 2));
}

// A control hidden before the save is put back hidden, not shown. An empty input name gives
// kwel_.bmp.
TEST_F(WindowScreenshotTest, AControlHiddenBeforeStaysHidden) {
  installConverter(0);
  button.hide();
  QSignalSpy spy(&screenshot, &WindowScreenshot::statusChanged);
  screenshot.saveScreenshot(temp.path() + u'/', QString());
  ASSERT_GE(spy.count(), 1);
  EXPECT_EQ(status(spy, 0), temp.path() + QStringLiteral("/kwel_.bmp saved"));
  EXPECT_TRUE(button.isHidden());
  EXPECT_TRUE(box.isVisible());
  ASSERT_TRUE(waitForStatusCount(spy, 2));
}

// For each exit code, the first status arrives at once and the converter's outcome only later,
// through the event loop.
TEST_F(WindowScreenshotTest, ConverterOutcomeArrivesWithoutBlocking) {
  struct Case {
    int exitCode;
    const char* statusEnd;
  };
  const Case cases[] = {
      {0, " converted and saved"},
      {1, " could not be converted: nconvert ended with exit code 1 (cannot read the picture)"},
  };
  // Spaces in the folder: the path must still reach the converter whole.
  const QString folder = temp.filePath(QStringLiteral("shots with spaces")) + u'/';
  ASSERT_TRUE(QDir().mkpath(folder));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.exitCode);
    // Removes the previous case's file, so the arguments read below come from this run.
    QFile::remove(argsFile());
    installConverter(c.exitCode);
    QSignalSpy spy(&screenshot, &WindowScreenshot::statusChanged);
    screenshot.saveScreenshot(folder, QStringLiteral("/data/orbit pass.kss"));
    ASSERT_EQ(spy.count(), 1) << "the converter's outcome comes later";
    EXPECT_EQ(status(spy, 0), folder + QStringLiteral("kwel_orbit pass.bmp saved"));

    ASSERT_TRUE(waitForStatusCount(spy, 2));
    EXPECT_EQ(status(spy, 1),
              folder + QStringLiteral("kwel_orbit pass.png") + QString::fromUtf8(c.statusEnd));
    QFile args(argsFile());
    ASSERT_TRUE(args.open(QIODevice::ReadOnly));
    // -transpcolor 240 240 240 is kBackground's channels. The BMP path comes last, after -D, as
    // one argument despite its spaces.
    const QStringList expected = {QStringLiteral("-out"),
                                  QStringLiteral("png"),
                                  QStringLiteral("-transpcolor"),
                                  QStringLiteral("240"),
                                  QStringLiteral("240"),
                                  QStringLiteral("240"),
                                  QStringLiteral("-colors"),
                                  QStringLiteral("256"),
                                  QStringLiteral("-quiet"),
                                  QStringLiteral("-D"),
                                  folder + QStringLiteral("kwel_orbit pass.bmp")};
    // SkipEmptyParts drops the empty piece after the final newline.
    EXPECT_EQ(QString::fromUtf8(args.readAll()).split(u'\n', Qt::SkipEmptyParts), expected);
    EXPECT_EQ(openMessageBox(), nullptr);
  }
}

// Without a converter that runs, the PNG is made here with the converter's
// options, and the BMP goes as the converter's -D would have it.
TEST_F(WindowScreenshotTest, ConverterThatCannotStartIsDoneHereAndTheBmpGoes) {
  struct Case {
    const char* what;
    bool install;
    const char* interpreter;
  };
  const Case cases[] = {
      {"not on the search path", false, ""},
      {"found but cannot run", true, "/nonexistent/interpreter"},
  };
  // Removing the script leaves binDir empty, so the "not on the search path" case finds no
  // converter.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QFile::remove(QDir(binDir).filePath(QStringLiteral("nconvert")));
    if (c.install) installConverter(0, c.interpreter);
    const QString png = temp.path() + QStringLiteral("/kwel_orbit.png");
    // Removes the previous case's PNG, so the load below checks this run's output.
    QFile::remove(png);
    QSignalSpy spy(&screenshot, &WindowScreenshot::statusChanged);
    screenshot.saveScreenshot(temp.path() + u'/', QStringLiteral("/data/orbit.kss"));
    const QString bmp = temp.path() + QStringLiteral("/kwel_orbit.bmp");

    ASSERT_EQ(spy.count(), 1) << "the PNG comes later";
    EXPECT_EQ(status(spy, 0), bmp + QStringLiteral(" saved"));
    ASSERT_TRUE(waitForStatusCount(spy, 2));
    EXPECT_EQ(status(spy, 1), png + QStringLiteral(" converted and saved"));
    // A PNG made here is reported with the same Notice kind as a successful conversion.
    EXPECT_EQ(spy.at(1).at(1).value<StatusKind>(), StatusKind::Notice);
    EXPECT_EQ(openMessageBox(), nullptr);
    // The BMP is deleted, as -D would delete it after conversion.
    EXPECT_FALSE(QFile::exists(bmp));

    QImage picture;
    ASSERT_TRUE(picture.load(png, "png"));
    EXPECT_EQ(picture.size(), client.size() * client.devicePixelRatio());
    // The button was hidden, so its centre holds the grey, which must come out fully transparent.
    EXPECT_EQ(picture.pixelColor(button.geometry().center()).alpha(), 0) << "the grey is clear";
    EXPECT_EQ(picture.pixelColor(mark.geometry().center()), kMarkGreen);
  }
}

// At most 256 colours, and only what was exactly the window's grey turns
// clear, also when the picture holds more colours than that.
TEST_F(WindowScreenshotTest, PngMadeHereHas256ColoursAndTheGreyClear) {
  struct Case {
    const char* what;
    const char* markStyle;
    bool manyColours;
  };
  const Case cases[] = {
      {"few colours", "background-color: #00c000; border: none;", false},
      {"a gradient of more than 256 colours",
       "background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 #000000, stop:0.5 #f0f0f0,"
       " stop:1 #00c000); border: none;",
       true},
  };
  // Mark now covers (10,10) to (309,169), most of the client, and still overlaps neither control.
  mark.setGeometry(10, 10, 300, 160);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The gradient runs from black through the grey to green, so the reference picture holds more
    // than 256 colours, including pixels of exactly the grey.
    mark.setStyleSheet(QString::fromLatin1(c.markStyle));
    QSignalSpy spy(&screenshot, &WindowScreenshot::statusChanged);
    screenshot.saveScreenshot(temp.path() + u'/', QStringLiteral("/data/orbit.kss"));
    // No converter is installed in this test, so the PNG is made here, and the second status must
    // be a Notice.
    ASSERT_TRUE(waitForStatusCount(spy, 2));
    ASSERT_EQ(spy.at(1).at(1).value<StatusKind>(), StatusKind::Notice)
        << status(spy, 1).toStdString();
    // A grab with the controls hidden is the reference for what each picture pixel should be; the
    // controls are shown again afterwards.
    button.hide();
    box.hide();
    const QImage shown = client.grab().toImage().convertToFormat(QImage::Format_RGB32);
    button.show();
    box.show();

    QImage png;
    ASSERT_TRUE(png.load(temp.path() + QStringLiteral("/kwel_orbit.png"), "png"));
    ASSERT_EQ(png.size(), shown.size());
    QSet<QRgb> shownColours;
    for (int y = 0; y < shown.height(); ++y) {
      for (int x = 0; x < shown.width(); ++x) shownColours.insert(shown.pixel(x, y));
    }
    // Confirms that each case tests what it claims: only the gradient exceeds 256 colours.
    EXPECT_EQ(shownColours.size() > 256, c.manyColours) << shownColours.size();
    QSet<QRgb> colours;
    bool greyIsClear = true;
    bool othersAreSolid = true;
    for (int y = 0; y < png.height(); ++y) {
      for (int x = 0; x < png.width(); ++x) {
        const QRgb pixel = png.pixel(x, y);
        colours.insert(pixel);
        // Greyness is judged on the reference, since in the PNG the grey is already clear. Exactly
        // the grey pixels must have alpha 0; every other pixel must have alpha 255.
        const bool grey = shown.pixel(x, y) == kBackground.rgb();
        greyIsClear = greyIsClear && (!grey || qAlpha(pixel) == 0);
        othersAreSolid = othersAreSolid && (grey || qAlpha(pixel) == 255);
      }
    }
    EXPECT_LE(colours.size(), 256);
    // At least the clear grey and one solid colour.
    EXPECT_GE(colours.size(), 2);
    EXPECT_TRUE(greyIsClear);
    EXPECT_TRUE(othersAreSolid);
  }
}

// A PNG that cannot be written is an error, and the BMP stays.
TEST_F(WindowScreenshotTest, PngMadeHereThatCannotBeWrittenKeepsTheBmp) {
  const QString png = temp.path() + QStringLiteral("/kwel_orbit.png");
  // A folder at the PNG's path makes writing the PNG fail.
  ASSERT_TRUE(QDir().mkpath(png));  // a folder where the PNG should go
  QSignalSpy spy(&screenshot, &WindowScreenshot::statusChanged);
  screenshot.saveScreenshot(temp.path() + u'/', QStringLiteral("/data/orbit.kss"));
  ASSERT_TRUE(waitForStatusCount(spy, 2));
  const QString prefix = png + QStringLiteral(" could not be converted: ");
  EXPECT_TRUE(status(spy, 1).startsWith(prefix)) << status(spy, 1).toStdString();
  // The text after the prefix must carry a reason.
  EXPECT_GT(status(spy, 1).size(), prefix.size()) << "with the reason";
  EXPECT_EQ(spy.at(1).at(1).value<StatusKind>(), StatusKind::Error);
  // Unlike a conversion that succeeds, the failure leaves the BMP in place.
  EXPECT_TRUE(QFile::exists(temp.path() + QStringLiteral("/kwel_orbit.bmp")));
  EXPECT_TRUE(QFileInfo(png).isDir());
}

// An image folder that is missing, no folder or not the user's to write:
// the picture goes to Pictures (made when missing) and the converter gets it
// there. Other failures stay errors, with no converter started.
TEST_F(WindowScreenshotTest, ImageFolderThatCannotBeWrittenGivesWayToPictures) {
  installConverter(0);
  QFile plain(temp.filePath(QStringLiteral("plain file")));
  ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
  plain.close();
  const QString readOnly = temp.filePath(QStringLiteral("read-only"));
  ASSERT_TRUE(QDir().mkpath(readOnly));
  // Owner may read and enter the folder but not write, so creating the BMP fails unless the
  // process runs as root.
  ASSERT_TRUE(QFile::setPermissions(readOnly, QFile::ReadOwner | QFile::ExeOwner));

  struct Case {
    const char* what;
    QString folder;
    bool toPictures;
  };
  const Case cases[] = {
      {"missing folder", temp.filePath(QStringLiteral("no such folder")) + u'/', true},
      {"a file where the folder should be", plain.fileName() + u'/', true},
      {"read-only folder", readOnly + u'/', true},
      {"a folder name too long", temp.filePath(QString(300, u'n')) + u'/', false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Root ignores permission bits, so the read-only case cannot fail and is skipped.
    if (c.folder.startsWith(readOnly) && geteuid() == 0) continue;  // root writes anywhere
    // Pictures is removed before each case, so the code under test must create it.
    QDir(pictures()).removeRecursively();
    QFile::remove(argsFile());
    QSignalSpy spy(&screenshot, &WindowScreenshot::statusChanged);
    screenshot.saveScreenshot(c.folder, QStringLiteral("/data/orbit.kss"));
    ASSERT_GE(spy.count(), 1);
    const QString bmp = c.folder + QStringLiteral("kwel_orbit.bmp");
    EXPECT_FALSE(QFile::exists(bmp));
    EXPECT_TRUE(button.isVisible());
    EXPECT_TRUE(box.isVisible());
    if (c.toPictures) {
      const QString moved = pictures() + QStringLiteral("/kwel_orbit.bmp");
      QString folder = c.folder;
      // The status names the folder without its trailing slash, e.g. ".../no such folder cannot be
      // written".
      folder.chop(1);
      EXPECT_EQ(status(spy, 0), moved + QStringLiteral(" saved (") + folder +
                                    QStringLiteral(" cannot be written)"));
      EXPECT_EQ(spy.at(0).at(1).value<StatusKind>(), StatusKind::Notice);
      EXPECT_TRUE(QFile::exists(moved));
      ASSERT_TRUE(waitForStatusCount(spy, 2));
      EXPECT_EQ(status(spy, 1), pictures() + QStringLiteral("/kwel_orbit.png converted and saved"));
      QFile args(argsFile());
      ASSERT_TRUE(args.open(QIODevice::ReadOnly));
      // The converter received the Pictures copy, after -D, as its last argument.
      EXPECT_TRUE(
          QString::fromUtf8(args.readAll()).endsWith(QStringLiteral("-D\n") + moved + u'\n'));
    } else {
      // The save error is the only status; with no BMP, no converter runs.
      ASSERT_EQ(spy.count(), 1);
      const QString prefix = bmp + QStringLiteral(" could not be saved: ");
      EXPECT_EQ(status(spy, 0), prefix + QStringLiteral("File name too long"));
      EXPECT_EQ(spy.at(0).at(1).value<StatusKind>(), StatusKind::Error);
      EXPECT_TRUE(screenshot.findChildren<QProcess*>().isEmpty()) << "no converter started";
      EXPECT_FALSE(QFile::exists(argsFile()));
      // Without a fallback, Pictures is not created.
      EXPECT_FALSE(QFileInfo::exists(pictures()));
    }
  }
}

// A full disk: the reason in the status line, the old BMP kept, no converter.
TEST_F(WindowScreenshotTest, BmpOnAFullDiskKeepsTheOldOneAndSaysWhy) {
  // If the small filesystem cannot be set up, the test is skipped with the reason SmallDisk gives.
  testing_support::SmallDisk disk;
  if (!disk.failure().isEmpty()) GTEST_SKIP() << disk.failure().toStdString();
  installConverter(0);
  const QString bmp = disk.path(QStringLiteral("kwel_orbit.bmp"));
  QFile old(bmp);
  // The three bytes "OLD" later show that the failed save neither replaced nor truncated the old
  // BMP.
  ASSERT_TRUE(old.open(QIODevice::WriteOnly) && old.write("OLD") == 3);
  old.close();
  // An empty string means the disk is now full.
  ASSERT_EQ(disk.fill(), QString());

  QSignalSpy spy(&screenshot, &WindowScreenshot::statusChanged);
  screenshot.saveScreenshot(disk.path({}) + u'/', QStringLiteral("/data/orbit.kss"));
  ASSERT_EQ(spy.count(), 1);
  // The reason is the system's error text for a full device.
  EXPECT_EQ(status(spy, 0), bmp + QStringLiteral(" could not be saved: No space left on device"));
  ASSERT_TRUE(old.open(QIODevice::ReadOnly));
  EXPECT_EQ(old.readAll(), "OLD");
  // Hidden entries are listed too, so any temporary file left by the failed write would show up
  // next to filler and the old BMP.
  EXPECT_EQ(QDir(disk.path({})).entryList(QDir::Files | QDir::Hidden),
            (QStringList{QStringLiteral("filler"), QStringLiteral("kwel_orbit.bmp")}));
  EXPECT_TRUE(screenshot.findChildren<QProcess*>().isEmpty()) << "no converter started";
}

}  // namespace
}  // namespace kwel
