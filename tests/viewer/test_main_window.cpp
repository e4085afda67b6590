// SPDX-License-Identifier: GPL-3.0-or-later
// The main window: its geometry and elements, start-up, opening files (by
// the menu, the command line and dropping), Exit, and the menu exports.
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFontDatabase>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QUrl>

#include "decode/control_characters.h"
#include "fifo_watch.h"
#include "file_fixtures.h"
#include "viewer/connect_dialog.h"
#include "viewer/custom_plot.h"
#include "viewer/messages_window.h"
#include "viewer/status_line.h"
#include "viewer/window_layout.h"
#include "window_fixtures.h"

namespace kwel::test {
namespace {

using MainWindowTest = WindowTest;

// The counter is widened to the left where the window font needs it for
// "#10000 / 10000"; the status line gives way by as much.
enum class Edge { Both, KeepsRight, KeepsLeft };

struct Placement {
  const char* name;
  int x, y, width, height;  // twips, as the design gives them
  Edge kept = Edge::Both;
};

// A few elements of every part of the window, relative to the client area
// (to the frame for the chart and "B").
const Placement kPlacements[] = {
    // Block A: the first row, a row after the gap, a call row and a wide box.
    {"Option1_0", 120, 120, 255, 255},
    {"Label1_0", 480, 120, 1455, 255},
    {"Text1_0", 2040, 120, 735, 285},
    {"Label2_0", 2880, 120, 375, 255},
    {"Label1_52", 480, 4920, 1455, 255},
    {"Label1_62", 480, 6000, 1455, 255},
    {"Text3", 2040, 6000, 1335, 285},
    {"Text1_64", 2040, 6480, 1335, 285},
    // Block B: the station rows in their odd order, the narrow call name.
    {"Option1_19", 3480, 120, 255, 255},
    {"Label2_33", 6240, 3480, 375, 255},
    {"Label1_96", 3840, 4200, 1455, 255},
    {"Text1_61", 5400, 5640, 735, 285},
    {"Label1_65", 3840, 6000, 1335, 255},
    {"Text5", 5400, 6000, 1335, 285},
    {"Text1_67", 5400, 6480, 1335, 285},
    // Block C.
    {"Option1_34", 6840, 120, 255, 255},
    {"Label1_55", 7200, 4440, 1455, 255},
    {"Text1_60", 8760, 5640, 735, 285},
    {"Label1_68", 7200, 6000, 1335, 255},
    {"Text6", 8760, 6000, 1335, 285},
    // Block D.
    {"Option1_71", 10200, 120, 255, 255},
    {"Label2_93", 12960, 5400, 375, 255},
    {"Text1_100", 12120, 6000, 735, 285},
    {"Label2_102", 12960, 6480, 375, 255},
    // The chart frame.
    {"Frame1", 120, 6960, 13335, 5175},
    {"MSChart1", 120, 240, 13095, 4815},
    {"Check1", 12840, 4800, 375, 255},
    // The bottom strip.
    {"Command1", 120, 12240, 495, 315},
    {"Text4", 720, 12240, 10215, 285, Edge::KeepsLeft},
    {"Text2", 11040, 12240, 975, 285, Edge::KeepsRight},
    {"HScroll1", 12120, 12240, 1335, 375},
    {"Label3", 120, 12720, 3615, 255},
    {"Label4", 3960, 12720, 7815, 255},
};

TEST_F(MainWindowTest, ElementsStandWhereTheLayoutPutsThem) {
  for (const Placement& p : kPlacements) {
    SCOPED_TRACE(p.name);
    auto* widget = form->findChild<QWidget*>(QLatin1StringView(p.name));
    ASSERT_NE(widget, nullptr);
    const QRect design(p.x / 15, p.y / 15, p.width / 15, p.height / 15);
    const QRect placed = widget->geometry();
    switch (p.kept) {
      case Edge::Both: EXPECT_EQ(placed, design); break;
      case Edge::KeepsRight:
        EXPECT_EQ(placed.right(), design.right());
        EXPECT_GE(placed.width(), design.width());
        break;
      case Edge::KeepsLeft:
        EXPECT_EQ(placed.left(), design.left());
        EXPECT_LE(placed.width(), design.width());
        break;
    }
    EXPECT_EQ(placed.top(), design.top());
    EXPECT_EQ(placed.height(), design.height());
    EXPECT_TRUE(widget->isVisible());
  }
  // The gap between the status line and the counter stays as designed.
  EXPECT_EQ(form->beaconCounter()->x() - form->statusLine()->geometry().right() - 1,
            (11040 - 10935) / 15);
}

TEST_F(MainWindowTest, CallRowsAndStationRowsHaveOnlyTheirOwnElements) {
  for (int row = 62; row <= 70; ++row)
    EXPECT_EQ(form->findChild<QWidget*>(QStringLiteral("Label2_%1").arg(row)), nullptr) << row;
  for (int row : {62, 65, 68}) {
    EXPECT_EQ(form->findChild<QWidget*>(QStringLiteral("Option1_%1").arg(row)), nullptr) << row;
    EXPECT_EQ(form->findChild<QWidget*>(QStringLiteral("Text1_%1").arg(row)), nullptr) << row;
  }
  EXPECT_EQ(form->findChildren<QRadioButton*>().size(), kParameterCount - 3);
}

TEST_F(MainWindowTest, WindowIsFixedWithCloseBoxOnly) {
  EXPECT_EQ(form->windowTitle(), QStringLiteral("KWEL Telemetry Decoder (TALIX)"));
  EXPECT_EQ(form->centralWidget()->size(), QSize(903, 877));
  EXPECT_EQ(form->minimumSize(), form->maximumSize());
  const Qt::WindowFlags flags = form->windowFlags();
  EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));
  // Without it Windows shows no close box on a main window.
  EXPECT_TRUE(flags.testFlag(Qt::WindowSystemMenuHint));
  EXPECT_FALSE(flags.testFlag(Qt::WindowMinimizeButtonHint));
  EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
  EXPECT_EQ(form->centralWidget()->palette().color(QPalette::Window), QColor(0xF0, 0xF0, 0xF0));
  EXPECT_FALSE(form->windowIcon().isNull());
  // The menu bar stands above the client area.
  EXPECT_EQ(form->centralWidget()->y(), form->menuBar()->height());
  // A screen that holds the window: nothing scrolls.
  EXPECT_EQ(form->clientScrollArea(), nullptr);
  EXPECT_EQ(form->centralWidget()->objectName(), QStringLiteral("ClientArea"));
}

TEST_F(MainWindowTest, MenusHoldTheirCommands) {
  QStringList top;
  for (QAction* action : form->menuBar()->actions()) top.append(action->text());
  EXPECT_EQ(top, (QStringList{QStringLiteral("File"), QStringLiteral("TLM File"),
                              QStringLiteral("View"), QStringLiteral("Info")}));

  auto texts = [](QMenu* menu) {
    QStringList items;
    for (QAction* action : menu->actions()) items.append(action->text());
    return items;
  };
  EXPECT_EQ(
      texts(form->menus().fileMenu),
      (QStringList{QStringLiteral("Open"), QStringLiteral("Recent Files"),
                   QStringLiteral("Connect..."), QStringLiteral("Disconnect"), QString(),
                   QStringLiteral("Station and Orbit..."), QString(), QStringLiteral("Exit")}));
  EXPECT_EQ(texts(form->menus().exportMenu),
            (QStringList{QStringLiteral("Write CSV File"), QStringLiteral("Write TLM File"),
                         QStringLiteral("Write Table File")}));
  EXPECT_EQ(
      texts(form->menus().viewMenu),
      (QStringList{QStringLiteral("Messages"), QStringLiteral("Frame"), QStringLiteral("Passes"),
                   QStringLiteral("Alarms"), QStringLiteral("Limits..."),
                   QStringLiteral("Chart Window"), QString(), QStringLiteral("Go to Beacon...")}));
  // "Info" is a command of the bar itself.
  EXPECT_EQ(form->menus().infoAction->menu(), nullptr);
}

TEST_F(MainWindowTest, FontsAndBoxesAsDesigned) {
  const QString family = QFontDatabase::hasFamily(QStringLiteral("MS Sans Serif"))
                             ? QStringLiteral("MS Sans Serif")
                             : QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
  struct FontCase {
    QWidget* widget;
    double points;
    bool bold;
  };
  const FontCase fonts[] = {
      {form->grid().nameLabel(0), 8.25, false}, {form->grid().valueBox(19), 8.25, false},
      {form->chartFrame(), 9.75, true},         {form->barsCheck(), 8.25, false},
      {form->stampLabel(), 8.25, true},         {form->linkLabel(), 8.25, true},
      {form->statusLine(), 8.25, false},
  };
  for (const FontCase& f : fonts) {
    SCOPED_TRACE(f.widget->objectName().toStdString());
    EXPECT_EQ(f.widget->font().family(), family);
    EXPECT_DOUBLE_EQ(f.widget->font().pointSizeF(), f.points);
    EXPECT_EQ(f.widget->font().bold(), f.bold);
  }

  for (int row : {0, 19, 64, 100}) EXPECT_TRUE(form->grid().valueBox(row)->isReadOnly()) << row;
  for (int n : {1, 2, 3}) EXPECT_FALSE(form->grid().callBox(n)->isReadOnly()) << n;
  for (QLineEdit* box : {form->statusLine(), form->beaconCounter()}) {
    EXPECT_TRUE(box->isReadOnly());
    EXPECT_FALSE(box->hasFrame());
  }
  EXPECT_TRUE(form->beaconCounter()->alignment().testFlag(Qt::AlignRight));
  EXPECT_EQ(form->statusLine()->palette().color(QPalette::Text), QColor(0x80, 0x80, 0x80));
  // The chart's axes write in the window font, not in the frame caption's.
  const QFont axisFont = form->chart().plot()->xAxis->tickLabelFont();
  EXPECT_EQ(axisFont.family(), family);
  EXPECT_DOUBLE_EQ(axisFont.pointSizeF(), 8.25);
  EXPECT_FALSE(axisFont.bold());
  EXPECT_EQ(form->chart().toolTip(), QStringLiteral("graphical value"));
  EXPECT_EQ(form->screenshotButton()->text(), QStringLiteral("S"));
  EXPECT_EQ(form->barsCheck()->text(), QStringLiteral("B"));
}

// Some names and values are wider than their element; a person can still
// read them whole by pointing at them.
TEST_F(MainWindowTest, TextsWiderThanTheirElementTellThemselvesInAToolTip) {
  const QString file = path(QStringLiteral("wide.kss"));
  Bytes beacon = beaconContent();
  setAt(beacon, 82, {0xFF, 0xFF, 0xFF, 0xFF});  // userCpuTime
  setAt(beacon, 86, {0, 0, 0, 7});              // niceCpuTime
  writeBytes(file, kissFrame(beacon));
  open({file});

  EXPECT_EQ(value(34), QStringLiteral("4294967295"));
  // A ten-digit counter is written smaller, whole, rather than cut short.
  QLineEdit* wide = form->grid().valueBox(34);
  QLineEdit* narrow = form->grid().valueBox(35);
  EXPECT_LT(wide->font().pointSizeF(), narrow->font().pointSizeF());
  EXPECT_EQ(narrow->font().pointSizeF(), layout::kDefaultPointSize);
  EXPECT_LE(QFontMetrics(wide->font()).horizontalAdvance(wide->text()),
            wide->width() - 2 * (wide->style()->pixelMetric(QStyle::PM_DefaultFrameWidth) + 2));
  EXPECT_TRUE(wide->toolTip().isEmpty());
  EXPECT_TRUE(narrow->toolTip().isEmpty());
  EXPECT_EQ(form->grid().nameLabel(88)->toolTip(), QStringLiteral("timeToNextContactBoundary"));
  EXPECT_TRUE(form->grid().nameLabel(72)->toolTip().isEmpty());
  // A long value shows its beginning.
  EXPECT_EQ(form->grid().valueBox(34)->cursorPosition(), 0);
}

TEST_F(MainWindowTest, OpensEmptyAndGrey) {
  for (int row = 0; row < kParameterCount; ++row) {
    EXPECT_TRUE(form->grid().valueText(row).isEmpty()) << row;
    EXPECT_EQ(form->grid().valueBackground(row), QColor(0xF0, 0xF0, 0xF0)) << row;
  }
  EXPECT_TRUE(form->barsCheck()->isChecked());
  EXPECT_TRUE(form->chartFrame()->title().isEmpty());
  for (QLineEdit* box : {form->statusLine(), form->beaconCounter(), form->grid().callBox(1)})
    EXPECT_TRUE(box->text().isEmpty());
  EXPECT_TRUE(form->stampLabel()->text().isEmpty());
  EXPECT_TRUE(form->linkLabel()->text().isEmpty());
  // Before start-up only the station rows, which are part of the window,
  // have names.
  EXPECT_TRUE(form->grid().nameLabel(19)->text().isEmpty());
  EXPECT_EQ(form->grid().nameLabel(100)->text(), QStringLiteral("Az"));
  EXPECT_EQ(form->grid().unitLabel(102)->text(), QStringLiteral("%"));
}

TEST_F(MainWindowTest, StartUpNamesTheRowsAndAppliesConfIni) {
  struct Case {
    const char* conf;  // nullptr: no conf.ini
    bool buttonShown;
    const char* folderUnderTest;  // relative to the test folder
  };
  const Case cases[] = {
      {nullptr, true, ""},
      {"SCREENSHOT=NO\r\n", false, ""},
      {"# a comment\r\nscreenshot = yes\r\n", true, ""},
      {"IMAGE_PATH=@/shots/\r\nSCREENSHOT=\r\n", false, "shots/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.conf ? c.conf : "none");
    QTemporaryDir exeDir;
    if (c.conf) {
      QFile conf(exeDir.filePath(QStringLiteral("conf.ini")));
      ASSERT_TRUE(conf.open(QIODevice::WriteOnly));
      conf.write(QByteArray(c.conf).replace("@", QFile::encodeName(exeDir.path())));
    }
    MainWindow window(QLocale::c());
    window.startUp(exeDir.path());
    EXPECT_EQ(window.grid().nameLabel(19)->text(), QStringLiteral("-Z SolarVolt"));
    EXPECT_EQ(window.grid().unitLabel(19)->text(), QStringLiteral("V"));
    EXPECT_EQ(window.screenshotButton()->isHidden(), !c.buttonShown);
    EXPECT_EQ(QDir::cleanPath(window.imageFolder()),
              QDir::cleanPath(exeDir.path() + u'/' + QLatin1StringView(c.folderUnderTest)));
  }
}

TEST_F(MainWindowTest, ScreenshotLandsInTheConfiguredFolder) {
  ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("shots")));
  QFile conf(path(QStringLiteral("conf.ini")));
  ASSERT_TRUE(conf.open(QIODevice::WriteOnly));
  conf.write("IMAGE_PATH=" + QFile::encodeName(path(QStringLiteral("shots/"))) + "\r\n");
  conf.close();
  form->startUp(dir.path());
  open({capture(QStringLiteral("orbit.kss"), 3)});

  QPushButton* button = form->screenshotButton();
  QCheckBox* bars = form->barsCheck();
  QCoreApplication::processEvents();  // the chart's queued redraw
  QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
  const QString bmp = path(QStringLiteral("shots/kwel_orbit.bmp"));
  EXPECT_TRUE(QFile::exists(bmp));
  EXPECT_TRUE(form->statusLine()->text().startsWith(bmp))
      << form->statusLine()->text().toStdString();
  EXPECT_TRUE(button->isVisible());
  EXPECT_TRUE(bars->isVisible());

  // The client area at pixel size, as the window looks without "S" and "B".
  QWidget* client = form->centralWidget();
  const qreal ratio = client->devicePixelRatioF();
  QImage picture;
  ASSERT_TRUE(picture.load(bmp, "bmp"));
  picture = picture.convertToFormat(QImage::Format_RGB888);
  EXPECT_EQ(picture.size(), client->size() * ratio);
  const QImage shown = client->grab().toImage().convertToFormat(QImage::Format_RGB888);
  button->hide();
  bars->hide();
  const QImage hidden = client->grab().toImage().convertToFormat(QImage::Format_RGB888);
  button->show();
  bars->show();
  for (QWidget* control : {static_cast<QWidget*>(button), static_cast<QWidget*>(bars)}) {
    SCOPED_TRACE(control->objectName().toStdString());
    const QRect place(control->mapTo(client, QPoint(0, 0)) * ratio, control->size() * ratio);
    ASSERT_NE(shown.copy(place), hidden.copy(place)) << "the control shows in the window";
    EXPECT_EQ(picture.copy(place), hidden.copy(place));
  }
}

TEST_F(MainWindowTest, OpenReadsTheChosenFilesInOrder) {
  const QStringList files{capture(QStringLiteral("a.kss"), 3, 1),
                          capture(QStringLiteral("b.kss"), 4, 10),
                          capture(QStringLiteral("c.kss"), 5, 20)};
  open(files);
  EXPECT_EQ(form->selectionList(), files);
  EXPECT_EQ(form->currentInputPath(), files[2]);
  EXPECT_EQ(form->statusLine()->text(), QDir::toNativeSeparators(files[2]));
  ASSERT_EQ(form->store().recordCount(), 12);
  // The beacons of the three files follow one another.
  EXPECT_EQ(form->chart().valueAt(3), 3 / 32.0);
  EXPECT_EQ(form->chart().valueAt(4), 10 / 32.0);
  EXPECT_EQ(form->chart().valueAt(8), 20 / 32.0);
}

TEST_F(MainWindowTest, CancelledOpenDecodesThePreviousSelectionAgain) {
  openCancelled();
  EXPECT_EQ(form->store().recordCount(), 0);
  EXPECT_TRUE(form->selectionList().isEmpty());
  EXPECT_TRUE(form->beaconCounter()->text().isEmpty());
  EXPECT_FALSE(form->beaconScrollBar()->isEnabled());

  const QStringList files{capture(QStringLiteral("a.kss"), 6, 1),
                          capture(QStringLiteral("b.kss"), 7, 30)};
  open(files);
  std::vector<double> first;
  for (int n = 1; n <= form->store().recordCount(); ++n)
    first.push_back(form->store().recordAt(n)->values[19]);

  openCancelled();
  EXPECT_EQ(form->selectionList(), files);
  std::vector<double> again;
  for (int n = 1; n <= form->store().recordCount(); ++n)
    again.push_back(form->store().recordAt(n)->values[19]);
  EXPECT_EQ(again, first);
  EXPECT_EQ(form->beaconCounter()->text(), QStringLiteral("#1 / 13"));
  EXPECT_EQ(form->statusLine()->text(), QDir::toNativeSeparators(files[1]));
}

TEST_F(MainWindowTest, OpenEmptiesTheValuesBeforeTheDialogShows) {
  open({capture(QStringLiteral("a.kss"), 4)});
  ASSERT_FALSE(value(19).isEmpty());
  form->setOpenDialog([this](QWidget*) -> std::optional<QStringList> {
    EXPECT_TRUE(value(19).isEmpty());
    EXPECT_EQ(form->store().recordCount(), 0);
    EXPECT_EQ(form->grid().nameLabel(19)->text(), QStringLiteral("-Z SolarVolt"));
    return std::nullopt;
  });
  form->menus().openAction->trigger();
}

TEST_F(MainWindowTest, UnreadableFilesAndLeftOutBeaconsAreReported) {
  const QString missing = path(QStringLiteral("missing.kss"));
  const QString full = capture(QStringLiteral("full.kss"), 5);
  open({missing, full});
  EXPECT_EQ(form->statusLine()->text(),
            QDir::toNativeSeparators(missing) +
                QStringLiteral(" could not be read: No such file or directory"));
  EXPECT_EQ(form->store().recordCount(), 5);
  EXPECT_EQ(form->beaconCounter()->text(), QStringLiteral("#1 / 5"));

  const QString big = path(QStringLiteral("big.kss"));
  writeBytes(big, repeat(beaconFrame(7), RecordStore::kCapacity + 25));
  open({big});
  EXPECT_EQ(form->store().recordCount(), RecordStore::kCapacity);
  EXPECT_EQ(form->statusLine()->text(),
            QStringLiteral("25 beacons beyond the first 10000 were left out"));
}

// No second load, and no export or screenshot of a half-read load: they
// wait for its end. Stepping goes on over what has been read.
TEST_F(MainWindowTest, NoSecondLoadNorExportWhileOneRuns) {
  const QStringList files{capture(QStringLiteral("a.kss"), 3), capture(QStringLiteral("b.kss"), 3)};
  const QString other = capture(QStringLiteral("other.kss"), 9);
  const auto commands = [this] {
    return QList<bool>{
        form->menus().openAction->isEnabled(), form->menus().writeCsvAction->isEnabled(),
        form->menus().writeTlmAction->isEnabled(), form->menus().writeTableAction->isEnabled(),
        form->screenshotButton()->isEnabled()};
  };
  int seen = 0;
  QObject::connect(form->statusLine(), &QLineEdit::textChanged, form.get(), [&] {
    if (!form->isLoading()) return;
    ++seen;
    EXPECT_EQ(commands(), QList<bool>(5, false));
    form->loadFiles({other});
    form->menus().openAction->trigger();
    form->menus().writeCsvAction->trigger();
    form->menus().writeTlmAction->trigger();
    form->menus().writeTableAction->trigger();
    form->saveScreenshot();
  });
  open(files);
  EXPECT_EQ(seen, 2);
  EXPECT_EQ(form->selectionList(), files);
  EXPECT_EQ(form->store().recordCount(), 6);
  EXPECT_EQ(commands(), QList<bool>(5, true));
  EXPECT_FALSE(form->isLoading());
  EXPECT_EQ(
      QDir(dir.path())
          .entryList({QStringLiteral("*.csv"), QStringLiteral("*.tlm"), QStringLiteral("*.bmp")},
                     QDir::Files),
      QStringList());
}

TEST_F(MainWindowTest, ExitDuringALoadStopsItAndEndsTheProgram) {
  form->showInfoBox();
  const QStringList files{capture(QStringLiteral("a.kss"), 8), capture(QStringLiteral("b.kss"), 8)};
  QObject::connect(form->statusLine(), &QLineEdit::textChanged, form.get(),
                   [&](const QString& text) {
                     if (text == QDir::toNativeSeparators(files[1]))
                       QTimer::singleShot(0, form->menus().exitAction, &QAction::trigger);
                   });
  QTimer::singleShot(0, form.get(), [&] { open(files); });
  EXPECT_EQ(QApplication::exec(), 0);

  EXPECT_EQ(form->store().recordCount(), 8);
  EXPECT_FALSE(form->isVisible());
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(form->infoBox(), nullptr);
  EXPECT_TRUE(form->menus().openAction->isEnabled());
}

TEST_F(MainWindowTest, ClosingTheWindowStopsALoad) {
  const QStringList files{capture(QStringLiteral("a.kss"), 8), capture(QStringLiteral("b.kss"), 8)};
  QObject::connect(form->statusLine(), &QLineEdit::textChanged, form.get(),
                   [&](const QString& text) {
                     if (text != QDir::toNativeSeparators(files[0])) return;
                     form->close();
                     // The reader hears it at its next frame.
                     EXPECT_FALSE(form->loadDriver().onFrameDone());
                   });
  open(files);
  EXPECT_EQ(form->store().recordCount(), 0);
  EXPECT_FALSE(form->isVisible());
}

TEST_F(MainWindowTest, PointerIsBusyWhileAFileIsRead) {
  form->loadDriver().onFileStarted();
  ASSERT_NE(QApplication::overrideCursor(), nullptr);
  EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
  form->loadDriver().onFileFinished();
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);

  // Every file of a load, readable or not, gives the pointer back.
  open({capture(QStringLiteral("a.kss"), 2), path(QStringLiteral("missing.kss"))});
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);

  // A window that goes away in the middle of a file leaves no busy pointer.
  form->loadDriver().onFileStarted();
  form.reset();
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(MainWindowTest, FilesOfTheCommandLineLoadAsOneOpen) {
  open({capture(QStringLiteral("old.kss"), 40)});
  form->beaconScrollBar()->setValue(30);
  const QStringList files{capture(QStringLiteral("a.kss"), 10, 1),
                          capture(QStringLiteral("b.kss"), 10, 50)};
  form->loadFiles(files);
  EXPECT_EQ(form->selectionList(), files);
  EXPECT_EQ(form->currentInputPath(), files[1]);
  // The first file lowered the position to its 10 records.
  EXPECT_EQ(form->beaconCounter()->text(), QStringLiteral("#10 / 20"));
  EXPECT_EQ(form->chart().pointCount(), 20);
}

TEST_F(MainWindowTest, DroppedFilesLoadAsOneOpen) {
  const QStringList files{capture(QStringLiteral("a.kss"), 4, 1),
                          capture(QStringLiteral("b.kss"), 5, 9)};
  QMimeData mime;
  mime.setUrls({QUrl::fromLocalFile(files[0]), QUrl::fromLocalFile(files[1]),
                QUrl(QStringLiteral("https://example.org/c.kss"))});
  const QPoint where = form->rect().center();
  QDragEnterEvent enter(where, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(form.get(), &enter);
  ASSERT_TRUE(enter.isAccepted());
  QDropEvent drop(QPointF(where), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(form.get(), &drop);
  ASSERT_TRUE(drop.isAccepted());
  QCoreApplication::processEvents();

  EXPECT_EQ(form->selectionList(), files);
  EXPECT_EQ(form->beaconCounter()->text(), QStringLiteral("#1 / 9"));

  // Something that is not a local file is refused.
  QMimeData text;
  text.setText(QStringLiteral("hello"));
  QDragEnterEvent refused(where, Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
  refused.setAccepted(false);
  QCoreApplication::sendEvent(form.get(), &refused);
  EXPECT_FALSE(refused.isAccepted());
}

TEST_F(MainWindowTest, ReaderTextsReachTheirElements) {
  const QString file = path(QStringLiteral("texts.kss"));
  writeBytes(file, concat({textFrame("Thello from orbit"), captureBytes(3)}));
  open({file});
  open({file});
  // The message list is never cleared.
  EXPECT_EQ(form->textMessages(),
            (QStringList{QStringLiteral("hello from orbit"), QStringLiteral("hello from orbit")}));
  const QString link =
      QStringLiteral("QB7TRW-1>QZ4M-X-1>UI,?,CC - IP: UDP, Source: 192.168.1.10, Dest: 10.0.0.1");
  EXPECT_EQ(form->linkLabel()->text(), link);
  EXPECT_EQ(form->stampLabel()->text(), QStringLiteral("2014-01-19 00:01:00.000 UTC"));

  // Navigation changes the stamp but not the link summary.
  form->beaconScrollBar()->setValue(3);
  EXPECT_EQ(form->stampLabel()->text(), QStringLiteral("2014-01-19 00:03:00.000 UTC"));
  EXPECT_EQ(form->linkLabel()->text(), link);
}

TEST_F(MainWindowTest, TypedCallTextIsReplacedByTheNextRecord) {
  open({capture(QStringLiteral("a.kss"), 3)});
  QLineEdit* call = form->grid().callBox(1);
  const QString shown = call->text();
  call->setFocus();
  QTest::keyClick(call, Qt::Key_End);
  QTest::keyClicks(call, QStringLiteral("XYZ"));
  EXPECT_EQ(call->text(), shown + QStringLiteral("XYZ"));
  form->beaconScrollBar()->setValue(2);
  EXPECT_EQ(call->text(), shown);
}

TEST_F(MainWindowTest, MenuExportsReportInTheStatusLine) {
  struct Case {
    QAction* action;
    const char* extension;
  };
  const Case cases[] = {{form->menus().writeCsvAction, ".csv"},
                        {form->menus().writeTlmAction, ".tlm"},
                        {form->menus().writeTableAction, ".table.csv"}};
  for (const Case& c : cases) {
    c.action->trigger();
    EXPECT_EQ(form->statusLine()->text(), QStringLiteral("no input file"));
  }
  const QString capturePath = capture(QStringLiteral("orbit.kss"), 3);
  open({capturePath});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.extension);
    c.action->trigger();
    const QString written =
        QDir::toNativeSeparators(path(QStringLiteral("orbit") + QLatin1StringView(c.extension)));
    EXPECT_EQ(form->statusLine()->text(), written + QStringLiteral(" has been written"));
    EXPECT_TRUE(QFile::exists(written));
  }
  // The TLM file says which beacon it is of: the one shown.
  form->beaconScrollBar()->setValue(2);
  form->menus().writeTlmAction->trigger();
  QFile tlm(path(QStringLiteral("orbit.tlm")));
  ASSERT_TRUE(tlm.open(QIODevice::ReadOnly));
  EXPECT_EQ(tlm.readLine(),
            "KWEL Telemetry Decoder - TLM table of beacon #2, received 2014-01-19 00:02:00.000 "
            "UTC\r\n");
}

// Frames of the ground-station network open as captures do, whatever the
// file is called; what could not be read of them is said in the status line.
TEST_F(MainWindowTest, NetworkFramesOpenLikeCaptures) {
  Bytes beacon = beaconContent();
  setAt(beacon, 67, {128});
  const QString lines = path(QStringLiteral("frames.dat"));
  writeBytes(lines, bytesOf(networkLine("2014-01-19 10:54:15", beacon) +
                            "2014-01-19 10:54:16|not hex\r\n" +
                            networkLine("2014-01-19 10:54:17", beacon)));
  open({lines});
  EXPECT_EQ(form->store().recordCount(), 2);
  EXPECT_EQ(form->stampLabel()->text(), QStringLiteral("2014-01-19 10:54:15.000 UTC"));
  EXPECT_EQ(value(19), QStringLiteral("4.00"));
  EXPECT_EQ(form->statusLine()->text(),
            QDir::toNativeSeparators(lines) + QStringLiteral(": 1 line could not be read"));

  const QString json = path(QStringLiteral("frames.json"));
  writeBytes(json, bytesOf(R"([{"frame": ")" + hexDigits(beacon, 1) +
                           R"(", "timestamp": "2014-01-19T10:54:18.5Z"}])"));
  open({json});
  EXPECT_EQ(form->store().recordCount(), 1);
  EXPECT_EQ(form->stampLabel()->text(), QStringLiteral("2014-01-19 10:54:18.500 UTC"));
  form->menus().writeTableAction->trigger();
  EXPECT_TRUE(QFile::exists(path(QStringLiteral("frames.table.csv"))));
}

// On a full disk the status line says why, and the old files stay as they were.
TEST_F(MainWindowTest, MenuExportsOnAFullDiskSayWhyAndKeepTheOldFiles) {
  testing_support::SmallDisk disk;
  if (!disk.failure().isEmpty()) GTEST_SKIP() << disk.failure().toStdString();
  const QString capturePath = disk.path(QStringLiteral("orbit.kss"));
  writeBytes(capturePath, captureBytes(3));
  struct Case {
    QAction* action;
    QString path;
  };
  const Case cases[] = {
      {form->menus().writeCsvAction, disk.path(QStringLiteral("orbit.csv"))},
      {form->menus().writeTlmAction, disk.path(QStringLiteral("orbit.tlm"))},
      {form->menus().writeTableAction, disk.path(QStringLiteral("orbit.table.csv"))}};
  for (const Case& c : cases) {
    QFile old(c.path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly) && old.write("OLD\r\n") == 5);
  }
  ASSERT_EQ(disk.fill(), QString());
  open({capturePath});

  for (const Case& c : cases) {
    SCOPED_TRACE(c.path.toStdString());
    c.action->trigger();
    EXPECT_EQ(form->statusLine()->text(),
              QDir::toNativeSeparators(c.path) +
                  QStringLiteral(" could not be written: No space left on device"));
    QFile kept(c.path);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "OLD\r\n");
  }
  EXPECT_EQ(QDir(disk.path({})).entryList(QDir::Files | QDir::Hidden),
            (QStringList{QStringLiteral("filler"), QStringLiteral("orbit.csv"),
                         QStringLiteral("orbit.kss"), QStringLiteral("orbit.table.csv"),
                         QStringLiteral("orbit.tlm")}));
}

// No writer of the window replaces a file of the load, whatever name leads
// to it: the status line says so in red, and the file stays as it was.
TEST_F(MainWindowTest, NoExportReplacesAFileOfTheLoad) {
  Bytes beacon = beaconContent();
  setAt(beacon, 67, {128});
  const Bytes networkText = bytesOf(networkLine("2014-01-19 10:54:15", beacon));
  // The screenshot goes into the image folder as kwel_<capture's name>.bmp.
  QFile conf(path(QStringLiteral("conf.ini")));
  ASSERT_TRUE(conf.open(QIODevice::WriteOnly));
  conf.write("IMAGE_PATH=" + QFile::encodeName(dir.path()) + "/\n");
  conf.close();
  form->startUp(dir.path());
  form->chart().setSaveDialog([this](QWidget*, const QString&) -> std::optional<QString> {
    return path(QStringLiteral("pass.png"));
  });
  const auto saveMessages = [this] {
    form->menus().messagesAction->trigger();
    form->messagesWindow()->setSaveDialog(
        [this](QWidget*, const QString&) { return path(QStringLiteral("frames.dat")); });
    form->messagesWindow()->saveAs();
  };
  ASSERT_TRUE(QFile::link(path(QStringLiteral("real.kss")), path(QStringLiteral("link.csv"))));

  struct Case {
    const char* name;
    QStringList load;  // network text for names ending in ".dat" or ".csv"
    std::function<void()> write;
    QString shown;  // the name the writer was given
    QString kept;   // the file of the load that it leads to
    const char* verb;
  };
  const Case cases[] = {
      {"CSV",
       {QStringLiteral("frames.csv")},
       [&] { form->menus().writeCsvAction->trigger(); },
       QStringLiteral("frames.csv"),
       QStringLiteral("frames.csv"),
       "written"},
      {"TLM",
       {QStringLiteral("orbit.tlm")},
       [&] { form->menus().writeTlmAction->trigger(); },
       QStringLiteral("orbit.tlm"),
       QStringLiteral("orbit.tlm"),
       "written"},
      {"table",
       {QStringLiteral("orbit.table.csv"), QStringLiteral("orbit.kss")},
       [&] { form->menus().writeTableAction->trigger(); },
       QStringLiteral("orbit.table.csv"),
       QStringLiteral("orbit.table.csv"),
       "written"},
      {"CSV through a link",
       {QStringLiteral("real.kss"), QStringLiteral("link.kss")},
       [&] { form->menus().writeCsvAction->trigger(); },
       QStringLiteral("link.csv"),
       QStringLiteral("real.kss"),
       "written"},
      {"messages",
       {QStringLiteral("frames.dat")},
       saveMessages,
       QStringLiteral("frames.dat"),
       QStringLiteral("frames.dat"),
       "written"},
      {"chart",
       {QStringLiteral("pass.png")},
       [&] { form->chart().saveImageAction()->trigger(); },
       QStringLiteral("pass.png"),
       QStringLiteral("pass.png"),
       "written"},
      {"screenshot",
       {QStringLiteral("kwel_orbit.bmp"), QStringLiteral("orbit.kss")},
       [&] { form->saveScreenshot(); },
       QStringLiteral("kwel_orbit.bmp"),
       QStringLiteral("kwel_orbit.bmp"),
       "saved"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QStringList files;
    for (const QString& name : c.load) {
      const bool text = name.endsWith(u".dat") || name.endsWith(u".csv");
      writeBytes(path(name), text ? networkText : captureBytes(3));
      files.append(path(name));
    }
    open(files);
    ASSERT_GT(form->store().recordCount(), 0);
    const QByteArray before = testing_support::contentsOf(QFile::encodeName(path(c.kept)));
    const QStringList entries = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
    c.write();
    EXPECT_EQ(form->statusLine()->text(),
              QDir::toNativeSeparators(path(c.shown)) + QStringLiteral(" could not be ") +
                  QLatin1StringView(c.verb) + QStringLiteral(": it is one of the files loaded"));
    EXPECT_EQ(form->statusLine()->palette().color(QPalette::Text), kStatusErrorRed);
    EXPECT_EQ(testing_support::contentsOf(QFile::encodeName(path(c.kept))), before);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), entries)
        << "nothing else is written either";
  }
}

// The element file, the limits file, the settings and conf.ini are read as
// the load is: no export replaces them, nor does a live recording; Save of
// the limits writes its own file alone.
TEST_F(MainWindowTest, NoExportReplacesTheElementLimitsOrSettingsFile) {
  const auto copyOf = [this](const QString& from, const char* name) {
    EXPECT_TRUE(QFile::copy(from, path(QLatin1StringView(name))));
    return path(QLatin1StringView(name));
  };
  // Each named as an export of orbit.kss would be.
  const QString elements = copyOf(QStringLiteral(KWEL_SAMPLES_DIR "/kwel.tle"), "orbit.csv");
  const QString limits = path(QStringLiteral("orbit.tlm"));
  writeBytes(limits, bytesOf("parameter,red_low,yellow_low,yellow_high,red_high\nEl,,,40,60\n"));
  const QString settings = path(QStringLiteral("orbit.table.csv"));
  form->useSettings(std::make_unique<QSettings>(settings, QSettings::IniFormat));
  const QString conf = path(QStringLiteral("conf.ini"));
  writeBytes(conf, bytesOf("SCREENSHOT=YES\n"));
  form->startUp(dir.path());
  ASSERT_TRUE(form->applyOrbitChoice({elements, {}, QStringLiteral("JO62qm")}));
  ASSERT_TRUE(form->useLimitsFile(limits));
  open({capture(QStringLiteral("orbit.kss"), 3)});
  ASSERT_GT(form->store().recordCount(), 0);

  struct Case {
    const char* name;
    std::function<void()> write;
    QString target;
  };
  const Case cases[] = {
      {"CSV onto the element file", [&] { form->menus().writeCsvAction->trigger(); }, elements},
      {"TLM onto the limits file", [&] { form->menus().writeTlmAction->trigger(); }, limits},
      {"table onto the settings", [&] { form->menus().writeTableAction->trigger(); }, settings},
      {"messages onto conf.ini",
       [&] {
         form->menus().messagesAction->trigger();
         form->messagesWindow()->setSaveDialog([conf](QWidget*, const QString&) { return conf; });
         form->messagesWindow()->saveAs();
       },
       conf},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QByteArray before = testing_support::contentsOf(QFile::encodeName(c.target));
    const QStringList entries = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
    c.write();
    EXPECT_EQ(form->statusLine()->text(),
              QDir::toNativeSeparators(c.target) +
                  QStringLiteral(" could not be written: it is one of the files loaded"));
    EXPECT_EQ(testing_support::contentsOf(QFile::encodeName(c.target)), before);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), entries);
  }

  const QByteArray elementBytes = testing_support::contentsOf(QFile::encodeName(elements));
  LiveChoice recording{*parseTcpSource(QStringLiteral("127.0.0.1:1"), nullptr), elements};
  form->connectLive(recording);
  EXPECT_FALSE(form->isLive());
  EXPECT_EQ(form->statusLine()->text(),
            QStringLiteral("Not connected: %1 could not be recorded to: it is one of the files "
                           "loaded")
                .arg(QDir::toNativeSeparators(elements)));
  EXPECT_EQ(testing_support::contentsOf(QFile::encodeName(elements)), elementBytes);

  form->saveLimits();
  EXPECT_TRUE(form->statusLine()->text().endsWith(u" has been written"))
      << form->statusLine()->text().toStdString();
}

// Text from outside (an element set's name, a file's name) reaches the
// status line and its tip with its control characters shown as '?'.
TEST_F(MainWindowTest, TheStatusLineShowsNoControlCharacterFromOutside) {
  const QString elements = path(QStringLiteral("name.json"));
  writeBytes(elements, bytesOf(R"([{"OBJECT_NAME": "\u001b]0;owned\u0007\u001b[2J\u009b",
                                    "NORAD_CAT_ID": 1}])"));
  EXPECT_FALSE(form->applyOrbitChoice({elements, {}, QStringLiteral("JO62qm")}));
  EXPECT_EQ(form->statusLine()->text(),
            QStringLiteral("No orbit set: %1: object 1 (?]0;owned??[2J?): no EPOCH")
                .arg(QDir::toNativeSeparators(elements)));

  const QString missing = path(QStringLiteral("e\x1b[2J\u009b.kss"));
  open({missing, path(QStringLiteral("other\r\n.kss"))});
  const QString shown = form->statusLine()->text() + form->statusLine()->toolTip();
  EXPECT_TRUE(shown.contains(QDir::toNativeSeparators(path(QStringLiteral("e?[2J?.kss")))))
      << shown.toStdString();
  for (const QChar c : shown)
    EXPECT_TRUE(c == u'\n' || !isControlCharacter(c.unicode())) << shown.toStdString();
}

// A FIFO would keep the window waiting in open() for a writer, a device may
// never end: only regular files are opened, however they were chosen.
TEST_F(MainWindowTest, OnlyRegularFilesAreOpened) {
  const QString fifoPath = path(QStringLiteral("pipe.kss"));
  WatchedFifo fifo(QFile::encodeName(fifoPath).toStdString());
  ASSERT_TRUE(fifo.made());
  const QString deviceLink = path(QStringLiteral("device.kss"));
  ASSERT_TRUE(QFile::link(QStringLiteral("/dev/null"), deviceLink));
  const QString good = capture(QStringLiteral("good.kss"), 3);

  struct Case {
    const char* what;
    QString path;
  };
  const Case cases[] = {
      {"a FIFO", fifoPath},
      {"a device", QStringLiteral("/dev/null")},
      {"a link to a device", deviceLink},
      {"a folder", dir.path()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    form->loadFiles({c.path, good});
    EXPECT_EQ(form->statusLine()->text(),
              QDir::toNativeSeparators(c.path) + QStringLiteral(" is not a regular file"));
    EXPECT_EQ(form->store().recordCount(), 3);
    EXPECT_FALSE(form->isLoading());
  }
  // Chosen in the dialog.
  open({fifoPath});
  EXPECT_EQ(form->statusLine()->text(),
            QDir::toNativeSeparators(fifoPath) + QStringLiteral(" is not a regular file"));
  EXPECT_FALSE(fifo.wasOpened());
}

// Zeros (as from /dev/zero) or a run of FENDs hold no frame at all: the
// window still handles its events while they are read, and Exit stops the
// load there.
TEST_F(MainWindowTest, InputWithoutFramesLeavesTheWindowResponsive) {
  const Bytes beacons = repeat(beaconFrame(7), 3);
  struct Case {
    const char* what;
    std::function<void(QFile&)> fill;
  };
  const Case cases[] = {
      // Sparse: 1 GiB of zeros that take no room on the disk.
      {"zeros", [](QFile& file) { ASSERT_TRUE(file.resize(qint64{1} << 30)) << "no room"; }},
      {"FENDs",
       [](QFile& file) {
         const QByteArray fends(1 << 20, char(0xC0));
         for (int i = 0; i < 16; ++i) ASSERT_EQ(file.write(fends), fends.size());
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QString name = path(QString::fromLatin1(c.what) + QStringLiteral(".kss"));
    {
      QFile file(name);
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
      c.fill(file);
      ASSERT_TRUE(file.seek(file.size()));
      file.write(reinterpret_cast<const char*>(beacons.data()), qint64(beacons.size()));
    }
    form = std::make_unique<MainWindow>(QLocale::c());
    form->show();

    // A timer that fires whenever the window gets to handle its events: the
    // longest time between two of its turns during the load is what a user
    // waits for the window to answer. The window yields about every 16 ms,
    // also inside a block without frames, so on any machine that gap stays
    // far below the generous bound here; a reader that yields only at frames
    // would keep the window frozen for the whole file.
    QElapsedTimer clock;
    qint64 lastTurn = 0;
    qint64 longestGap = 0;
    QTimer ticker;
    ticker.setInterval(0);
    QObject::connect(&ticker, &QTimer::timeout, form.get(), [&] {
      if (!form->isLoading()) return;
      longestGap = std::max(longestGap, clock.elapsed() - lastTurn);
      lastTurn = clock.elapsed();
    });
    ticker.start();
    clock.start();
    form->loadFiles({name});
    longestGap = std::max(longestGap, clock.elapsed() - lastTurn);
    ticker.stop();
    EXPECT_EQ(form->store().recordCount(), 3);
    EXPECT_LT(longestGap, 500) << "ms without handling an event, of " << clock.elapsed() << " ms";

    // Exit soon after the file is opened, well before its end.
    form = std::make_unique<MainWindow>(QLocale::c());
    form->show();
    QObject::connect(form->statusLine(), &QLineEdit::textChanged, form.get(),
                     [&](const QString& text) {
                       if (text == QDir::toNativeSeparators(name))
                         QTimer::singleShot(1, form->menus().exitAction, &QAction::trigger);
                     });
    QTimer::singleShot(0, form.get(), [&] { form->loadFiles({name}); });
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_EQ(form->store().recordCount(), 0) << "stopped before the beacons";
    EXPECT_FALSE(form->isVisible());
    EXPECT_FALSE(form->isLoading());
  }
}

TEST_F(MainWindowTest, LeftOutBeaconsAndMessagesAreCountedInTheStatusLine) {
  constexpr int kCapacity = RecordStore::kCapacity;
  static_assert(MainWindow::kMessageCapacity == kCapacity);
  struct Case {
    int beacons;
    int messages;
    const char* status;
  };
  // Several problems: the first in the line, all in its tool tip.
  const Case cases[] = {
      {kCapacity + 1, 0, "1 beacon beyond the first 10000 was left out"},
      {1, kCapacity + 1, "1 message beyond the first 10000 was left out"},
      {kCapacity + 25, kCapacity + 3,
       "25 beacons beyond the first 10000 were left out (and 1 more)"},
      {kCapacity, kCapacity, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    Bytes bytes = repeat(beaconFrame(7), c.beacons);
    for (int i = 1; i <= c.messages; ++i) {
      const Bytes message = textFrame("Tmessage " + std::to_string(i));
      bytes.insert(bytes.end(), message.begin(), message.end());
    }
    const QString file = path(QStringLiteral("many.kss"));
    writeBytes(file, bytes);
    open({file});
    EXPECT_EQ(form->statusLine()->text(),
              *c.status ? QString::fromLatin1(c.status) : QDir::toNativeSeparators(file));
    EXPECT_EQ(form->store().recordCount(), std::min(c.beacons, kCapacity));
    if (c.messages > kCapacity && c.beacons > kCapacity) {
      EXPECT_EQ(form->statusLine()->toolTip(),
                QStringLiteral("25 beacons beyond the first 10000 were left out\n"
                               "3 messages beyond the first 10000 were left out"));
    }
    if (c.messages > 0) {
      // The first ones of the load are kept, and no more than one load keeps.
      ASSERT_EQ(form->textMessages().size(), kCapacity);
      EXPECT_EQ(form->textMessages().last(),
                QStringLiteral("message %1").arg(std::min(c.messages, kCapacity)));
      EXPECT_EQ(form->textMessages()[kCapacity - std::min(c.messages, kCapacity)],
                QStringLiteral("message 1"));
    }
  }
}

TEST_F(MainWindowTest, AConfIniLongerThan64KiBIsReadUpToThereAndSaysSo) {
  QTemporaryDir exeDir;
  QFile conf(exeDir.filePath(QStringLiteral("conf.ini")));
  ASSERT_TRUE(conf.open(QIODevice::WriteOnly));
  conf.write("SCREENSHOT=NO\r\n# " + QByteArray(70'000, 'x') + "\r\nSCREENSHOT=YES\r\n");
  conf.close();
  form->startUp(exeDir.path());
  EXPECT_TRUE(form->screenshotButton()->isHidden());
  EXPECT_EQ(form->statusLine()->text(),
            QDir::toNativeSeparators(conf.fileName()) +
                QStringLiteral(" is longer than 64 KiB: only its first 64 KiB were read"));
}

// Paths can be longer than the status line: its beginning and its end, with
// the file's name, stay in view, and the tool tip tells the whole.
TEST_F(MainWindowTest, LongStatusTextsAreShortenedInTheMiddle) {
  QLineEdit* status = form->statusLine();
  const QChar ellipsis(0x2026);
  auto expectShortened = [&](const QString& whole) {
    EXPECT_LE(QFontMetrics(status->font()).horizontalAdvance(status->text()),
              layout::textRoom(*status));
    ASSERT_TRUE(status->text().contains(ellipsis)) << status->text().size();
    EXPECT_TRUE(whole.startsWith(status->text().section(ellipsis, 0, 0)));
    EXPECT_TRUE(whole.endsWith(status->text().section(ellipsis, -1)));
    EXPECT_EQ(status->cursorPosition(), 0);
  };

  QString folder = dir.path();
  for (int i = 0; i < 4; ++i) folder += u'/' + QString(200, u'd');
  ASSERT_TRUE(QDir().mkpath(folder));
  const QString file = folder + QStringLiteral("/orbit.kss");
  writeBytes(file, captureBytes(3));
  form->loadFiles({file});
  const QString whole = QDir::toNativeSeparators(file);
  expectShortened(whole);
  EXPECT_TRUE(status->text().endsWith(QStringLiteral("orbit.kss")));
  EXPECT_EQ(status->toolTip(), whole);

  // A screenshot folder of 60,000 characters, which no file can be saved in.
  QFile conf(path(QStringLiteral("conf.ini")));
  ASSERT_TRUE(conf.open(QIODevice::WriteOnly));
  conf.write("IMAGE_PATH=" + QFile::encodeName(dir.path()) + '/' + QByteArray(60'000, 'A') + "/\n");
  conf.close();
  form->startUp(dir.path());
  QTest::mouseClick(form->screenshotButton(), Qt::LeftButton);
  const QString tip = status->toolTip();
  expectShortened(tip);
  EXPECT_TRUE(tip.startsWith(dir.path() + u'/' + QString(100, u'A')));
  EXPECT_TRUE(tip.endsWith(QStringLiteral("kwel_orbit.bmp could not be saved: File name too long")))
      << tip.right(80).toStdString();
  EXPECT_EQ(tip.size(), kLongestStatusTip);
}

}  // namespace
}  // namespace kwel::test
