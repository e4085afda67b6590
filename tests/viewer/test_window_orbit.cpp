// SPDX-License-Identifier: GPL-3.0-or-later
// The orbit in the window: the station and orbit dialog with good and bad
// input, the choice remembered and read again at start-up, computed Az, El
// and Illum in italics with their elements' epoch, the Passes window of a
// load, the sky view (a click, the tool tip, its image) and the live
// countdown to the next pass.
#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QFile>
#include <QHelpEvent>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSettings>
#include <QSvgRenderer>
#include <QTableWidget>
#include <QTimer>
#include <QToolTip>

#include "model/live_pass_status.h"
#include "viewer/orbit_dialog.h"
#include "viewer/passes_window.h"
#include "viewer/sky_view.h"
#include "window_fixtures.h"

namespace kwel {
namespace {

const QString kSdrPass = QStringLiteral(KWEL_SAMPLES_DIR "/sdr-pass.kss");
const QString kOnePass = QStringLiteral(KWEL_SAMPLES_DIR "/one-pass.kss");
const QString kElements = QStringLiteral(KWEL_SAMPLES_DIR "/kwel.tle");
const QString kEpochTip = QStringLiteral("computed from the elements of 2026-10-16 12:00:00 UTC");

QByteArray readAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The dialog filled in and confirmed with OK, as a person would.
struct DialogOutcome {
  bool accepted = false;
  QString messages;
};
DialogOutcome fillAndConfirm(OrbitDialog& dialog, const OrbitChoice& choice) {
  dialog.elementPathEdit()->setText(choice.elementPath);
  dialog.satelliteEdit()->setText(choice.satellite);
  dialog.stationEdit()->setText(choice.stationText);
  QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
  return {dialog.result() == QDialog::Accepted, dialog.messages()->text()};
}

class WindowOrbitTest : public test::WindowTest {
 protected:
  void SetUp() override {
    test::WindowTest::SetUp();
    settingsPath = path(QStringLiteral("viewer.ini"));
    form->useSettings(std::make_unique<QSettings>(settingsPath, QSettings::IniFormat));
  }

  // "File" > "Station and Orbit..." through the real dialog.
  void chooseOrbit(const OrbitChoice& choice) {
    form->setOrbitDialog([choice](QWidget* parent, const OrbitChoice& current) {
      OrbitDialog dialog(current, parent);
      const DialogOutcome outcome = fillAndConfirm(dialog, choice);
      EXPECT_TRUE(outcome.accepted) << outcome.messages.toStdString();
      return outcome.accepted ? std::optional(dialog.choice()) : std::nullopt;
    });
    form->menus().orbitAction->trigger();
  }
  void chooseSampleOrbit() { chooseOrbit({kElements, {}, QStringLiteral("JO62qm")}); }

  // "View" > "Passes", once its search has ended.
  PassesWindow& passes() {
    form->menus().passesAction->trigger();
    EXPECT_NE(form->passesWindow(), nullptr);
    EXPECT_TRUE(searchEnds(*form->passesWindow()));
    return *form->passesWindow();
  }
  static bool searchEnds(const PassesWindow& window) {
    return QTest::qWaitFor([&window] { return !window.isSearching(); }, 60000);
  }

  QString settingsPath;
};

TEST(OrbitDialogTest, ReadsTheFieldsAndShowsWhatIsWrong) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QByteArray good = readAll(kElements);
  ASSERT_FALSE(good.isEmpty());
  QList<QByteArray> lines = good.split('\n');
  // The first element line with another checksum digit, then with a letter
  // in its inclination field.
  QByteArray checksum = good;
  QByteArray line1 = lines[1];
  line1[68] = line1[68] == '0' ? '1' : '0';
  checksum.replace(lines[1], line1);
  QByteArray malformed = good;
  QByteArray line2 = lines[2];
  line2[9] = 'x';
  malformed.replace(lines[2], line2);
  const auto write = [&dir](const char* name, const QByteArray& bytes) {
    const QString file = dir.filePath(QLatin1StringView(name));
    QFile out(file);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes);
    return file;
  };
  const QString checksumFile = write("checksum.tle", checksum);
  const QString malformedFile = write("malformed.tle", malformed);
  const QString missing = dir.filePath(QStringLiteral("missing.tle"));

  struct Case {
    const char* what;
    OrbitChoice choice;
    bool accepted;
    QStringList said;  // in the dialog's messages, in this order
  };
  const Case cases[] = {
      {"elements and a locator", {kElements, {}, QStringLiteral("JO62qm")}, true, {}},
      {"by name, degrees and altitude",
       {kElements, QStringLiteral("KWEL"), QStringLiteral("52.5,13.4,35")},
       true,
       {}},
      {"no element file: no orbit", {{}, {}, {}}, true, {}},
      {"latitude beyond 90",
       {kElements, {}, QStringLiteral("95,10")},
       false,
       {QStringLiteral("station '95,10'")}},
      {"a malformed locator",
       {kElements, {}, QStringLiteral("JO6")},
       false,
       {QStringLiteral("station 'JO6'")}},
      {"no station", {kElements, {}, {}}, false, {QStringLiteral("station ''")}},
      {"a missing file",
       {missing, {}, QStringLiteral("JO62qm")},
       false,
       {QDir::toNativeSeparators(missing)}},
      {"a satellite the file lacks",
       {kElements, QStringLiteral("NOPE"), QStringLiteral("JO62qm")},
       false,
       {QStringLiteral("NOPE")}},
      {"a malformed field",
       {malformedFile, {}, QStringLiteral("JO62qm")},
       false,
       {QStringLiteral("line 3, column")}},
      {"a wrong checksum loads with a warning",
       {checksumFile, {}, QStringLiteral("JO62qm")},
       true,
       {QStringLiteral("warning: "), QStringLiteral("line 2"), QStringLiteral("checksum")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    OrbitDialog dialog(OrbitChoice{});
    const DialogOutcome outcome = fillAndConfirm(dialog, c.choice);
    EXPECT_EQ(outcome.accepted, c.accepted);
    qsizetype from = 0;
    for (const QString& part : c.said) {
      from = outcome.messages.indexOf(part, from);
      EXPECT_GE(from, 0) << part.toStdString() << " in " << outcome.messages.toStdString();
    }
    if (c.said.isEmpty()) {
      EXPECT_TRUE(outcome.messages.isEmpty()) << outcome.messages.toStdString();
    }
  }
}

TEST_F(WindowOrbitTest, TheOrbitComputesTheLoadsStationValuesInItalics) {
  open({kSdrPass});
  ASSERT_EQ(form->store().recordCount(), 57);
  form->beaconScrollBar()->setValue(20);
  for (const int row : {100, 101, 102}) {
    EXPECT_EQ(value(row), QStringLiteral("0")) << row;
    EXPECT_FALSE(form->grid().isComputed(row));
  }

  chooseSampleOrbit();
  // Read again with the orbit, the same beacon in view.
  ASSERT_EQ(form->store().recordCount(), 57);
  EXPECT_EQ(form->beaconScrollBar()->value(), 20);
  for (const int row : {100, 101, 102}) {
    SCOPED_TRACE(row);
    EXPECT_NE(value(row), QStringLiteral("0"));
    EXPECT_TRUE(form->grid().isComputed(row));
    EXPECT_TRUE(form->grid().valueBox(row)->font().italic());
    EXPECT_TRUE(form->grid().valueBox(row)->toolTip().endsWith(kEpochTip))
        << form->grid().valueBox(row)->toolTip().toStdString();
  }
  EXPECT_GT(form->store().recordAt(20)->values[101], 0);
  // Received values are not touched: the other rows are upright.
  EXPECT_FALSE(form->grid().valueBox(19)->font().italic());
  EXPECT_TRUE(form->statusLine()->text().startsWith(
      QStringLiteral("Az, El and Illum of 57 beacons computed from the elements of KWEL")))
      << form->statusLine()->text().toStdString();

  // Station frames keep their values, upright.
  open({kOnePass});
  ASSERT_GT(form->store().recordCount(), 0);
  form->beaconScrollBar()->setValue(form->store().recordCount() / 2);
  EXPECT_EQ(form->store().recordAt(form->beaconScrollBar()->value())->stationOrigin,
            StationOrigin::Station);
  for (const int row : {100, 101, 102}) {
    EXPECT_FALSE(form->grid().isComputed(row)) << row;
    EXPECT_FALSE(form->grid().valueBox(row)->font().italic()) << row;
  }

  // No element file: no orbit, and the load reads as it did.
  chooseOrbit({});
  EXPECT_EQ(form->orbit(), nullptr);
  open({kSdrPass});
  form->beaconScrollBar()->setValue(20);
  EXPECT_EQ(value(101), QStringLiteral("0"));
  EXPECT_FALSE(form->grid().isComputed(101));
}

TEST_F(WindowOrbitTest, TheChoiceIsRememberedAndReadAtStartUp) {
  chooseOrbit({kElements, QStringLiteral("99042"), QStringLiteral("JO62qm")});
  ASSERT_NE(form->orbit(), nullptr);
  form.reset();
  {
    QSettings settings(settingsPath, QSettings::IniFormat);
    EXPECT_EQ(settings.value(QStringLiteral("orbit/station")).toString(), QStringLiteral("JO62qm"));
    EXPECT_EQ(settings.value(QStringLiteral("orbit/satellite")).toString(),
              QStringLiteral("99042"));
  }

  MainWindow again(QLocale::c());
  again.useSettings(std::make_unique<QSettings>(settingsPath, QSettings::IniFormat));
  ASSERT_NE(again.orbit(), nullptr);
  EXPECT_EQ(again.orbit()->elements().catalogueNumber, 99042);
  again.loadFiles({kSdrPass});
  EXPECT_EQ(again.store().recordAt(1)->stationOrigin, StationOrigin::Orbit);

  // A remembered file gone since: the status line says so, no box, no orbit.
  {
    QSettings settings(settingsPath, QSettings::IniFormat);
    settings.setValue(QStringLiteral("orbit/elementPath"), path(QStringLiteral("gone.tle")));
  }
  MainWindow gone(QLocale::c());
  gone.useSettings(std::make_unique<QSettings>(settingsPath, QSettings::IniFormat));
  EXPECT_EQ(gone.orbit(), nullptr);
  EXPECT_TRUE(gone.statusLine()->text().startsWith(QStringLiteral("No orbit set: ")))
      << gone.statusLine()->text().toStdString();
  EXPECT_EQ(gone.statusLine()->palette().color(QPalette::Text), kStatusErrorRed);
  gone.loadFiles({kSdrPass});
  EXPECT_EQ(gone.store().recordAt(1)->stationOrigin, StationOrigin::None);
}

TEST_F(WindowOrbitTest, WithoutAnOrbitThePassesWindowOffersTheDialog) {
  PassesWindow& window = passes();
  EXPECT_TRUE(window.noOrbitLabel()->isVisible());
  EXPECT_TRUE(window.noOrbitLabel()->text().contains(QStringLiteral("No orbit is set")));
  bool asked = false;
  form->setOrbitDialog([&asked](QWidget*, const OrbitChoice&) {
    asked = true;
    return std::optional(OrbitChoice{kElements, {}, QStringLiteral("JO62qm")});
  });
  QTest::mouseClick(window.orbitButton(), Qt::LeftButton);
  EXPECT_TRUE(asked);
  EXPECT_FALSE(window.noOrbitLabel()->isVisible());
  ASSERT_TRUE(searchEnds(window));
  // From now: the next three days.
  EXPECT_GE(window.table()->rowCount(), 3);
}

TEST_F(WindowOrbitTest, ThePassesOfTheLoadWithItsBeacons) {
  chooseSampleOrbit();
  open({kSdrPass});
  PassesWindow& window = passes();
  ASSERT_EQ(window.table()->rowCount(), 1);
  const auto cell = [&](int column) { return window.table()->item(0, column)->text(); };
  // As kwel-decode --passes --tle samples/kwel.tle --station JO62qm prints it.
  EXPECT_EQ(cell(PassesWindow::DurationColumn), QStringLiteral("11:43"));
  EXPECT_EQ(cell(PassesWindow::AosUtcColumn), QStringLiteral("2026-10-17 09:04:13"));
  EXPECT_EQ(cell(PassesWindow::AosAzimuthColumn), QStringLiteral("15.6°"));
  EXPECT_EQ(cell(PassesWindow::MaxTimeColumn), QStringLiteral("2026-10-17 09:10:05"));
  EXPECT_EQ(cell(PassesWindow::MaxElevationColumn), QStringLiteral("65.7°"));
  EXPECT_EQ(cell(PassesWindow::LosUtcColumn), QStringLiteral("2026-10-17 09:15:56"));
  EXPECT_EQ(cell(PassesWindow::LosAzimuthColumn), QStringLiteral("188.4°"));
  EXPECT_EQ(cell(PassesWindow::BeaconsColumn), QStringLiteral("57"));
  EXPECT_FALSE(cell(PassesWindow::SunlitColumn).isEmpty());
  EXPECT_FALSE(cell(PassesWindow::AosLocalColumn).isEmpty());
  EXPECT_EQ(window.skyView()->pass().beacons.size(), 57U);
  EXPECT_GT(window.skyView()->pass().track.size(), 100U);

  // A minimum elevation above the pass's highest leaves none; it is remembered.
  window.minElevationBox()->setValue(89);
  ASSERT_TRUE(searchEnds(window));
  EXPECT_EQ(window.table()->rowCount(), 0);
  EXPECT_TRUE(window.skyView()->pass().beacons.empty());
  EXPECT_EQ(QSettings(settingsPath, QSettings::IniFormat)
                .value(QStringLiteral("orbit/minElevation"))
                .toDouble(),
            89);
}

// A year of passes takes seconds to search: the window keeps turning its
// event loop meanwhile and says that it searches, a newer search replaces
// one under way, and the program closes at once in the middle of one.
TEST_F(WindowOrbitTest, PassesAreSearchedOffTheWindowsThread) {
  chooseSampleOrbit();
  const std::int64_t epochMs = form->orbit()->epochUnixMs();
  form->setClock([epochMs] { return epochMs; });
  PassesWindow& window = passes();
  window.setPassDays(366);
  // A timer of 50 ms stands for everything the window must keep doing.
  QElapsedTimer sinceTick;
  qint64 longestGap = 0;
  QTimer tick;
  QObject::connect(&tick, &QTimer::timeout, &tick,
                   [&] { longestGap = std::max(longestGap, sinceTick.restart()); });
  tick.start(50);
  sinceTick.start();
  // The Up key in "Minimum elevation", among the timer's turns.
  bool searching = false;
  QString note;
  QTimer::singleShot(100, &window, [&] {
    QTest::keyClick(window.minElevationBox(), Qt::Key_Up);
    searching = window.isSearching();
    note = window.searchNote()->isVisible() ? window.searchNote()->text() : QString();
  });
  QTest::qWait(1200);
  tick.stop();
  EXPECT_TRUE(searching);
  EXPECT_EQ(note, QStringLiteral("Searching passes..."));
  // Generous bounds for a loaded machine; a turn of the loop takes far less.
  EXPECT_LT(longestGap, 500);

  // The year's search gives way to a day's at 10°: only that one's passes
  // are listed.
  window.setPassDays(1);
  window.minElevationBox()->setValue(10);
  ASSERT_TRUE(searchEnds(window));
  EXPECT_FALSE(window.searchNote()->isVisible());
  std::vector<std::int64_t> expected;
  for (const Pass& pass : form->orbit()->passes(upcomingPassSearch(epochMs, 1, 10)))
    if (pass.losMs > epochMs) expected.push_back(pass.aosMs);
  ASSERT_FALSE(expected.empty());
  std::vector<std::int64_t> listed;
  for (const ListedPass& pass : window.passes()) listed.push_back(pass.pass.aosMs);
  EXPECT_EQ(listed, expected);
  EXPECT_EQ(window.table()->rowCount(), static_cast<int>(expected.size()));
  EXPECT_EQ(window.heading()->text(), QStringLiteral("Passes of the next 1 days"));

  // Closed in the middle of a year's search.
  window.setPassDays(366);
  window.minElevationBox()->setValue(20);
  ASSERT_TRUE(window.isSearching());
  QTest::qWait(200);
  QElapsedTimer closing;
  closing.start();
  form.reset();
  EXPECT_LT(closing.elapsed(), 2000);
}

// What a search met is said above the table in kwel-decode's words: old
// elements, times the orbit has no answer for, and nothing when all is well.
TEST_F(WindowOrbitTest, WhatTheSearchMetIsSaidAboveTheTable) {
  chooseSampleOrbit();
  const std::int64_t epochMs = form->orbit()->epochUnixMs();
  std::int64_t now = epochMs;
  form->setClock([&now] { return now; });
  PassesWindow& window = passes();
  struct Case {
    const char* when;
    std::int64_t nowMs;
    const char* said;  // a pattern for the whole note; none: no note
  };
  constexpr std::int64_t kYearMs = 36525LL * 24 * 3600 * 1000 / 100;
  const Case cases[] = {
      {"30 years on", epochMs + 30 * kYearMs,
       R"(^\d+ passes lie more than 14 days from the elements' epoch \(up to 109\d\d days\): old )"
       R"(elements\?$)"},
      {"at the end of 9999", 253402300799000,
       R"(^the elements give no orbit at any time searched \(time too far from the epoch of the )"
       R"(elements\)$)"},
      {"at the epoch", epochMs, nullptr},
  };
  double minElevation = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.when);
    now = c.nowMs;
    minElevation = minElevation == 0 ? 1 : 0;
    window.minElevationBox()->setValue(minElevation);
    ASSERT_TRUE(searchEnds(window));
    EXPECT_EQ(window.searchNote()->isVisible(), c.said != nullptr);
    if (c.said)
      EXPECT_TRUE(QRegularExpression(QString::fromLatin1(c.said))
                      .match(window.searchNote()->text())
                      .hasMatch())
          << window.searchNote()->text().toStdString();
  }
}

TEST_F(WindowOrbitTest, TheSkyViewShowsTheBeaconClickedAndSavesItsImage) {
  chooseSampleOrbit();
  open({kSdrPass});
  PassesWindow& window = passes();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  SkyView& sky = *window.skyView();
  ASSERT_EQ(sky.pass().beacons.size(), 57U);
  const SkyBeacon beacon = sky.pass().beacons[30];
  EXPECT_TRUE(beacon.computed);
  const QPointF dot = SkyView::placeOf(beacon.at, sky.rect());

  // Hovering names it.
  const QString tip = sky.toolTipAt(dot);
  EXPECT_TRUE(tip.startsWith(QStringLiteral("Beacon %1, %2").arg(beacon.number).arg(beacon.stamp)))
      << tip.toStdString();
  QHelpEvent help(QEvent::ToolTip, dot.toPoint(), sky.mapToGlobal(dot.toPoint()));
  QApplication::sendEvent(&sky, &help);
  EXPECT_EQ(QToolTip::text(), tip);
  EXPECT_TRUE(sky.toolTipAt(QPointF(2, 2)).isEmpty());

  // A click shows it in the main window.
  form->beaconScrollBar()->setValue(1);
  QTest::mouseClick(&sky, Qt::LeftButton, {}, dot.toPoint());
  EXPECT_EQ(form->beaconScrollBar()->value(), beacon.number);
  EXPECT_EQ(form->stampLabel()->text(), beacon.stamp);

  // Saved as PNG and SVG.
  QString chosen;
  window.setSaveDialog([&chosen](QWidget*, const QString&) { return std::optional(chosen); });
  for (const char* name : {"sky.png", "sky.svg"}) {
    chosen = path(QLatin1StringView(name));
    QTest::mouseClick(window.saveButton(), Qt::LeftButton);
    EXPECT_EQ(form->statusLine()->text(),
              QDir::toNativeSeparators(chosen) + QStringLiteral(" has been written"));
  }
  const QImage image(path(QStringLiteral("sky.png")));
  EXPECT_EQ(image.size(), sky.size());
  QSvgRenderer svg(path(QStringLiteral("sky.svg")));
  EXPECT_TRUE(svg.isValid());
  // A file that cannot be written: the status says why, the old one stays.
  const QByteArray old = readAll(path(QStringLiteral("sky.png")));
  chosen = path(QStringLiteral("sky.png")) + QStringLiteral("/inside.png");
  QTest::mouseClick(window.saveButton(), Qt::LeftButton);
  EXPECT_TRUE(form->statusLine()->text().startsWith(QDir::toNativeSeparators(chosen) +
                                                    QStringLiteral(" could not be written: ")))
      << form->statusLine()->text().toStdString();
  EXPECT_EQ(readAll(path(QStringLiteral("sky.png"))), old);
}

// The countdown of a live session, fed a clock.
TEST(LivePassStatusTest, CountsDownToTheNextPassAndSearchesOncePerPass) {
  const OrbitReading reading = readOrbitChoice({kElements, {}, QStringLiteral("JO62qm")});
  ASSERT_TRUE(reading.ok());
  const OrbitContext& context = *reading.context;
  const std::optional<Pass> pass = context.currentOrNextPass(context.epochUnixMs(), 0);
  ASSERT_TRUE(pass);
  int searched = 0;
  LivePassStatus status(context, 0, [&searched] { ++searched; });
  const std::int64_t before = pass->aosMs - (3600 + 23 * 60 + 45) * 1000;
  const QString max = QString::number(std::lround(pass->maxElevationDeg));
  // The search runs off this thread; its end is told.
  EXPECT_EQ(status.textAt(before), QStringLiteral("searching for the next pass"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return searched == 1; }, 60000));
  EXPECT_EQ(status.textAt(before), QStringLiteral("next pass in 01:23:45, max %1°").arg(max));
  EXPECT_EQ(status.textAt(pass->losMs - (5 * 60 + 12) * 1000),
            QStringLiteral("in pass, LOS in 05:12"));
  EXPECT_EQ(status.searches(), 1);
  // After its LOS the next pass is searched for once.
  EXPECT_EQ(status.textAt(pass->losMs + 1000), QStringLiteral("searching for the next pass"));
  EXPECT_EQ(status.textAt(pass->losMs + 1500), QStringLiteral("searching for the next pass"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return searched == 2; }, 60000));
  const QString after = status.textAt(pass->losMs + 2000);
  EXPECT_TRUE(after.startsWith(QStringLiteral("next pass in "))) << after.toStdString();
  EXPECT_EQ(status.searches(), 2);
}

}  // namespace
}  // namespace kwel
