// SPDX-License-Identifier: GPL-3.0-or-later
// Several series and plots against a parameter in the main window, driven
// as a person would: Ctrl+click on the marks, the legend and the right
// axis, normalising, the hover text, statistics and copied values of every
// series, a click in a scatter, and the image with its title.
#include <algorithm>

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QScrollBar>
#include <QTimer>

#include "model/display_formats.h"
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

// Beacon k (from first): -Z SolarVolt (row 19) k / 32 V, -Z SolarCurr (row
// 20) -k / 128 A, -X SolarVolt (row 22) 2k / 32 V; its stamp before it with
// El 90 - 5k, so that on an El axis the beacons run backwards.
Bytes beaconsWithElevation(int count, int first = 1) {
  Bytes bytes;
  for (int k = first; k < first + count; ++k) {
    char stamp[96];
    std::snprintf(stamp, sizeof stamp, "2014-01-19 10:%02d:00.000 UTC;%d.5;%d;40", k, 350 + k,
                  90 - 5 * k);
    Bytes content = beaconContent();
    setAt(content, 67, {static_cast<std::uint8_t>(k)});
    setAt(content, 68, {static_cast<std::uint8_t>(-k)});
    setAt(content, 70, {static_cast<std::uint8_t>(2 * k)});
    bytes = concat({bytes, kissFrame(stationContent(stamp)), kissFrame(content)});
  }
  return bytes;
}

class ChartSeriesTest : public WindowTest {
 protected:
  HistoryChart& chart() const { return form->chart(); }
  QCustomPlot* plot() const { return chart().plot(); }
  void replot() const { plot()->replot(QCustomPlot::rpImmediateRefresh); }
  void openBeacons(int count) {
    const QString file = path(QStringLiteral("t.kss"));
    writeBytes(file, beaconsWithElevation(count));
    open({file});
    replot();
  }
  void ctrlClickOption(int row) {
    QRadioButton* option = form->grid().option(row);
    ASSERT_NE(option, nullptr);
    QTest::mouseClick(option, Qt::LeftButton, Qt::ControlModifier, option->rect().center());
    replot();
  }
  std::vector<int> markedRows() const {
    std::vector<int> rows;
    for (int row = 0; row < kParameterCount; ++row)
      if (form->grid().isMarked(row)) rows.push_back(row);
    return rows;
  }
  QStringList legendNames() const {
    QStringList names;
    if (!plot()->legend->visible()) return names;
    for (int i = 0; i < plot()->legend->itemCount(); ++i)
      if (auto* item = qobject_cast<QCPPlottableLegendItem*>(plot()->legend->item(i)))
        names << item->plottable()->name();
    return names;
  }
};

TEST_F(ChartSeriesTest, CtrlClickAddsAndTakesAwayAPlainClickChartsOne) {
  openBeacons(12);
  EXPECT_EQ(chart().seriesCount(), 1);
  EXPECT_FALSE(plot()->legend->visible()) << "one series: the chart as it always was";
  EXPECT_FALSE(plot()->yAxis2->visible());

  struct Step {
    const char* what;
    int row;
    std::vector<int> rows;  // charted afterwards, in order
    const char* caption;
    bool rightAxis;
    bool normaliseOffered;
  };
  const Step steps[] = {
      {"the same unit shares the axis", 22, {19, 22}, "-Z SolarVolt, -X SolarVolt", false, false},
      {"a second unit goes right",
       20,
       {19, 22, 20},
       "-Z SolarVolt, -X SolarVolt, -Z SolarCurr",
       true,
       false},
      {"taken away", 22, {19, 20}, "-Z SolarVolt, -Z SolarCurr", true, false},
      {"a third unit offers normalising",
       100,
       {19, 20, 100},
       "-Z SolarVolt, -Z SolarCurr, Az",
       true,
       true},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    ctrlClickOption(step.row);
    EXPECT_EQ(form->chartRequest().rows, step.rows);
    std::vector<int> sorted = step.rows;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(markedRows(), sorted) << "every charted row keeps its mark";
    EXPECT_EQ(form->chartFrame()->title(), QString::fromLatin1(step.caption));
    ASSERT_EQ(chart().seriesCount(), static_cast<int>(step.rows.size()));
    QStringList headings;
    for (const int row : step.rows) headings << frameCaption(form->panel().row(row));
    EXPECT_EQ(legendNames(), headings) << "named with their units";
    EXPECT_EQ(plot()->yAxis2->visible(), step.rightAxis);
    for (int i = 0; i < chart().seriesCount(); ++i)
      EXPECT_EQ(chart().onRightAxis(i),
                step.rightAxis && step.rows[i] != 19 && chart().seriesAt(i).unit != u"V")
          << i;
    EXPECT_EQ(chart().normaliseAction()->isEnabled(), step.normaliseOffered);
    for (int i = 1; i < chart().seriesCount(); ++i)
      EXPECT_NE(chart().seriesColour(i), chart().seriesColour(i - 1));
    // Bars side by side: each within its beacon's room.
    auto* bars = qobject_cast<QCPBars*>(plot()->plottable(0));
    ASSERT_NE(bars, nullptr);
    EXPECT_NE(bars->barsGroup(), nullptr);
  }

  // Up to six; a seventh is refused and said.
  for (const int row : {21, 5, 25}) ctrlClickOption(row);
  EXPECT_EQ(chart().seriesCount(), 6);
  ctrlClickOption(28);
  EXPECT_EQ(chart().seriesCount(), 6);
  EXPECT_TRUE(form->statusLine()->text().startsWith(u"At most 6 parameters"))
      << form->statusLine()->text().toStdString();
  EXPECT_FALSE(form->grid().isMarked(28));

  // A plain click: that one alone, exactly as before.
  clickOption(31);
  EXPECT_EQ(form->chartRequest().rows, std::vector<int>{31});
  EXPECT_EQ(markedRows(), std::vector<int>{31});
  EXPECT_EQ(form->chartFrame()->title(), u"+Y SolarVolt (V)");
  EXPECT_EQ(chart().seriesCount(), 1);
  EXPECT_FALSE(plot()->legend->visible());
  EXPECT_FALSE(plot()->yAxis2->visible());
  EXPECT_TRUE(plot()->yAxis->label().isEmpty());
  // Ctrl+click on the only one leaves it charted.
  ctrlClickOption(31);
  EXPECT_EQ(markedRows(), std::vector<int>{31});
  EXPECT_EQ(chart().seriesCount(), 1);
}

TEST_F(ChartSeriesTest, HoverStatisticsAndCopiedValuesCoverEverySeries) {
  openBeacons(8);
  ctrlClickOption(20);
  ctrlClickOption(100);
  const QPoint at(static_cast<int>(plot()->xAxis->coordToPixel(3)),
                  plot()->axisRect()->rect().center().y());
  EXPECT_EQ(chart().readoutAt(at),
            u"#3\n2014-01-19 10:03:00.000 UTC\n-Z SolarVolt: 0.09375 V\n"
            u"-Z SolarCurr: -0.0234375 A\nAz: 353.5 deg");

  const QString statistics = chart().statisticsText();
  const QStringList parts = statistics.split(QStringLiteral("  |  "));
  ASSERT_EQ(parts.size(), 3) << statistics.toStdString();
  EXPECT_TRUE(parts[0].startsWith(u"-Z SolarVolt: min 0.03 V   max 0.25 V   mean 0.141 V"));
  EXPECT_TRUE(parts[1].startsWith(u"-Z SolarCurr: min -0.06 A   max -0.01 A"));
  EXPECT_TRUE(parts[2].startsWith(u"Az: min 351.5 deg   max 358.5 deg   mean 355.00 deg"));

  // Normalised, the hover still tells the real values.
  chart().normaliseAction()->trigger();
  replot();
  EXPECT_TRUE(form->chartRequest().normalise);
  EXPECT_NEAR(plot()->yAxis->range().lower, 0, 0.1);
  EXPECT_NEAR(plot()->yAxis->range().upper, 1, 0.1);
  EXPECT_TRUE(chart().readoutAt(at).endsWith(u"Az: 353.5 deg"));
  EXPECT_FALSE(plot()->yAxis2->visible()) << "one scale for all";

  // Zoomed to beacons 2 to 6 (five at least): theirs alone.
  plot()->xAxis->setRange(1.5, 6.5);
  chart().copyValuesAction()->trigger();
  EXPECT_EQ(QApplication::clipboard()->text(),
            u"beacon\treception\t-Z SolarVolt (V)\t-Z SolarCurr (A)\tAz (deg)\n"
            u"2\t2014-01-19 10:02:00.000 UTC\t0.0625\t-0.015625\t352.5\n"
            u"3\t2014-01-19 10:03:00.000 UTC\t0.09375\t-0.0234375\t353.5\n"
            u"4\t2014-01-19 10:04:00.000 UTC\t0.125\t-0.03125\t354.5\n"
            u"5\t2014-01-19 10:05:00.000 UTC\t0.15625\t-0.0390625\t355.5\n"
            u"6\t2014-01-19 10:06:00.000 UTC\t0.1875\t-0.046875\t356.5\n");
}

// A Ctrl+click that changes nothing (a seventh series, or taking away the
// only one) leaves the chart as it was drawn, zoom included; the marks stay.
TEST_F(ChartSeriesTest, ARefusedCtrlClickKeepsTheChartAndItsZoom) {
  openBeacons(12);
  struct Case {
    const char* what;
    std::vector<int> rows;  // charted first
    int clicked;
    bool refusalSaid;
  };
  const Case cases[] = {
      {"a seventh series", {19, 22, 20, 21, 5, 25}, 28, true},
      {"the only one", {31}, 31, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    clickOption(c.rows.front());
    for (std::size_t i = 1; i < c.rows.size(); ++i) ctrlClickOption(c.rows[i]);
    ASSERT_EQ(form->chartRequest().rows, c.rows);
    plot()->xAxis->setRange(3.5, 8.5);
    replot();
    const int plottables = plot()->plottableCount();
    form->statusLine()->clear();
    ctrlClickOption(c.clicked);
    EXPECT_EQ(form->chartRequest().rows, c.rows);
    EXPECT_EQ(plot()->plottableCount(), plottables);
    EXPECT_EQ(plot()->xAxis->range().lower, 3.5) << "not drawn again";
    EXPECT_EQ(plot()->xAxis->range().upper, 8.5);
    std::vector<int> sorted = c.rows;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(markedRows(), sorted);
    EXPECT_EQ(form->statusLine()->text().startsWith(u"At most 6 parameters"), c.refusalSaid)
        << form->statusLine()->text().toStdString();
  }
}

// Against El: a scatter, the beacons in the order of their El; a click on a
// point shows that beacon, and the choice is the window's to remember.
TEST_F(ChartSeriesTest, AgainstAParameterAClickShowsThatBeacon) {
  openBeacons(15);
  ctrlClickOption(22);
  QAction* againstEl = chart().againstAction(101);
  ASSERT_NE(againstEl, nullptr);
  EXPECT_EQ(againstEl->text(), u"El");
  againstEl->trigger();
  replot();
  EXPECT_EQ(chart().timeAxis(), HistoryChart::TimeAxis::AgainstParameter);
  EXPECT_EQ(form->chartRequest().axis, ChartAxis::AgainstParameter);
  EXPECT_EQ(form->chartRequest().xRow, 101);
  EXPECT_EQ(plot()->xAxis->label(), u"El (deg)");
  EXPECT_EQ(chart().beaconsInView().front(), 15) << "the lowest El first";

  QScrollBar* bar = form->beaconScrollBar();
  for (const int beacon : {7, 1, 15, 10}) {
    SCOPED_TRACE(beacon);
    // The point of -X SolarVolt, 2k / 32 V at El 90 - 5k.
    const QPoint point(static_cast<int>(std::lround(plot()->xAxis->coordToPixel(90 - 5 * beacon))),
                       static_cast<int>(std::lround(plot()->yAxis->coordToPixel(beacon / 16.0))));
    EXPECT_TRUE(chart().readoutAt(point).contains(u"El: %1 deg"_qs.arg(90 - 5 * beacon)));
    QTest::mouseClick(plot(), Qt::LeftButton, {}, point + QPoint(2, -1));
    EXPECT_EQ(bar->value(), beacon);
    EXPECT_EQ(counter(), QStringLiteral("#%1 / 15").arg(beacon));
  }
  // Far from any point: nothing.
  QTest::mouseClick(plot(), Qt::LeftButton, {},
                    plot()->axisRect()->rect().topLeft() + QPoint(3, 3));
  EXPECT_EQ(bar->value(), 10);

  // Back by beacon: the line of points again, in beacon order.
  chart().byBeaconAction()->trigger();
  EXPECT_EQ(form->chartRequest().axis, ChartAxis::ByBeacon);
  EXPECT_EQ(chart().beaconsInView().front(), 1);
  EXPECT_TRUE(plot()->xAxis->label().isEmpty());
}

// A load begun after the chart was drawn has replaced the records: a
// parameter chosen for x then, while that load runs, is shown with the
// values it belongs with, each point's x and y of the same beacon.
TEST_F(ChartSeriesTest, AgainstChosenDuringALoadPairsValuesOfOneBeacon) {
  openBeacons(15);
  // Other values for as many beacons, then zeros that keep the load going.
  const QString next = path(QStringLiteral("next.kss"));
  writeBytes(next, beaconsWithElevation(15, 40));
  {
    QFile file(next);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.resize(qint64{256} << 20)) << "no room";
  }
  const int row = form->chartRequest().rows.front();
  bool chosen = false;
  QTimer turns;
  turns.setInterval(0);
  QObject::connect(&turns, &QTimer::timeout, form.get(), [&] {
    if (chosen || !form->isLoading() || form->store().recordCount() < 15) return;
    chosen = true;
    chart().againstAction(101)->trigger();
    ASSERT_EQ(chart().pointCount(), 15);
    ASSERT_NE(chart().againstSeries(), nullptr);
    for (int beacon = 1; beacon <= 15; ++beacon) {
      SCOPED_TRACE(beacon);
      const auto& values = form->store().recordAt(beacon)->values;
      EXPECT_EQ(chart().valueAt(beacon), values[static_cast<std::size_t>(row)]);
      EXPECT_EQ(chart().againstSeries()->values[static_cast<std::size_t>(beacon - 1)], values[101]);
    }
    form->close();  // which stops the load
  });
  turns.start();
  form->loadFiles({next});
  turns.stop();
  EXPECT_TRUE(chosen) << "the load ended before its beacons were all read";
}

// The image names what it shows, carries the legend, and is suggested
// under a name of its own.
TEST_F(ChartSeriesTest, TheImageHasATitleAndTheLegend) {
  openBeacons(6);
  ctrlClickOption(20);
  QString suggested;
  chart().setSaveDialog([&](QWidget*, const QString& suggestion) -> std::optional<QString> {
    suggested = suggestion;
    return path(QStringLiteral("two.svg"));
  });
  chart().saveImageAction()->trigger();
  EXPECT_EQ(suggested, path(QStringLiteral("t.minus_z_solar_volt_v+minus_z_solar_curr_a.png")));
  QFile file(path(QStringLiteral("two.svg")));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QString svg = QString::fromUtf8(file.readAll());
  const QString title =
      u"-Z SolarVolt (V), -Z SolarCurr (A) - t.kss - 19 Jan 2014 10:01:00 to 10:06:00 UTC"_qs;
  EXPECT_EQ(chart().title(), title);
  EXPECT_TRUE(svg.contains(u'>' + title.toHtmlEscaped() + u'<')) << "drawn, not only named";
  EXPECT_TRUE(svg.contains(u">-Z SolarCurr (A)<")) << "the legend";
  // The window's chart is as it was.
  EXPECT_FALSE(plot()->plotLayout()->elementCount() > 1 && !plot()->legend->visible());
  EXPECT_EQ(plot()->plotLayout()->rowCount(), 1);
}

}  // namespace
}  // namespace kwel::test
