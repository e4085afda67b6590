// SPDX-License-Identifier: GPL-3.0-or-later
// A live session in the window, against a loopback server: the menu, beacons
// as they arrive, following the newest or staying where the user stepped
// back, the chart, the status line (a refused connection in dark red), the
// frame and messages windows, exports, Disconnect and Open ending the
// session, the recording reopened, and the remembered connection dialog.
#include <algorithm>

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSettings>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTableWidget>

#include <QElapsedTimer>

#include "../sources/live_server.h"
#include "hostile_peer.h"
#include "live_window_fixtures.h"
#include "model/orbit_choice.h"
#include "sources/live_session.h"
#include "viewer/chart_window.h"
#include "viewer/connect_dialog.h"
#include "viewer/custom_plot.h"
#include "viewer/frame_window.h"
#include "viewer/messages_window.h"
#include "viewer/passes_window.h"
#include "viewer/sky_view.h"
#include "viewer/status_line.h"
#include "viewer/window_layout.h"
#include "window_fixtures.h"

namespace kwel {
namespace {

using test::waitUntil;

class WindowLiveTest : public test::LiveWindowTest {
 protected:
  QScrollBar* scroll() const { return form->beaconScrollBar(); }
};

TEST_F(WindowLiveTest, DisconnectIsOffUntilASessionRuns) {
  EXPECT_TRUE(form->menus().connectAction->isEnabled());
  EXPECT_FALSE(form->menus().disconnectAction->isEnabled());
}

TEST_F(WindowLiveTest, BeaconsAppearAsTheyArriveAndTheViewFollowsTheNewest) {
  const QString recording = path(QStringLiteral("pass.kss"));
  connectToServer(recording);
  EXPECT_FALSE(form->menus().connectAction->isEnabled());
  EXPECT_TRUE(form->menus().disconnectAction->isEnabled());
  EXPECT_EQ(form->statusLine()->text(),
            QStringLiteral("Connected to 127.0.0.1:%1, waiting for frames").arg(server.port()));

  server.send(test::captureBytes(5, 1), 50);
  ASSERT_TRUE(recordsArrive(5));
  EXPECT_EQ(scroll()->value(), 5);
  EXPECT_EQ(counter(), QStringLiteral("#5 / 5"));
  EXPECT_EQ(form->stampLabel()->text(), QStringLiteral("2014-01-19 00:05:00.000 UTC"));
  EXPECT_EQ(form->chartFrame()->title(), QStringLiteral("-Z SolarVolt (V)"));
  EXPECT_EQ(form->statusLine()->text(),
            QStringLiteral("Connected to 127.0.0.1:%1: 10 frames, 5 beacons received")
                .arg(server.port()));
  // The chart catches up within its redraw interval.
  ASSERT_TRUE(waitUntil([&] { return form->chart().pointCount() == 5; }));

  // Stepped back, the view stays; the counter still grows.
  scroll()->setValue(2);
  server.send(test::captureBytes(3, 6), 50);
  ASSERT_TRUE(recordsArrive(8));
  EXPECT_EQ(scroll()->value(), 2);
  EXPECT_EQ(counter(), QStringLiteral("#2 / 8"));
  EXPECT_EQ(value(19), form->panel().row(19).valueText);

  // Back at the newest, it follows again.
  scroll()->setValue(8);
  server.send(test::captureBytes(2, 9), 50);
  ASSERT_TRUE(recordsArrive(10));
  EXPECT_EQ(scroll()->value(), 10);
  EXPECT_EQ(counter(), QStringLiteral("#10 / 10"));
  ASSERT_TRUE(waitUntil([&] { return form->chart().pointCount() == 10; }));
  EXPECT_EQ(form->chart().valueAt(10), 10.0 / 32);

  // The exports work on what has arrived, beside the recording.
  form->menus().writeCsvAction->trigger();
  EXPECT_EQ(form->statusLine()->text(), QDir::toNativeSeparators(path(QStringLiteral("pass.csv"))) +
                                            QStringLiteral(" has been written"));

  const std::vector<TelemetryRecord> live = test::recordsOf(form->store());
  form->menus().disconnectAction->trigger();
  EXPECT_EQ(form->statusLine()->text(), QStringLiteral("Disconnected"));
  EXPECT_FALSE(form->isLive());
  EXPECT_TRUE(form->menus().connectAction->isEnabled());
  EXPECT_FALSE(form->menus().disconnectAction->isEnabled());

  // Reopened, the recording gives exactly the records seen live.
  open({recording});
  test::expectSameRecords(test::recordsOf(form->store()), live);
}

TEST_F(WindowLiveTest, OpenAndExitEndTheSessionWithTheRecordingComplete) {
  const QString recording = path(QStringLiteral("open.kss"));
  connectToServer(recording);
  const test::Bytes sent = test::captureBytes(4, 1);
  server.send(sent, 30);
  ASSERT_TRUE(recordsArrive(4));
  open({recording});
  EXPECT_FALSE(form->isLive());
  EXPECT_EQ(form->store().recordCount(), 4);
  EXPECT_EQ(form->liveSession()->statusText(), QStringLiteral("Disconnected"));

  const QString second = path(QStringLiteral("exit.kss"));
  connectToServer(second);
  server.send(sent, 30);
  ASSERT_TRUE(recordsArrive(4));
  form->exitProgram();
  EXPECT_FALSE(form->isLive());
  QFile file(second);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray recorded = file.readAll();
  EXPECT_EQ(test::Bytes(recorded.begin(), recorded.end()), sent);
}

// A burst of about 1.9 MB, recorded as the Connect dialog has it by default:
// the window keeps handling its events, Exit is quick, and the recording
// holds every beacon shown.
TEST_F(WindowLiveTest, AFloodWithARecordingKeepsTheWindowResponsive) {
  const test::Bytes burst = test::captureBytes(6000, 1);
  test::HostilePeer peer([&](test::PeerConnection& connection, int) {
    if (connection.send(std::string(burst.begin(), burst.end()))) connection.stayQuiet();
  });
  LiveChoice choice;
  choice.source.host = QStringLiteral("127.0.0.1");
  choice.source.port = peer.port();
  choice.recordingPath = path(QStringLiteral("flood.kss"));
  // A timer of 50 ms stands for everything the window must keep doing.
  QElapsedTimer sinceTick;
  qint64 longestGap = 0;
  QTimer tick;
  QObject::connect(&tick, &QTimer::timeout, &tick,
                   [&] { longestGap = std::max(longestGap, sinceTick.restart()); });
  form->connectLive(choice);
  ASSERT_TRUE(waitUntil([&] { return form->liveSession()->isConnected(); }));
  tick.start(50);
  sinceTick.start();
  waitUntil([&] { return form->store().recordCount() == 6000; }, 3000);
  tick.stop();
  const int shown = form->store().recordCount();
  EXPECT_GT(shown, 0);
  // Generous bounds for a loaded machine; a turn of the loop takes far less.
  EXPECT_LT(longestGap, 1000);
  QElapsedTimer closing;
  closing.start();
  form->exitProgram();
  EXPECT_LT(closing.elapsed(), 5000);
  EXPECT_FALSE(form->isLive());
  QFile file(choice.recordingPath);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray recorded = file.readAll();
  test::expectSameRecords(test::recordsOfFile(test::Bytes(recorded.begin(), recorded.end())),
                          test::recordsOf(form->store()));
}

// A lost connection stays readable while the window tries again, and so do
// the counts of what had arrived.
TEST_F(WindowLiveTest, ALostConnectionAndTheCountsStayInViewWhileRetrying) {
  connectToServer(path(QStringLiteral("pass.kss")));
  server.send(test::captureBytes(2, 1), 50);
  ASSERT_TRUE(recordsArrive(2));
  const quint16 port = server.port();
  server.stopListening();
  server.closeClient();
  // The session's texts whole, and what the line shows of them.
  QStringList statuses;
  QStringList shown;
  QList<QColor> colours;
  QObject::connect(form->liveSession(), &LiveSession::statusChanged, form.get(),
                   [&](const QString& text) {
                     statuses.append(text);
                     colours.append(form->statusLine()->palette().color(QPalette::Text));
                   });
  QObject::connect(form->statusLine(), &QLineEdit::textChanged, form.get(),
                   [&](const QString& text) { shown.append(text); });
  const auto told = [&statuses](const QString& pattern) {
    const QRegularExpression expression(pattern);
    return std::any_of(statuses.cbegin(), statuses.cend(),
                       [&](const QString& text) { return expression.match(text).hasMatch(); });
  };
  ASSERT_TRUE(waitUntil(
      [&] {
        return told(
            QStringLiteral("^Connection lost at [0-9:]+ UTC \\(.+; could not connect "
                           "again: Connection refused\\); trying again in 2 s; 4 frames, 2 "
                           "beacons received$"));
      },
      10000))
      << statuses.join(u'\n').toStdString();
  EXPECT_TRUE(told(
      QStringLiteral("^Connection lost at [0-2][0-9]:[0-5][0-9]:[0-5][0-9] UTC \\(.+\\); trying "
                     "again in 1 s; 4 frames, 2 beacons received$")))
      << statuses.join(u'\n').toStdString();
  EXPECT_TRUE(told(QStringLiteral("^Connection lost at [0-9:]+ UTC \\(.+\\); connecting to "
                                  "127\\.0\\.0\\.1:%1 again; 4 frames, 2 beacons received$")
                       .arg(port)))
      << statuses.join(u'\n').toStdString();
  // What the line shows of every text of the retry: when the loss came,
  // and the counts.
  for (const QString& text : std::as_const(shown)) {
    EXPECT_TRUE(text.startsWith(QStringLiteral("Connection lost at "))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("4 frames, 2 beacons received")))
        << text.toStdString();
  }
  // The loss stays an error while retrying: no flicker to black.
  for (const QColor& colour : std::as_const(colours)) EXPECT_EQ(colour, kStatusErrorRed);
  EXPECT_EQ(counter(), QStringLiteral("#2 / 2"));
  form->menus().disconnectAction->trigger();
}

TEST_F(WindowLiveTest, AnUnreachableSourceSaysSoAndTriesAgain) {
  quint16 closedPort = 0;
  {
    test::LiveServer closed;
    closedPort = closed.port();
  }
  LiveChoice choice;
  choice.source.host = QStringLiteral("127.0.0.1");
  choice.source.port = closedPort;
  choice.recordingPath = path(QStringLiteral("never.kss"));
  form->connectLive(choice);
  ASSERT_TRUE(waitUntil([&] {
    return form->statusLine()->text().startsWith(
        QStringLiteral("Could not connect to 127.0.0.1:%1: Connection refused; trying again in")
            .arg(closedPort));
  }));
  EXPECT_TRUE(form->isLive());
  EXPECT_EQ(form->statusLine()->palette().color(QPalette::Text), kStatusErrorRed);
  // No beacon to count, and the start hint gone while connecting.
  EXPECT_TRUE(form->beaconCounter()->text().isEmpty())
      << form->beaconCounter()->text().toStdString();
  EXPECT_FALSE(form->emptyHint()->isVisible());
  form->menus().disconnectAction->trigger();
  EXPECT_EQ(form->statusLine()->text(), QStringLiteral("Disconnected"));
  EXPECT_EQ(form->statusLine()->palette().color(QPalette::Text), QColor(0x80, 0x80, 0x80));
  // Nothing arrived, so nothing was recorded: no empty file is left behind,
  // and the window is as empty as before.
  EXPECT_FALSE(QFile::exists(choice.recordingPath));
  EXPECT_TRUE(form->emptyHint()->isVisible());
}

TEST_F(WindowLiveTest, TheFrameWindowFollowsTheNewestBeacon) {
  form->menus().frameAction->trigger();
  QLabel* caption = form->frameWindow()->caption();
  connectToServer(path(QStringLiteral("pass.kss")));
  EXPECT_EQ(caption->text(), QStringLiteral("No beacon"));
  server.send(test::captureBytes(2, 1), 50);
  ASSERT_TRUE(recordsArrive(2));
  EXPECT_TRUE(caption->text().startsWith(QStringLiteral("Beacon #2 / 2,")))
      << caption->text().toStdString();
  // Stepped back, it stays on that beacon as the count grows.
  scroll()->setValue(1);
  server.send(test::captureBytes(1, 3), 50);
  ASSERT_TRUE(recordsArrive(3));
  EXPECT_TRUE(caption->text().startsWith(QStringLiteral("Beacon #1 / 3,")))
      << caption->text().toStdString();
  form->menus().disconnectAction->trigger();
}

// Drawn with the main window's chart, at its pace, titled with the source.
TEST_F(WindowLiveTest, TheChartWindowFollowsTheStream) {
  form->menus().chartWindowAction->trigger();
  ChartWindow* window = form->chartWindow();
  ASSERT_NE(window, nullptr);
  HistoryChart& chart = window->chart();
  connectToServer(path(QStringLiteral("pass.kss")));
  EXPECT_EQ(window->windowTitle(), QStringLiteral("Chart - 127.0.0.1:%1").arg(server.port()));
  server.send(test::captureBytes(4, 1), 50);
  ASSERT_TRUE(recordsArrive(4));
  ASSERT_TRUE(waitUntil([&] { return chart.pointCount() == 4; }));
  EXPECT_EQ(chart.cursorBeacon(), 4);
  EXPECT_EQ(chart.valueAt(4), 4.0 / 32);
  // Stepped back in the chart window: the stream goes on, the view stays.
  QTest::keyClick(window->windowHandle(), Qt::Key_Home);
  server.send(test::captureBytes(2, 5), 50);
  ASSERT_TRUE(recordsArrive(6));
  ASSERT_TRUE(waitUntil([&] { return chart.pointCount() == 6; }));
  EXPECT_EQ(scroll()->value(), 1);
  EXPECT_EQ(chart.cursorBeacon(), 1);
  EXPECT_EQ(form->chart().pointCount(), 6);
  form->menus().disconnectAction->trigger();
}

// New beacons leave a zoomed chart where the user put it, in both charts;
// a chart of the whole series grows with the stream.
TEST_F(WindowLiveTest, AZoomedChartStaysWhereItIsAsBeaconsArrive) {
  form->menus().chartWindowAction->trigger();
  HistoryChart& other = form->chartWindow()->chart();
  connectToServer(path(QStringLiteral("pass.kss")));
  server.send(test::captureBytes(20, 1), 50);
  ASSERT_TRUE(recordsArrive(20));
  ASSERT_TRUE(waitUntil([&] { return form->chart().pointCount() == 20; }));
  scroll()->setValue(8);  // no longer following the newest
  const QCPRange zoomed(4.5, 12.5);
  form->chart().showKeyRange(zoomed);
  other.showKeyRange(zoomed);

  server.send(test::captureBytes(5, 21), 50);
  ASSERT_TRUE(recordsArrive(25));
  ASSERT_TRUE(waitUntil([&] { return form->chart().pointCount() == 25; }));
  for (HistoryChart* chart : {&form->chart(), &other}) {
    EXPECT_EQ(chart->plot()->xAxis->range(), zoomed);
    EXPECT_EQ(chart->beaconsInView().front(), 5);
    EXPECT_EQ(chart->beaconsInView().back(), 12);
  }

  form->chart().resetView();
  other.resetView();
  server.send(test::captureBytes(5, 26), 50);
  ASSERT_TRUE(recordsArrive(30));
  ASSERT_TRUE(waitUntil([&] { return form->chart().pointCount() == 30; }));
  for (HistoryChart* chart : {&form->chart(), &other})
    EXPECT_EQ(chart->plot()->xAxis->range(), QCPRange(0.5, 30.5));
  form->menus().disconnectAction->trigger();
}

TEST_F(WindowLiveTest, MessagesAreListedAsTheyArrive) {
  form->menus().messagesAction->trigger();
  MessageTableModel& messages = *form->messagesWindow()->model();
  connectToServer(path(QStringLiteral("pass.kss")));
  EXPECT_EQ(messages.rowCount(), 0);
  server.send(test::concat({test::stampFrame(1), test::textFrame("Tfirst")}), 50);
  ASSERT_TRUE(waitUntil([&] { return messages.rowCount() == 1; }));
  server.send(test::concat({test::captureBytes(2, 2), test::textFrame("Tsecond")}), 50);
  ASSERT_TRUE(waitUntil([&] { return messages.rowCount() == 2; }));
  auto at = [&](int row, int column) { return messages.index(row, column).data().toString(); };
  EXPECT_EQ(at(0, MessageTableModel::StampColumn), QStringLiteral("2014-01-19 00:01:00.000 UTC"));
  EXPECT_EQ(at(0, MessageTableModel::TextColumn), QStringLiteral("first"));
  EXPECT_EQ(at(1, MessageTableModel::StampColumn), QStringLiteral("2014-01-19 00:03:00.000 UTC"));
  EXPECT_EQ(at(1, MessageTableModel::TextColumn), QStringLiteral("second"));
  form->menus().disconnectAction->trigger();
  EXPECT_EQ(messages.rowCount(), 2);
}

// "Connect..." starts from the choice kept in the window's own settings and
// keeps the new one there, not in the program's default settings.
TEST_F(WindowLiveTest, ConnectKeepsItsChoiceInTheWindowsSettings) {
  const QString file = path(QStringLiteral("settings.ini"));
  {
    QSettings seeded(file, QSettings::IniFormat);
    LiveChoice kept;
    kept.source.host = QStringLiteral("127.0.0.1");
    kept.source.port = 8123;
    rememberLiveChoice(seeded, kept);
  }
  form->useSettingsFile(file);
  LiveChoice chosen;
  chosen.source.host = QStringLiteral("127.0.0.1");
  chosen.source.port = server.port();
  std::optional<LiveChoice> offered;
  form->setConnectDialog([&](QWidget*, const LiveChoice& last) {
    offered = last;
    return chosen;
  });

  form->menus().connectAction->trigger();
  ASSERT_TRUE(offered);
  EXPECT_EQ(offered->source.port, 8123);
  EXPECT_TRUE(offered->recordingPath.isEmpty()) << "kept without a recording";
  form->menus().disconnectAction->trigger();

  offered.reset();
  form->menus().connectAction->trigger();
  ASSERT_TRUE(offered);
  EXPECT_EQ(offered->source.port, server.port());
  form->menus().disconnectAction->trigger();
}

// With an orbit the status counts down to the next pass each second, and
// an orbit set during the session gives the beacons arriving afterwards
// computed values.
TEST_F(WindowLiveTest, TheStatusCountsDownToTheNextPass) {
  const OrbitReading reading = readOrbitChoice(sampleOrbit());
  ASSERT_TRUE(reading.ok());
  const std::optional<Pass> pass = sampleOrbitsFirstPass();
  ASSERT_TRUE(pass);
  std::int64_t now = pass->aosMs - (3600 + 23 * 60 + 45) * 1000;
  form->setClock([&now] { return now; });

  // Beacons without station frames, stamped as they arrive.
  const auto beacons = [](int first) {
    return test::concat({test::beaconFrame(first), test::beaconFrame(first + 1)});
  };
  connectToServer({});
  server.send(beacons(1), 50);
  ASSERT_TRUE(recordsArrive(2));
  EXPECT_EQ(form->store().recordAt(2)->stationOrigin, StationOrigin::None);
  EXPECT_TRUE(form->livePassText().isEmpty());

  ASSERT_TRUE(form->applyOrbitChoice(sampleOrbit()));
  const QString next =
      QStringLiteral("next pass in 01:23:45, max %1°").arg(std::lround(pass->maxElevationDeg));
  // Searched off the window's thread, the pass is shown once found.
  EXPECT_EQ(form->livePassText(), QStringLiteral("searching for the next pass"));
  ASSERT_TRUE(waitUntil([&] { return form->livePassText() == next; }))
      << form->livePassText().toStdString();
  EXPECT_TRUE(form->statusLine()->text().endsWith(QStringLiteral("; ") + next))
      << form->statusLine()->text().toStdString();
  server.send(beacons(3), 50);
  ASSERT_TRUE(recordsArrive(4));
  EXPECT_EQ(form->store().recordAt(2)->stationOrigin, StationOrigin::None);
  EXPECT_EQ(form->store().recordAt(4)->stationOrigin, StationOrigin::Orbit);

  // A second later the clock stands in the pass.
  now = pass->losMs - (5 * 60 + 12) * 1000;
  ASSERT_TRUE(waitUntil([&] {
    return form->statusLine()->text().endsWith(QStringLiteral("; in pass, LOS in 05:12"));
  })) << form->statusLine()->text().toStdString();

  // The Passes window: the pass under way, where the satellite is now, and
  // the beacons as they arrive.
  form->menus().passesAction->trigger();
  PassesWindow& passes = *form->passesWindow();
  ASSERT_TRUE(waitUntil([&] { return !passes.isSearching(); }));
  ASSERT_GE(passes.table()->rowCount(), 1);
  EXPECT_NEAR(static_cast<double>(passes.passes().front().pass.losMs),
              static_cast<double>(pass->losMs), 1000);
  ASSERT_TRUE(waitUntil([&] { return passes.skyView()->pass().hasNow; }));
  const SkyAnswer sky = reading.context->at(now);
  EXPECT_NEAR(passes.skyView()->pass().now.azimuthDeg, sky.position.azimuthDeg, 1e-9);
  EXPECT_TRUE(passes.skyView()->pass().beacons.empty());
  server.send(beacons(5), 50);
  ASSERT_TRUE(recordsArrive(6));
  ASSERT_EQ(passes.skyView()->pass().beacons.size(), 2U);
  EXPECT_EQ(passes.skyView()->pass().beacons[1].number, 6);
  EXPECT_TRUE(passes.skyView()->pass().beacons[1].computed);
  EXPECT_EQ(passes.table()->item(0, PassesWindow::BeaconsColumn)->text(), QStringLiteral("2"));

  // An export's notice is not overwritten by the countdown.
  form->menus().writeTableAction->trigger();
  const QString written = form->statusLine()->text();
  now += 1000;
  QTest::qWait(1300);
  EXPECT_EQ(form->statusLine()->text(), written);

  // Ended, the countdown goes; what the orbit met stays (beacons 3 and 4
  // arrived an hour before the pass, below the horizon).
  form->menus().disconnectAction->trigger();
  const QString ended = form->statusLine()->text();
  EXPECT_TRUE(ended.startsWith(QStringLiteral("Disconnected; "))) << ended.toStdString();
  EXPECT_FALSE(ended.contains(QStringLiteral("pass"))) << ended.toStdString();
  EXPECT_TRUE(form->livePassText().isEmpty());
}

TEST(ConnectDialog, TheChoiceIsRememberedAndTheRecordingNamedByTheTime) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  QSettings settings(folder.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);

  const LiveChoice first = rememberedLiveChoice(settings, folder.path());
  EXPECT_EQ(first.source.kind, LiveSource::Kind::Tcp);
  EXPECT_EQ(first.source.name(), QStringLiteral("127.0.0.1:8001"));
  EXPECT_TRUE(QFileInfo(first.recordingPath)
                  .fileName()
                  .contains(QRegularExpression(QStringLiteral("^kwel-live-\\d{8}-\\d{6}\\.kss$"))))
      << first.recordingPath.toStdString();
  EXPECT_EQ(QFileInfo(first.recordingPath).absolutePath(),
            QFileInfo(folder.path()).absoluteFilePath());
  EXPECT_EQ(defaultRecordingPath(QStringLiteral("/data"),
                                 QDateTime(QDate(2014, 1, 19), QTime(12, 34, 56))),
            QStringLiteral("/data/kwel-live-20140119-123456.kss"));

  // Chosen in the dialog: an SDR decoder's port, then a serial TNC.
  ConnectDialog dialog(first);
  dialog.hostEdit()->setText(QStringLiteral("127.0.0.1"));
  dialog.portBox()->setValue(8100);
  std::optional<LiveChoice> chosen = dialog.choice();
  ASSERT_TRUE(chosen);
  EXPECT_EQ(chosen->source.name(), QStringLiteral("127.0.0.1:8100"));
  dialog.serialButton()->setChecked(true);
  dialog.deviceBox()->setEditText(QStringLiteral("/dev/ttyUSB0"));
  dialog.baudBox()->setEditText(QStringLiteral("1200"));
  dialog.recordingEdit()->setText(folder.filePath(QStringLiteral("sub/pass.kss")));
  chosen = dialog.choice();
  ASSERT_TRUE(chosen);
  rememberLiveChoice(settings, *chosen);

  const LiveChoice again = rememberedLiveChoice(settings, QStringLiteral("/elsewhere"));
  EXPECT_EQ(again.source.kind, LiveSource::Kind::Serial);
  EXPECT_EQ(again.source.device, QStringLiteral("/dev/ttyUSB0"));
  EXPECT_EQ(again.source.baudRate, 1200);
  EXPECT_EQ(again.source.port, 8100);
  EXPECT_EQ(QFileInfo(again.recordingPath).absolutePath(), folder.filePath(QStringLiteral("sub")));

  // A long recording path is read whole, and named in full by its tip.
  const QString longPath =
      folder.filePath(QStringLiteral("ground station/recordings of the club/2014/january/"
                                     "kwel-live-20140119-104512.kss"));
  for (const QString& recording : {longPath, QStringLiteral("/a.kss")}) {
    SCOPED_TRACE(recording.toStdString());
    ConnectDialog shown(LiveChoice{again.source, recording});
    shown.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&shown));
    QLineEdit& field = *shown.recordingEdit();
    EXPECT_LT(field.fontMetrics().horizontalAdvance(field.text()), layout::textRoom(field));
    EXPECT_EQ(field.toolTip(), QDir::toNativeSeparators(recording));
  }

  // A wrong field keeps the dialog open and says why.
  ConnectDialog wrong(again);
  wrong.baudBox()->setEditText(QStringLiteral("fast"));
  EXPECT_FALSE(wrong.choice());
  wrong.accept();
  EXPECT_NE(wrong.result(), QDialog::Accepted);
}

}  // namespace
}  // namespace kwel
