// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's status line and what it tells: errors in dark red and
// notices in grey, a load's several problems, a load without beacons; the
// screenshot as the window shows itself; dates in the user's locale.
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QTranslator>

#include "model/frame_dump.h"
#include "viewer/qt_translations.h"
#include "viewer/status_line.h"
#include "window_fixtures.h"

namespace kwel::test {
namespace {

using StatusTest = WindowTest;

QColor textColour(const QLineEdit& line) {
  return line.palette().color(QPalette::Text);
}

// Whether the painted line holds text of this colour (within a little
// anti-aliasing): the palette alone could be overridden by a style.
bool paintedIn(QLineEdit& line, const QColor& colour) {
  const QImage image = line.grab().toImage().convertToFormat(QImage::Format_RGB888);
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QColor pixel = image.pixelColor(x, y);
      if (std::abs(pixel.red() - colour.red()) <= 8 &&
          std::abs(pixel.green() - colour.green()) <= 8 &&
          std::abs(pixel.blue() - colour.blue()) <= 8)
        return true;
    }
  return false;
}

TEST_F(StatusTest, ErrorsStandOutInDarkRedAndNoticesStayGrey) {
  QLineEdit& status = *form->statusLine();
  EXPECT_EQ(textColour(status), QColor(0x80, 0x80, 0x80));

  const QString missing = path(QStringLiteral("missing.kss"));
  open({missing});
  EXPECT_EQ(status.text(), QDir::toNativeSeparators(missing) +
                               QStringLiteral(" could not be read: No such file or directory"));
  EXPECT_EQ(textColour(status), kStatusErrorRed);
  EXPECT_TRUE(paintedIn(status, kStatusErrorRed));

  // The next notice is grey again.
  const QString good = capture(QStringLiteral("good.kss"), 3);
  open({good});
  EXPECT_EQ(status.text(), QDir::toNativeSeparators(good));
  EXPECT_EQ(textColour(status), QColor(0x80, 0x80, 0x80));
  EXPECT_FALSE(paintedIn(status, kStatusErrorRed));
  form->menus().writeCsvAction->trigger();
  EXPECT_TRUE(status.text().endsWith(QStringLiteral(" has been written")));
  EXPECT_EQ(textColour(status), QColor(0x80, 0x80, 0x80));

  // An export that cannot be written: its folder has gone.
  ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("gone")));
  const QString inGone = path(QStringLiteral("gone/orbit.kss"));
  writeBytes(inGone, captureBytes(2));
  open({inGone});
  ASSERT_TRUE(QDir(path(QStringLiteral("gone"))).removeRecursively());
  form->menus().writeTlmAction->trigger();
  EXPECT_TRUE(status.text().contains(QStringLiteral(" could not be written: ")))
      << status.text().toStdString();
  EXPECT_EQ(textColour(status), kStatusErrorRed);
}

TEST_F(StatusTest, NoInputFileIsANotice) {
  form->menus().writeCsvAction->trigger();
  EXPECT_EQ(form->statusLine()->text(), QStringLiteral("no input file"));
  EXPECT_EQ(textColour(*form->statusLine()), QColor(0x80, 0x80, 0x80));
}

TEST_F(StatusTest, SeveralProblemsShowTheFirstAndListAllInTheToolTip) {
  const QString first = path(QStringLiteral("first.kss"));
  const QString second = path(QStringLiteral("second.kss"));
  const QString big = path(QStringLiteral("big.kss"));
  writeBytes(big, repeat(beaconFrame(7), RecordStore::kCapacity + 2));
  open({first, big, second});
  QLineEdit& status = *form->statusLine();
  const QString firstProblem = QDir::toNativeSeparators(first) +
                               QStringLiteral(" could not be read: No such file or directory");
  EXPECT_EQ(status.text(), firstProblem + QStringLiteral(" (and 2 more)"));
  EXPECT_EQ(status.toolTip(),
            QStringList({firstProblem,
                         QDir::toNativeSeparators(second) +
                             QStringLiteral(" could not be read: No such file or directory"),
                         QStringLiteral("2 beacons beyond the first 10000 were left out")})
                .join(u'\n'));
  EXPECT_EQ(textColour(status), kStatusErrorRed);

  // Problems that are no errors are notices.
  writeBytes(big, concat({repeat(beaconFrame(7), RecordStore::kCapacity + 1),
                          repeat(textFrame("Tx"), RecordStore::kCapacity + 1)}));
  open({big});
  EXPECT_EQ(status.text(),
            QStringLiteral("1 beacon beyond the first 10000 was left out (and 1 more)"));
  EXPECT_EQ(status.toolTip(), QStringLiteral("1 beacon beyond the first 10000 was left out\n"
                                             "1 message beyond the first 10000 was left out"));
  EXPECT_EQ(textColour(status), QColor(0x80, 0x80, 0x80));
}

TEST_F(StatusTest, TheToolTipListsAtMostTwentyProblems) {
  QStringList missing;
  for (int i = 0; i < 25; ++i) missing.append(path(QStringLiteral("m%1.kss").arg(i)));
  open(missing);
  const QStringList tip = form->statusLine()->toolTip().split(u'\n');
  ASSERT_EQ(tip.size(), kListedProblems + 1);
  EXPECT_TRUE(tip.first().startsWith(QDir::toNativeSeparators(missing.first())));
  EXPECT_EQ(tip.last(), QStringLiteral("and 5 more"));
  EXPECT_TRUE(form->statusLine()->text().endsWith(QStringLiteral(" (and 24 more)")));
}

TEST_F(StatusTest, ALoadWithoutBeaconsSaysSoAndEmptiesTheLinkLabel) {
  open({capture(QStringLiteral("orbit.kss"), 3)});
  ASSERT_FALSE(form->linkLabel()->text().isEmpty());

  const QString quiet = path(QStringLiteral("quiet.kss"));
  writeBytes(quiet, concat({stampFrame(5), textFrame("Tnothing else")}));
  open({quiet});
  EXPECT_EQ(form->statusLine()->text(),
            QStringLiteral("No beacons found in ") + QDir::toNativeSeparators(quiet));
  EXPECT_EQ(textColour(*form->statusLine()), QColor(0x80, 0x80, 0x80));
  EXPECT_TRUE(form->linkLabel()->text().isEmpty());
  EXPECT_TRUE(counter().isEmpty()) << counter().toStdString();
  EXPECT_TRUE(value(19).isEmpty());

  // Several files are named; one that could not be read comes first.
  const QString empty = path(QStringLiteral("empty.kss"));
  writeBytes(empty, {});
  const QString missing = path(QStringLiteral("missing.kss"));
  open({quiet, missing, empty});
  EXPECT_EQ(form->statusLine()->text(),
            QDir::toNativeSeparators(missing) +
                QStringLiteral(" could not be read: No such file or directory (and 1 more)"));
  EXPECT_EQ(form->statusLine()->toolTip().section(u'\n', 1),
            QStringLiteral("No beacons found in 2 files: quiet.kss, empty.kss"));

  // Nothing read at all: the unreadable file says it.
  open({missing});
  EXPECT_TRUE(form->statusLine()->toolTip().isEmpty());
}

// A file that is neither a capture nor network frames is no capture of
// nothing: the status line says what it is, as an error.
TEST_F(StatusTest, AFileWithoutFramesIsNamedAsSuch) {
  const QString letter = path(QStringLiteral("letter.txt"));
  writeBytes(letter, bytesOf("Dear station, here are the frames you asked for.\n"));
  open({letter});
  EXPECT_EQ(form->statusLine()->text(),
            QStringLiteral("no frames found in ") + QDir::toNativeSeparators(letter) +
                QStringLiteral(": it is neither a capture nor network frames"));
  EXPECT_EQ(textColour(*form->statusLine()), kStatusErrorRed);
  EXPECT_TRUE(counter().isEmpty()) << counter().toStdString();
}

// "S" saves the client area as it shows: no selection of the status line's
// text and no text cursor, whichever element had the focus.
TEST_F(StatusTest, TheScreenshotShowsTheStatusLineAsTheWindowDoes) {
  QFile conf(path(QStringLiteral("conf.ini")));
  ASSERT_TRUE(conf.open(QIODevice::WriteOnly));
  conf.write("IMAGE_PATH=" + QFile::encodeName(dir.path()) + "/\r\n");
  conf.close();
  form->startUp(dir.path());
  open({capture(QStringLiteral("orbit.kss"), 3)});
  QCoreApplication::processEvents();

  QWidget* client = form->centralWidget();
  const qreal ratio = client->devicePixelRatioF();
  struct Element {
    const char* name;
    QWidget* widget;
  };
  const Element elements[] = {{"status line", form->statusLine()},
                              {"counter", form->beaconCounter()},
                              {"a value box", form->grid().valueBox(19)}};
  const QString bmp = path(QStringLiteral("kwel_orbit.bmp"));
  // The focus in the window before "S" is clicked: nowhere, or in a box.
  const QList<QWidget*> focusBefore{nullptr, form->grid().valueBox(19), form->beaconScrollBar()};
  for (QWidget* focused : focusBefore) {
    SCOPED_TRACE(focused ? focused->objectName().toStdString() : "no focus");
    form->activateWindow();
    if (focused) focused->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    // The window as it shows while "S" is held down; the picture is taken
    // when it is let go.
    QPushButton* button = form->screenshotButton();
    QTest::mousePress(button, Qt::LeftButton, {}, button->rect().center());
    const QImage seen = client->grab().toImage().convertToFormat(QImage::Format_RGB888);
    QTest::mouseRelease(button, Qt::LeftButton, {}, button->rect().center());
    ASSERT_TRUE(form->statusLine()->text().endsWith(QStringLiteral(" saved")));
    QImage saved;
    ASSERT_TRUE(saved.load(bmp, "bmp"));
    saved = saved.convertToFormat(QImage::Format_RGB888);
    for (const Element& element : elements) {
      SCOPED_TRACE(element.name);
      const QRect place(element.widget->mapTo(client, QPoint(0, 0)) * ratio,
                        element.widget->size() * ratio);
      EXPECT_EQ(saved.copy(place), seen.copy(place));
    }
    ASSERT_TRUE(QFile::remove(bmp));
    // The box that says the converter is missing.
    for (QWidget* window : QApplication::topLevelWidgets())
      if (qobject_cast<QMessageBox*>(window)) delete window;
  }
}

// Dates follow the locale's short date with a four-digit year, in the panel
// and in the TLM file that writes the panel's texts.
TEST(WindowDates, ShortDateWithFourDigitYearInEachLocale) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // Row 64 (Call1_lastRx): minutes since 1970, 2014-01-19 08:47.
  constexpr std::uint32_t kMinutes = 23'168'687;
  Bytes beacon = beaconContent();
  setAt(beacon, 180,
        {static_cast<std::uint8_t>(kMinutes >> 24), static_cast<std::uint8_t>(kMinutes >> 16),
         static_cast<std::uint8_t>(kMinutes >> 8), static_cast<std::uint8_t>(kMinutes)});
  const QString file = dir.filePath(QStringLiteral("dates.kss"));
  writeBytes(file, concat({stampFrame(1), kissFrame(beacon)}));
  struct Case {
    const char* locale;
    const char* date;
  };
  const Case cases[] = {
      {"de_DE", "19.01.2014 08:47:00"},
      {"en_US", "1/19/2014 8:47:00 AM"},
      {"fr_FR", "19/01/2014 08:47:00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.locale);
    MainWindow window{QLocale(QLatin1StringView(c.locale))};
    window.loadFiles({file});
    const QString expected = QString::fromUtf8(c.date);
    EXPECT_EQ(window.grid().valueText(64), expected);
    window.menus().writeTlmAction->trigger();
    QFile tlm(dir.filePath(QStringLiteral("dates.tlm")));
    ASSERT_TRUE(tlm.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromLatin1(tlm.readAll())
                    .contains(QStringLiteral("Call1_lastRx") + QString(20, u' ') + expected));
  }
}

// Qt's standard dialogs speak the user's language; English needs nothing.
TEST(QtTranslations, StandardDialogsSpeakTheLocalesLanguage) {
  struct Case {
    const char* locale;
    const char* cancel;
  };
  const Case cases[] = {{"de_DE", "Abbrechen"}, {"fr_FR", "Annuler"}, {"en_US", "Cancel"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.locale);
    QTranslator* translator =
        installQtTranslations(*QCoreApplication::instance(), QLocale(QLatin1StringView(c.locale)));
    if (std::string_view(c.locale) != "en_US") {
      ASSERT_NE(translator, nullptr)
          << "Qt's translations are not installed (scripts/install-deps)";
    }
    QMessageBox box(QMessageBox::Question, QStringLiteral("t"), QStringLiteral("t"),
                    QMessageBox::Cancel);
    EXPECT_EQ(box.button(QMessageBox::Cancel)->text(), QString::fromUtf8(c.cancel));
    if (translator) {
      QCoreApplication::removeTranslator(translator);
      delete translator;
    }
  }
}

}  // namespace
}  // namespace kwel::test
