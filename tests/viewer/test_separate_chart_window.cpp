// SPDX-License-Identifier: GPL-3.0-or-later
// The chart window (View > Chart Window, Ctrl+K) beside the real main
// window: opened with its title, as large as it is made while the main
// window keeps its size, drawn as the main window's chart is after every
// change, zoomed and panned with it either way, a click and the keys in it
// stepping the main window's beacons,
// and its place and open state remembered in the window's settings file.
#include <cstdlib>

#include <QCheckBox>
#include <QGroupBox>
#include <QMenu>
#include <QScreen>
#include <QScrollBar>
#include <QSettings>
#include <QSignalSpy>
#include <QWheelEvent>

#include "viewer/chart_window.h"
#include "viewer/custom_plot.h"
#include "window_fixtures.h"

QT_BEGIN_NAMESPACE
// Failures show the texts.
inline void PrintTo(const QString& text, std::ostream* out) {
  *out << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE

namespace kwel::test {
namespace {

class SeparateChartWindowTest : public SettingsWindowTest {
 protected:
  // The user quits, and starts the program again.
  void quitAndRestart() { restart(true); }

  void pressCtrlK() { QTest::keyClick(form->windowHandle(), Qt::Key_K, Qt::ControlModifier); }

  ChartWindow* window() const { return form->chartWindow(); }
  // The chart window's chart; the window must be open.
  HistoryChart& own() const { return window()->chart(); }

  // Opens the chart window with Ctrl+K and waits until it is shown.
  void openChartWindow() {
    // The key reaches the window that is active, as it would a person's.
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    pressCtrlK();
    ASSERT_NE(window(), nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window()));
    window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window()));
    own().plot()->replot(QCustomPlot::rpImmediateRefresh);
  }

  void clickBeacon(HistoryChart& chart, int beacon) {
    QCustomPlot* plot = chart.plot();
    plot->replot(QCustomPlot::rpImmediateRefresh);
    const QPoint at = QPointF(plot->xAxis->coordToPixel(chart.keyOf(beacon)),
                              plot->axisRect()->rect().center().y())
                          .toPoint();
    QTest::mouseClick(plot, Qt::LeftButton, {}, at);
  }

  static QCPRange keys(const HistoryChart& chart) { return chart.plot()->xAxis->range(); }

  // Turns the wheel a third of the way across a chart: up (> 0) zooms in.
  static void turnWheel(HistoryChart& chart, int notches) {
    QCustomPlot* plot = chart.plot();
    plot->replot(QCustomPlot::rpImmediateRefresh);
    const QRect rect = plot->axisRect()->rect();
    const QPoint at(rect.left() + rect.width() / 3, rect.center().y());
    const QPoint delta(0, notches > 0 ? 120 : -120);
    for (int i = 0; i < std::abs(notches); ++i) {
      QWheelEvent wheel(at, plot->mapToGlobal(at), QPoint(), delta, Qt::NoButton, Qt::NoModifier,
                        Qt::NoScrollPhase, false);
      QApplication::sendEvent(plot, &wheel);
    }
  }

  // Drags a chart's points this many pixels to the right.
  static void drag(HistoryChart& chart, int pixels) {
    QCustomPlot* plot = chart.plot();
    plot->replot(QCustomPlot::rpImmediateRefresh);
    const QPoint from = plot->axisRect()->rect().center();
    QTest::mousePress(plot, Qt::LeftButton, {}, from);
    QTest::mouseMove(plot, from + QPoint(pixels, 0));
    QTest::mouseRelease(plot, Qt::LeftButton, {}, from + QPoint(pixels, 0));
  }

  // What the two charts draw and mark is the same.
  void expectChartsInStep() {
    HistoryChart& main = form->chart();
    EXPECT_EQ(own().request(), main.request());
    EXPECT_EQ(own().request(), form->chartRequest());
    ASSERT_EQ(own().seriesCount(), main.seriesCount());
    for (int i = 0; i < main.seriesCount(); ++i)
      EXPECT_EQ(own().seriesAt(i).heading, main.seriesAt(i).heading);
    EXPECT_EQ(own().pointCount(), main.pointCount());
    EXPECT_EQ(own().cursorBeacon(), main.cursorBeacon());
    EXPECT_EQ(own().cursorBeacon(), form->beaconScrollBar()->value());
  }
};

TEST_F(SeparateChartWindowTest, CtrlKOpensAWindowThatGrowsWhileTheMainWindowKeepsItsSize) {
  const QSize mainSize = form->size();
  const QString file = capture(QStringLiteral("day one.kss"), 30);
  open({file});
  EXPECT_FALSE(form->menus().chartWindowAction->isChecked());
  EXPECT_EQ(window(), nullptr);

  openChartWindow();
  EXPECT_TRUE(window()->isVisible());
  EXPECT_TRUE(window()->isWindow());
  EXPECT_EQ(window()->windowTitle(), QStringLiteral("Chart - day one.kss"));
  EXPECT_TRUE(form->menus().chartWindowAction->isChecked());
  EXPECT_EQ(form->menus().chartWindowAction->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_K));
  EXPECT_EQ(own().pointCount(), 30);

  window()->showMaximized();
  ASSERT_TRUE(QTest::qWaitFor([&] { return window()->isMaximized(); }));
  QCoreApplication::processEvents();
  const QRect screen = window()->screen()->availableGeometry();
  // The plot takes the window's room, a margin and the statistics line
  // aside.
  EXPECT_GE(own().plot()->width(), screen.width() * 9 / 10);
  EXPECT_GE(own().plot()->height(), window()->height() * 8 / 10);
  EXPECT_GT(own().plot()->width(), form->chart().plot()->width());
  EXPECT_FALSE(own().statisticsText().isEmpty());

  // The main window as it always was: its size, no maximise, its chart.
  EXPECT_EQ(form->size(), mainSize);
  EXPECT_FALSE(form->windowFlags() & Qt::WindowMaximizeButtonHint);
  EXPECT_EQ(form->chart().pointCount(), 30);
  EXPECT_EQ(form->chart().parentWidget(), form->chartFrame());
}

// Each change made in the main window reaches the chart window too.
TEST_F(SeparateChartWindowTest, EveryChangeInTheMainWindowReachesBothCharts) {
  open({capture(QStringLiteral("a.kss"), 40)});
  openChartWindow();
  expectChartsInStep();
  auto ctrlClick = [&](int row) {
    QRadioButton* option = form->grid().option(row);
    QTest::mouseClick(option, Qt::LeftButton, Qt::ControlModifier, option->rect().center());
  };
  struct Case {
    const char* what;
    std::function<void()> change;
    int series;
  };
  const Case cases[] = {
      {"a second series by Ctrl+click", [&] { ctrlClick(22); }, 2},
      {"a third", [&] { ctrlClick(20); }, 3},
      {"lines by B",
       [&] { QTest::mouseClick(form->barsCheck(), Qt::LeftButton, {}, QPoint(4, 4)); }, 3},
      {"the time axis from the chart's menu", [&] { form->chart().byTimeAction()->trigger(); }, 3},
      {"against El", [&] { form->chart().againstAction(102)->trigger(); }, 3},
      {"the beacon shown", [&] { form->beaconScrollBar()->setValue(17); }, 3},
      {"one series by a click", [&] { clickOption(19); }, 1},
      {"a new load", [&] { open({capture(QStringLiteral("b.kss"), 25)}); }, 1},
      {"the beacon axis from the chart window's menu", [&] { own().byBeaconAction()->trigger(); },
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.change();
    EXPECT_EQ(own().seriesCount(), c.series);
    expectChartsInStep();
  }
  EXPECT_EQ(window()->windowTitle(), QStringLiteral("Chart - b.kss"));
  EXPECT_EQ(own().request().axis, ChartAxis::ByBeacon);
  EXPECT_EQ(own().style(), ChartStyle::Line);

  // Zoomed in, both bring the beacon shown into view and stay in step.
  turnWheel(form->chart(), 5);
  const double span = keys(form->chart()).size();
  ASSERT_LT(span, 15);
  form->beaconScrollBar()->setValue(24);
  for (HistoryChart* chart : {&form->chart(), &own()}) {
    EXPECT_TRUE(keys(*chart).contains(24));
    EXPECT_EQ(chart->cursorBeacon(), 24);
  }
  EXPECT_NEAR(keys(form->chart()).size(), span, 1e-9);
  EXPECT_EQ(keys(own()), keys(form->chart()));
}

// A zoom or pan in either chart shows the same beacons in the other, its
// value axis and statistics line fitted to them; the one moved by the
// program sends nothing back.
TEST_F(SeparateChartWindowTest, AZoomOrPanInEitherChartMovesTheOther) {
  open({capture(QStringLiteral("a.kss"), 200)});
  HistoryChart& main = form->chart();
  const QCPRange whole = keys(main);
  // Zoomed before the window opens: it opens on the same beacons.
  turnWheel(main, 2);
  const QCPRange zoomed = keys(main);
  ASSERT_LT(zoomed.size(), whole.size() * 0.9);
  openChartWindow();
  EXPECT_EQ(keys(own()), zoomed);
  EXPECT_EQ(own().statisticsText(), main.statisticsText());

  struct Case {
    const char* what;
    HistoryChart* movedBy;
    std::function<void()> move;
  };
  const QPoint middle = own().plot()->axisRect()->rect().center();
  const Case cases[] = {
      {"the wheel in the main chart", &main, [&] { turnWheel(main, 3); }},
      {"a drag in the chart window", &own(), [&] { drag(own(), 120); }},
      {"the wheel out in the chart window", &own(), [&] { turnWheel(own(), -1); }},
      {"a drag in the main chart", &main, [&] { drag(main, -80); }},
      {"a double click in the chart window", &own(),
       [&] { QTest::mouseDClick(own().plot(), Qt::LeftButton, {}, middle); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HistoryChart& follower = c.movedBy == &main ? own() : main;
    QSignalSpy told(c.movedBy, &HistoryChart::viewChanged);
    QSignalSpy toldBack(&follower, &HistoryChart::viewChanged);
    const QCPRange before = keys(main);
    c.move();
    EXPECT_NE(keys(*c.movedBy), before);
    EXPECT_GT(told.count(), 0);
    EXPECT_EQ(toldBack.count(), 0);
    EXPECT_EQ(keys(follower), keys(*c.movedBy));
    EXPECT_EQ(follower.beaconsInView(), c.movedBy->beaconsInView());
    EXPECT_EQ(follower.plot()->yAxis->range(), c.movedBy->plot()->yAxis->range())
        << "each fits its value axis to the same points";
    EXPECT_EQ(follower.statisticsText(), c.movedBy->statisticsText());
    EXPECT_TRUE(follower.statisticsText().contains(
        QStringLiteral("(%1 beacons)").arg(follower.beaconsInView().size())))
        << follower.statisticsText().toStdString();
  }
  EXPECT_EQ(keys(main), whole);

  // A redraw (as each batch of a live session's beacons brings) leaves both
  // on the same beacons.
  turnWheel(own(), 2);
  QTest::mouseClick(form->barsCheck(), Qt::LeftButton, {}, QPoint(4, 4));
  EXPECT_EQ(own().style(), ChartStyle::Line);
  EXPECT_EQ(keys(own()), keys(main));
}

// A click in the chart window shows its beacon in the main window; its keys
// then step beacons as the main window's do, each case from there on.
TEST_F(SeparateChartWindowTest, AClickAndTheKeysInItStepTheMainWindowsBeacons) {
  open({capture(QStringLiteral("a.kss"), 40)});
  openChartWindow();
  clickBeacon(own(), 12);
  EXPECT_EQ(form->beaconScrollBar()->value(), 12);
  EXPECT_EQ(counter(), QStringLiteral("#12 / 40"));
  EXPECT_EQ(value(19), form->grid().valueText(19));
  EXPECT_EQ(form->chart().cursorBeacon(), 12);
  EXPECT_EQ(own().cursorBeacon(), 12);

  struct Case {
    Qt::Key key;
    int beacon;
  };
  const Case cases[] = {
      {Qt::Key_Right, 13}, {Qt::Key_PageDown, 23}, {Qt::Key_Left, 22}, {Qt::Key_PageUp, 12},
      {Qt::Key_End, 40},   {Qt::Key_Right, 40},    {Qt::Key_Home, 1},  {Qt::Key_Left, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(QKeySequence(c.key).toString().toStdString());
    QTest::keyClick(window()->windowHandle(), c.key);
    EXPECT_EQ(counter(), QStringLiteral("#%1 / 40").arg(c.beacon));
    EXPECT_EQ(own().cursorBeacon(), c.beacon);
  }
  // The keys did not move the marks of the main window.
  EXPECT_EQ(form->selectedParameter(), 19);
}

TEST_F(SeparateChartWindowTest, ClosingItUnchecksTheCommandAndCtrlKBringsItBack) {
  open({capture(QStringLiteral("a.kss"), 10)});
  openChartWindow();
  struct Case {
    const char* what;
    std::function<void()> close;
  };
  const Case cases[] = {
      {"its close box", [&] { window()->close(); }},
      {"Ctrl+K in it",
       [&] { QTest::keyClick(window()->windowHandle(), Qt::Key_K, Qt::ControlModifier); }},
      {"the menu's command", [&] { form->menus().chartWindowAction->trigger(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.close();
    EXPECT_TRUE(QTest::qWaitFor([&] { return window() == nullptr; }));
    EXPECT_FALSE(form->menus().chartWindowAction->isChecked());
    openChartWindow();
    EXPECT_TRUE(form->menus().chartWindowAction->isChecked());
  }
}

// Where the window stood and whether it was open come back with the next
// run; a place off every screen comes back on one.
TEST_F(SeparateChartWindowTest, ItsPlaceAndOpenStateComeBackWithTheNextRun) {
  const QRect screen = form->screen()->availableGeometry();
  struct Case {
    const char* what;
    QRect placed;
    bool sameAgain;
  };
  const Case cases[] = {
      {"on the screen", QRect(screen.topLeft() + QPoint(40, 30), QSize(420, 260)), true},
      {"off every screen", QRect(screen.bottomRight() + QPoint(3000, 2000), QSize(420, 260)),
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    openChartWindow();
    window()->setGeometry(c.placed);
    QCoreApplication::processEvents();
    quitAndRestart();
    // Closing the main window closed it; the next run opens it again.
    ASSERT_NE(window(), nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window()));
    EXPECT_TRUE(form->menus().chartWindowAction->isChecked());
    EXPECT_EQ(window()->size(), c.placed.size());
    if (c.sameAgain)
      EXPECT_EQ(window()->geometry(), c.placed);
    else
      EXPECT_TRUE(screen.intersects(window()->frameGeometry())) << window()->frameGeometry().x();
    window()->close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window() == nullptr; }));
  }
  // Closed by the user: closed in the next run too.
  quitAndRestart();
  QCoreApplication::processEvents();
  EXPECT_EQ(window(), nullptr);
  EXPECT_FALSE(form->menus().chartWindowAction->isChecked());
}

}  // namespace
}  // namespace kwel::test
