// SPDX-License-Identifier: GPL-3.0-or-later
// The history chart: what drawHistoryChart puts on the plot,
// label thinning, zoom and pan, and the hover read-out.
#include "viewer/history_chart.h"

#include <algorithm>
#include <limits>

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include "decode/utc_time.h"
#include "model/display_formats.h"
#include "viewer/custom_plot.h"

namespace kwel {
namespace {

// The chart's size in the main window.
constexpr int kChartWidth = 873;
constexpr int kChartHeight = 321;

std::string stampAt(int minuteOfDay) {
  char text[40];
  std::snprintf(text, sizeof text, "2014-01-19 %02d:%02d:00.000 UTC", minuteOfDay / 60 % 24,
                minuteOfDay % 60);
  return text;
}

// A load of `count` records; record i has `value(i)` in every row and a stamp
// one minute after the one before, except where `stamped` says no.
template <typename Value, typename Stamped>
void fillStore(RecordStore& store, int count, Value value, Stamped stamped) {
  store.resetRecords();
  for (int i = 1; i <= count; ++i) {
    TelemetryRecord* record = store.appendRecord();
    record->values.fill(value(i));
    if (stamped(i)) record->utcStamp = stampAt(i);
  }
}

// The chart of one parameter over records 1..recordCount, as bars or a line.
void drawHistoryChart(HistoryChart& chart, const RecordStore& store, int parameter, bool bars) {
  ChartRequest request = chart.request();
  request.rows = {parameter};
  request.style = bars ? HistoryChart::Style::Bars : HistoryChart::Style::Line;
  chart.draw(store, request);
}

void fillStore(RecordStore& store, int count) {
  fillStore(
      store, count, [](int i) { return i * 0.1; }, [](int) { return true; });
}

class HistoryChartTest : public ::testing::Test {
 protected:
  void SetUp() override {
    chart.resize(kChartWidth, kChartHeight);
    chart.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&chart));
  }
  QCustomPlot* plot() const { return chart.plot(); }
  void replot() const { plot()->replot(QCustomPlot::rpImmediateRefresh); }
  QCPRange keyRange() const { return plot()->xAxis->range(); }
  QPoint pointPixel(double key, double value) const {
    return QPointF(plot()->xAxis->coordToPixel(key), plot()->yAxis->coordToPixel(value)).toPoint();
  }
  QPoint plotCentre() const { return plot()->axisRect()->rect().center(); }

  HistoryChart chart;
  RecordStore store;
};

TEST_F(HistoryChartTest, StartsEmptyWithItsToolTip) {
  EXPECT_EQ(chart.pointCount(), 0);
  EXPECT_EQ(chart.toolTip(), u"graphical value");
  EXPECT_EQ(plot()->toolTip(), u"graphical value");
  replot();
  EXPECT_TRUE(chart.readoutAt(plotCentre()).isEmpty());
}

// The axes write in the chart's font, also when it is set after the chart
// was made inside a frame with a bolder caption font.
TEST(HistoryChartFont, AxisTextFollowsTheChartFont) {
  QWidget frame;
  QFont caption = frame.font();
  caption.setPointSizeF(14);
  caption.setBold(true);
  frame.setFont(caption);
  HistoryChart chart(&frame);
  QFont plain = caption;
  plain.setPointSizeF(8.25);
  plain.setBold(false);
  chart.setFont(plain);

  RecordStore store;
  fillStore(store, 30);
  drawHistoryChart(chart, store, 19, true);
  for (const QCPAxis* axis : {chart.plot()->xAxis, chart.plot()->yAxis}) {
    EXPECT_DOUBLE_EQ(axis->tickLabelFont().pointSizeF(), 8.25);
    EXPECT_FALSE(axis->tickLabelFont().bold());
  }
}

TEST_F(HistoryChartTest, DrawsOnePointPerRecordAtFullPrecision) {
  const double precise[] = {4.15625, 0.1 + 0.2, -74.5, 4294967295.0, 1.0 / 3.0};
  fillStore(
      store, 5, [&](int i) { return precise[i - 1]; }, [](int i) { return i != 4; });
  for (bool bars : {true, false}) {
    SCOPED_TRACE(bars ? "bars" : "line");
    drawHistoryChart(chart, store, 19, bars);
    EXPECT_EQ(chart.style(), bars ? HistoryChart::Style::Bars : HistoryChart::Style::Line);
    ASSERT_EQ(chart.pointCount(), 5);
    ASSERT_EQ(plot()->plottableCount(), 1);
    QCPAbstractPlottable* series = plot()->plottable(0);
    EXPECT_EQ(qobject_cast<QCPBars*>(series) != nullptr, bars);
    EXPECT_EQ(qobject_cast<QCPGraph*>(series) != nullptr, !bars);
    auto* data = dynamic_cast<QCPPlottableInterface1D*>(series);
    ASSERT_NE(data, nullptr);
    ASSERT_EQ(data->dataCount(), 5);
    for (int i = 1; i <= 5; ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(chart.valueAt(i), precise[i - 1]);
      EXPECT_EQ(data->dataMainKey(i - 1), i);
      EXPECT_EQ(data->dataMainValue(i - 1), precise[i - 1]);
    }
    EXPECT_EQ(chart.labelAt(1), u"00:01");
    EXPECT_EQ(chart.labelAt(3), u"00:03");
    EXPECT_EQ(chart.labelAt(4), u"4") << "an unstamped record is labelled with its number";
    EXPECT_EQ(chart.stampAt(5), QString::fromLatin1(stampAt(5)));
  }
}

TEST_F(HistoryChartTest, ChartsTheChosenRowOfEveryRecord) {
  store.resetRecords();
  for (int i = 1; i <= 3; ++i) {
    TelemetryRecord* record = store.appendRecord();
    for (int row = 0; row < kParameterCount; ++row) record->values[row] = row * 1000 + i;
  }
  for (int row : {0, 19, 64, 102}) {
    SCOPED_TRACE(row);
    drawHistoryChart(chart, store, row, true);
    ASSERT_EQ(chart.pointCount(), 3);
    for (int i = 1; i <= 3; ++i) EXPECT_EQ(chart.valueAt(i), row * 1000 + i);
  }
}

TEST_F(HistoryChartTest, ZeroRecordsOrNoSuchRowGiveAnEmptyChart) {
  fillStore(store, 20);
  drawHistoryChart(chart, store, 19, true);
  ASSERT_EQ(chart.pointCount(), 20);

  struct Case {
    const char* what;
    int records;
    int row;
    bool bars;
  };
  const Case cases[] = {
      {"no records, bars", 0, 19, true},
      {"no records, line", 0, 0, false},
      {"row below the table", 20, -1, true},
      {"row past the table", 20, kParameterCount, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fillStore(store, c.records);
    drawHistoryChart(chart, store, c.row, c.bars);
    replot();
    EXPECT_EQ(chart.pointCount(), 0);
    ASSERT_LE(plot()->plottableCount(), 1);
    if (plot()->plottableCount() == 1) {
      EXPECT_EQ(plot()->plottable(0)->interface1D()->dataCount(), 0);
    }
    EXPECT_TRUE(chart.readoutAt(plotCentre()).isEmpty());
    EXPECT_TRUE(plot()->xAxis->tickVectorLabels().isEmpty());
  }
}

TEST_F(HistoryChartTest, ARedrawKeepsNothingOfTheDrawingBefore) {
  fillStore(
      store, 10, [](int) { return 50.0; }, [](int) { return true; });
  drawHistoryChart(chart, store, 19, true);
  replot();
  fillStore(
      store, 3, [](int i) { return i * 1.0; }, [](int) { return false; });
  drawHistoryChart(chart, store, 19, false);
  replot();

  ASSERT_EQ(plot()->plottableCount(), 1);
  EXPECT_EQ(plot()->plottable(0)->interface1D()->dataCount(), 3);
  EXPECT_EQ(chart.pointCount(), 3);
  EXPECT_EQ(keyRange().lower, 0.5);
  EXPECT_EQ(keyRange().upper, 3.5);
  EXPECT_LT(plot()->yAxis->range().upper, 50) << "the value axis follows the new points";
  EXPECT_EQ(plot()->xAxis->tickVectorLabels(), QVector<QString>({u"1"_qs, u"2"_qs, u"3"_qs}));
  for (double tick : plot()->xAxis->tickVector()) EXPECT_LE(tick, 3);
}

// An image too wide to be made: the chart says so, writes nothing, and on
// the screen stays laid out as before, with neither title nor legend.
TEST_F(HistoryChartTest, AnImageThatCannotBeMadeLeavesTheChartAsItWas) {
  fillStore(store, 30);
  drawHistoryChart(chart, store, 19, true);
  replot();
  const QRect axisRect = plot()->axisRect()->rect();
  const int layoutElements = plot()->plotLayout()->elementCount();
  const QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("wide.png"));
  const ExportResult result = chart.saveImage(path, QSize(70'000'000, 100));
  EXPECT_FALSE(result.ok);
  EXPECT_TRUE(result.status.startsWith(path + QStringLiteral(" could not be written")))
      << result.status.toStdString();
  EXPECT_FALSE(QFile::exists(path));
  QTest::qWait(50);  // the queued replot, if one was asked for
  EXPECT_EQ(plot()->axisRect()->rect(), axisRect);
  EXPECT_EQ(plot()->plotLayout()->elementCount(), layoutElements);
  EXPECT_FALSE(plot()->legend->visible());
  EXPECT_EQ(chart.beaconAt(pointPixel(12, 0.6)), 12);
}

// Labels sit centred on their points: two neighbours overlap when their
// points are closer than half of each label's width together.
void expectLabelsApart(const QCustomPlot& plot, const HistoryChart& chart) {
  const QFontMetrics metrics(plot.xAxis->tickLabelFont());
  const QVector<double> ticks = plot.xAxis->tickVector();
  const QVector<QString> labels = plot.xAxis->tickVectorLabels();
  ASSERT_EQ(ticks.size(), labels.size());
  ASSERT_GE(ticks.size(), 2) << "a wide chart shows several labels";
  for (qsizetype i = 0; i < ticks.size(); ++i) {
    EXPECT_EQ(labels[i], chart.labelAt(static_cast<int>(ticks[i]))) << "at key " << ticks[i];
    if (i == 0) continue;
    const double gap = plot.xAxis->coordToPixel(ticks[i]) - plot.xAxis->coordToPixel(ticks[i - 1]);
    const double halfWidths =
        (metrics.horizontalAdvance(labels[i - 1]) + metrics.horizontalAdvance(labels[i])) / 2.0;
    EXPECT_GT(gap, halfWidths) << labels[i - 1].toStdString() << " and " << labels[i].toStdString();
  }
}

TEST_F(HistoryChartTest, LabelsNeverOverlapAtAnyZoomOrSize) {
  // Stamped and unstamped records mixed, so the labels differ in width.
  fillStore(
      store, RecordStore::kCapacity, [](int i) { return (i % 97) * 0.25; },
      [](int i) { return i % 1000 > 10; });
  drawHistoryChart(chart, store, 19, true);

  struct Case {
    const char* what;
    int width;
    double lower, upper;  // 0, 0: the whole series
  };
  const Case cases[] = {
      {"whole series", kChartWidth, 0, 0},
      {"whole series, narrow", 300, 0, 0},
      {"a few hundred points", kChartWidth, 1000, 1400},
      {"around unstamped records", kChartWidth, 1990.5, 2030.5},
      {"ten points", kChartWidth, 9990.5, 10000.5},
      {"ten points, narrow", 200, 4.5, 14.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    chart.resize(c.width, kChartHeight);
    if (c.upper > 0)
      plot()->xAxis->setRange(c.lower, c.upper);
    else
      chart.resetView();
    replot();
    expectLabelsApart(*plot(), chart);
  }
  // Drawn before the chart is first shown: the labels fit once it is.
  HistoryChart fresh;
  drawHistoryChart(fresh, store, 19, false);
  fresh.resize(kChartWidth, kChartHeight);
  fresh.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&fresh));
  fresh.plot()->replot(QCustomPlot::rpImmediateRefresh);
  expectLabelsApart(*fresh.plot(), fresh);

  // Zoomed in far enough, every point has its label.
  chart.resize(kChartWidth, kChartHeight);
  plot()->xAxis->setRange(4.5, 14.5);
  replot();
  EXPECT_EQ(chart.labelStep(), 1);
  EXPECT_EQ(plot()->xAxis->tickVector().size(), 10);
}

// A load of 10,000 beacons 7 s apart in passes of 100, one pass every 97
// minutes over a week: HH:MM alone would repeat and jump back at midnight.
TEST_F(HistoryChartTest, NeighbouringLabelsNeverReadTheSameOnEitherAxis) {
  store.resetRecords();
  const std::int64_t start = 1390089600000;  // 2014-01-19 00:00 UTC
  for (int i = 0; i < RecordStore::kCapacity; ++i) {
    TelemetryRecord* record = store.appendRecord();
    record->values.fill(i % 100);
    const std::int64_t ms = start + (i / 100) * 97 * 60000LL + (i % 100) * 7000LL;
    char text[kStampTextLength + 1];
    text[writeStampText(ms, text)] = 0;
    record->utcStamp = text;
  }
  chart.setLocale(QLocale::c());
  drawHistoryChart(chart, store, 19, true);
  EXPECT_EQ(chart.passStartBeacons().size(), 99u);
  struct Case {
    const char* what;
    int width;
    double from, to;  // in beacons; 0, 0: the whole load
  };
  const Case cases[] = {
      {"whole load", kChartWidth, 0, 0},
      // A week at 420 pixels (the width the statistics line used to force on
      // a chart of 300); at 300 one date label alone fits.
      {"whole load, narrow", 420, 0, 0},
      {"over a change of day", kChartWidth, 1380, 1520},
      {"one pass", kChartWidth, 101, 200},
      {"ten beacons", kChartWidth, 5000, 5010},
      {"two passes, narrow", 250, 150, 250},
  };
  for (const auto axis :
       {HistoryChart::TimeAxis::ByBeacon, HistoryChart::TimeAxis::ByReceptionTime}) {
    chart.setTimeAxis(axis);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) +
                   (axis == HistoryChart::TimeAxis::ByBeacon ? ", by beacon" : ", by time"));
      chart.resize(c.width, kChartHeight);
      if (c.to > 0)
        plot()->xAxis->setRange(chart.keyOf(static_cast<int>(c.from)),
                                chart.keyOf(static_cast<int>(c.to)));
      else
        chart.resetView();
      replot();
      const QVector<QString> labels = plot()->xAxis->tickVectorLabels();
      const QVector<double> ticks = plot()->xAxis->tickVector();
      ASSERT_GE(labels.size(), 2) << "a chart this wide shows labels";
      const QFontMetrics metrics(plot()->xAxis->tickLabelFont());
      for (qsizetype i = 1; i < labels.size(); ++i) {
        EXPECT_NE(labels[i], labels[i - 1]) << labels.join(u'|').toStdString();
        double widest = 0;
        for (const QString& line : (labels[i - 1] + u'\n' + labels[i]).split(u'\n'))
          widest = std::max(widest, double(metrics.horizontalAdvance(line)));
        EXPECT_GT(plot()->xAxis->coordToPixel(ticks[i]) - plot()->xAxis->coordToPixel(ticks[i - 1]),
                  widest)
            << "apart: " << labels.join(u'|').toStdString();
      }
      // A week on the axis: the first label carries its date (alone, when
      // the labels are days apart).
      EXPECT_TRUE(labels.front().contains(u"Jan 2014")) << labels.front().toStdString();
    }
  }
}

// Two passes of 40 beacons an hour apart, values low enough to leave the
// top of the plot empty: a line between the passes crosses it, by beacon.
TEST_F(HistoryChartTest, AThinLineSeparatesPassesByBeacon) {
  store.resetRecords();
  for (int i = 0; i < 80; ++i) {
    TelemetryRecord* record = store.appendRecord();
    record->values.fill(i % 2 == 0 ? 1.0 : 2.0);
    const std::int64_t ms = 1390089600000 + (i / 40) * 3600000LL + (i % 40) * 7000LL;
    char text[kStampTextLength + 1];
    text[writeStampText(ms, text)] = 0;
    record->utcStamp = text;
  }
  drawHistoryChart(chart, store, 19, true);
  plot()->yAxis->setRange(0, 10);
  const auto columnMarked = [&](double key) {
    replot();
    const QImage image = plot()->toPixmap().toImage();
    const int x = static_cast<int>(std::lround(plot()->xAxis->coordToPixel(key)));
    int marked = 0;
    for (int y = pointPixel(key, 9).y(); y < pointPixel(key, 4).y(); ++y)
      marked += image.pixelColor(x, y) == QColor(0xA8, 0xA8, 0xA8);  // the marks' grey
    return marked;
  };
  EXPECT_EQ(chart.passStartBeacons(), std::vector<int>{41});
  EXPECT_GT(columnMarked(40.5), 5) << "between the passes";
  EXPECT_EQ(columnMarked(20.5), 0) << "within a pass";
  chart.setTimeAxis(HistoryChart::TimeAxis::ByReceptionTime);
  plot()->yAxis->setRange(0, 10);
  EXPECT_EQ(columnMarked((chart.keyOf(40) + chart.keyOf(41)) / 2), 0) << "the gap shows by itself";
}

TEST_F(HistoryChartTest, EveryPointIsDrawnEvenWhenNarrowerThanAPixel) {
  // One tall record among 10000 flat ones must still show.
  constexpr int kSpike = 6543;
  fillStore(
      store, RecordStore::kCapacity, [](int i) { return i == kSpike ? 100.0 : 1.0; },
      [](int) { return true; });
  for (bool bars : {true, false}) {
    SCOPED_TRACE(bars ? "bars" : "line");
    drawHistoryChart(chart, store, 19, bars);
    replot();
    const QImage image = plot()->toPixmap().toImage();
    const QPoint top = pointPixel(kSpike, 90);
    const QColor background = image.pixelColor(plotCentre().x(), top.y());
    ASSERT_EQ(background, QColor(Qt::white)) << "away from the spike the plot is empty there";
    bool marked = false;
    for (int dx = -1; dx <= 1; ++dx)
      marked |= image.pixelColor(top.x() + dx, top.y()) != background;
    EXPECT_TRUE(marked);
  }
}

TEST_F(HistoryChartTest, ValueAxisFollowsTheVisiblePoints) {
  fillStore(
      store, 200, [](int i) { return i > 100 ? 100.0 + i % 10 : 1.0 + i % 10; },
      [](int) { return true; });
  for (bool bars : {true, false}) {
    SCOPED_TRACE(bars ? "bars" : "line");
    drawHistoryChart(chart, store, 19, bars);
    EXPECT_LE(plot()->yAxis->range().lower, bars ? 0.0 : 1.0);
    EXPECT_GE(plot()->yAxis->range().upper, 109);
    plot()->xAxis->setRange(150.5, 180.5);
    EXPECT_GE(plot()->yAxis->range().upper, 109);
    if (bars) {
      EXPECT_EQ(plot()->yAxis->range().lower, 0) << "bars keep their base";
    } else {
      EXPECT_GT(plot()->yAxis->range().lower, 10) << "a line zooms in on its values";
    }
    EXPECT_LT(plot()->yAxis->range().upper, 115);
  }
}

// A station stamp can hold any number a double can: the value axis holds
// every value it draws, and the chart says which it cannot draw.
TEST_F(HistoryChartTest, ValueAxisHoldsHugeAndTinyValuesOrSaysItCannot) {
  const double largest = std::numeric_limits<double>::max();
  struct Case {
    const char* what;
    std::vector<double> values;
    int drawn;  // of the values, those the axis must hold; the rest are not drawn
    const char* notice;
  };
  const Case cases[] = {
      {"near the largest double", {1.7e308, 5, -1.7e308}, 1, "2 values are too large to chart"},
      {"the largest doubles alone", {largest, -largest}, 0, "2 values are too large to chart"},
      {"one of them", {3, 1.7e308, 4}, 2, "1 value is too large to chart"},
      {"large, but within what an axis takes", {1e249, -1e249, 7}, 3, ""},
      {"tiny and close together", {1e-300, 2e-300, 3e-300}, 3, ""},
  };
  for (const Case& c : cases) {
    for (bool bars : {true, false}) {
      SCOPED_TRACE(std::string(c.what) + (bars ? ", bars" : ", line"));
      // A chart drawn before, whose axis must not simply stay.
      fillStore(store, 8);
      drawHistoryChart(chart, store, 19, bars);
      const auto count = static_cast<int>(c.values.size());
      fillStore(
          store, count, [&](int i) { return c.values[static_cast<std::size_t>(i - 1)]; },
          [](int) { return true; });
      drawHistoryChart(chart, store, 100, bars);
      replot();
      ASSERT_EQ(chart.pointCount(), count);
      EXPECT_EQ(chart.notice(), QString::fromLatin1(c.notice));
      const QCPRange axis = plot()->yAxis->range();
      int held = 0;
      for (double v : c.values) held += axis.lower <= v && v <= axis.upper;
      EXPECT_EQ(held, c.drawn) << axis.lower << " to " << axis.upper;
      // The read-out still tells the value that is not drawn.
      EXPECT_EQ(chart.valueAt(1), c.values[0]);
    }
  }
  // A chart of ordinary values says nothing.
  fillStore(store, 8);
  drawHistoryChart(chart, store, 19, true);
  EXPECT_TRUE(chart.notice().isEmpty());
}

TEST_F(HistoryChartTest, WheelZoomsDragPansAndDoubleClickResets) {
  fillStore(store, 1000);
  drawHistoryChart(chart, store, 19, true);
  replot();
  const QCPRange whole = keyRange();
  EXPECT_EQ(whole.lower, 0.5);
  EXPECT_EQ(whole.upper, 1000.5);

  QWidget* surface = plot();
  const QPoint centre = plotCentre();
  for (int step = 0; step < 3; ++step) {
    QWheelEvent wheel(centre, surface->mapToGlobal(centre), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(surface, &wheel);
  }
  const QCPRange zoomed = keyRange();
  EXPECT_LT(zoomed.size(), whole.size() * 0.8);
  EXPECT_GT(zoomed.lower, whole.lower);
  EXPECT_LT(zoomed.upper, whole.upper);

  QTest::mousePress(surface, Qt::LeftButton, {}, centre);
  QTest::mouseMove(surface, centre + QPoint(150, 40));
  QTest::mouseRelease(surface, Qt::LeftButton, {}, centre + QPoint(150, 40));
  EXPECT_LT(keyRange().lower, zoomed.lower) << "dragging right shows earlier records";
  EXPECT_NEAR(keyRange().size(), zoomed.size(), 1e-6);

  QTest::mouseDClick(surface, Qt::LeftButton, {}, centre);
  EXPECT_EQ(keyRange(), whole);
}

TEST_F(HistoryChartTest, ZoomAndPanStayWithinTheSeries) {
  fillStore(store, 100);
  drawHistoryChart(chart, store, 19, false);
  struct Case {
    const char* what;
    double lower, upper;
    double wantLower, wantUpper;
  };
  const Case cases[] = {
      {"panned before the first point", -20.5, 9.5, 0.5, 30.5},
      {"panned past the last point", 90.5, 130.5, 60.5, 100.5},
      {"zoomed out past the series", -500, 600, 0.5, 100.5},
      {"zoomed in below five points", 10, 11, 10, 15},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    plot()->xAxis->setRange(c.lower, c.upper);
    EXPECT_DOUBLE_EQ(keyRange().lower, c.wantLower);
    EXPECT_DOUBLE_EQ(keyRange().upper, c.wantUpper);
  }
}

TEST_F(HistoryChartTest, ReadOutNamesTheRecordUnderTheMouse) {
  fillStore(
      store, 20, [](int i) { return i * 1000.0 + 0.125; }, [](int i) { return i != 12; });
  drawHistoryChart(chart, store, 19, true);
  replot();
  const QLocale locale;
  struct Case {
    int point;
    bool withStamp;
  };
  for (const Case& c : {Case{7, true}, Case{12, false}, Case{20, true}}) {
    SCOPED_TRACE(c.point);
    const QString text = chart.readoutAt(pointPixel(c.point, 1) + QPoint(2, 0));
    const QStringList lines = text.split(u'\n');
    ASSERT_EQ(lines.size(), c.withStamp ? 3 : 2) << text.toStdString();
    // No grouping, as in the counter and the panel.
    EXPECT_EQ(lines.front(), u'#' + QString::number(c.point));
    if (c.withStamp) {
      EXPECT_EQ(lines[1], QString::fromLatin1(stampAt(c.point)));
    }
    // Row 19's unit names what the number is.
    EXPECT_EQ(lines.back(), plainNumber(c.point * 1000.0 + 0.125, locale) + u" V"_qs);
  }
  EXPECT_TRUE(chart.readoutAt(QPoint(2, 2)).isEmpty()) << "outside the plot area";

  // The read-out follows the mouse; away from the points the tool tip is the
  // chart's own.
  const QPoint atSeven = pointPixel(7, 1);
  QMouseEvent move(QEvent::MouseMove, atSeven, plot()->mapToGlobal(atSeven), Qt::NoButton,
                   Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(plot(), &move);
  EXPECT_EQ(QToolTip::text(), chart.readoutAt(atSeven));
  QHelpEvent away(QEvent::ToolTip, QPoint(2, 2), plot()->mapToGlobal(QPoint(2, 2)));
  QApplication::sendEvent(plot(), &away);
  EXPECT_EQ(QToolTip::text(), u"graphical value");
  QHelpEvent over(QEvent::ToolTip, atSeven, plot()->mapToGlobal(atSeven));
  QApplication::sendEvent(plot(), &over);
  EXPECT_EQ(QToolTip::text(), chart.readoutAt(atSeven));
}

TEST_F(HistoryChartTest, NumbersFollowTheLocale) {
  chart.setLocale(QLocale(QLocale::German, QLocale::Germany));
  fillStore(
      store, 1500, [](int i) { return i * 0.001; }, [](int) { return false; });
  drawHistoryChart(chart, store, 19, false);
  replot();
  const QVector<QString> values = plot()->yAxis->tickVectorLabels();
  ASSERT_FALSE(values.isEmpty());
  EXPECT_TRUE(std::any_of(values.begin(), values.end(), [](const QString& label) {
    return label.contains(u',');
  })) << values.join(u' ').toStdString();
  plot()->xAxis->setRange(1230.5, 1240.5);
  replot();
  const QString text = chart.readoutAt(pointPixel(1234, chart.valueAt(1234)));
  EXPECT_EQ(text, u"#1234\n1,234 V"_qs) << "the record number without grouping, as the counter";
}

}  // namespace
}  // namespace kwel
