// SPDX-License-Identifier: GPL-3.0-or-later
// Lines of more points than pixel columns: the runs of pixels a line covers
// in each column, and the chart of several such lines drawn from those runs
// giving the picture QCustomPlot's own stroked lines give.
#include <cmath>
#include <limits>

#include <QApplication>
#include <QImage>
#include <QPixmap>

#include <gtest/gtest.h>

#include "vector_upper_state.h"
#include "viewer/custom_plot.h"
#include "viewer/dense_lines.h"
#include "viewer/history_chart.h"

namespace kwel {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// A case's name for the test's: its description's letters and digits.
template <typename Case>
std::string caseName(const ::testing::TestParamInfo<Case>& param) {
  std::string name;
  for (const char* c = param.param.what; *c; ++c)
    if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
  return name;
}

struct RunsCase {
  const char* what;
  std::vector<QPointF> points;
  // (column, top, bottom) of each run, in order.
  std::vector<std::tuple<int, double, double>> runs;
};

class ColumnRunsTest : public ::testing::TestWithParam<RunsCase> {};

TEST_P(ColumnRunsTest, CoverWhatTheLineCovers) {
  const RunsCase& c = GetParam();
  std::vector<std::tuple<int, double, double>> runs;
  for (const ColumnRun& run : columnRuns(c.points))
    runs.emplace_back(run.column, run.top, run.bottom);
  ASSERT_EQ(runs.size(), c.runs.size());
  for (std::size_t i = 0; i < runs.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(std::get<0>(runs[i]), std::get<0>(c.runs[i]));
    EXPECT_NEAR(std::get<1>(runs[i]), std::get<1>(c.runs[i]), 1e-9);
    EXPECT_NEAR(std::get<2>(runs[i]), std::get<2>(c.runs[i]), 1e-9);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Lines, ColumnRunsTest,
    ::testing::Values(RunsCase{"points in one column: lowest to highest",
                               {{3, 10}, {3.2, 40}, {3.4, 5}},
                               {{3, 5, 40}}},
                      // From (4.6, 2) to (5.5, 20) the line leaves column 4 at y 10.
                      RunsCase{"the next column",
                               {{4.5, 0}, {4.6, 2}, {5.5, 20}, {5.6, 30}},
                               {{4, 0, 10}, {5, 10, 30}}},
                      RunsCase{"columns further apart: a part in each",
                               {{1, 0}, {1.2, 4}, {4.2, 34}},
                               {{1, 0, 12}, {2, 12, 22}, {3, 22, 32}, {4, 32, 34}}},
                      RunsCase{
                          "a shallow line: a little of a row in each column",
                          {{0.5, 10}, {3.5, 11.5}},
                          {{0, 10, 10.25}, {1, 10.25, 10.75}, {2, 10.75, 11.25}, {3, 11.25, 11.5}}},
                      RunsCase{"a point alone between gaps draws nothing",
                               {{1, 5}, {2, kNaN}, {3, 7}, {kNaN, 1}, {5, 0}, {5.1, 9}},
                               {{5, 0, 9}}},
                      RunsCase{"a gap breaks the line",
                               {{1, 0}, {1.1, 8}, {2, kNaN}, {3, 20}, {3.1, 30}},
                               {{1, 0, 8}, {3, 20, 30}}}),
    caseName<RunsCase>);

// Six series over 10,000 beacons, each value far from the last: the lines
// run up and down every pixel column.
RecordStore& jumpingStore() {
  static RecordStore store;
  if (store.recordCount() == 0) {
    for (int i = 0; i < RecordStore::kCapacity; ++i) {
      TelemetryRecord* record = store.appendRecord();
      for (int row = 0; row < kParameterCount; ++row)
        record->values[static_cast<std::size_t>(row)] =
            // A gap now and then, and values that wander besides jumping.
            (i % 997 == 0) ? kNaN : (i * 37 + row * 11) % 160 / 32.0 + std::sin(i / 900.0);
    }
  }
  return store;
}

struct PictureCase {
  const char* what;
  QSize size;
  double ratio;
  double differing;  // the share of a line's pixels that may differ
};

class DenseChartTest : public ::testing::TestWithParam<PictureCase> {};

// The same chart drawn twice: from the runs, and with the runs set aside so
// that each graph strokes its own line from point to point.
TEST_P(DenseChartTest, DrawsThePixelsOfStrokedLines) {
  const PictureCase& c = GetParam();
  ChartRequest request;
  request.rows = {19, 22, 20, 18, 17, 21};
  request.style = ChartStyle::Line;
  HistoryChart chart;
  chart.resize(c.size);
  chart.show();
  chart.draw(jumpingStore(), request);
  QCoreApplication::processEvents();
  QCustomPlot* plot = chart.plot();
  const auto picture = [&] {
    return plot->toPixmap(plot->width(), plot->height(), c.ratio).toImage();
  };
  const QImage fromRuns = picture();
  DenseLines* lines = nullptr;
  for (QCPLayerable* layerable : plot->layer(QStringLiteral("main"))->children())
    if (auto* found = dynamic_cast<DenseLines*>(layerable)) lines = found;
  ASSERT_NE(lines, nullptr);
  lines->setGraphs({});
  // Every stroke, not QCustomPlot's few per column: those it moves within
  // their column, and rounding then puts some into the next.
  for (int i = 0; i < plot->graphCount(); ++i) plot->graph(i)->setAdaptiveSampling(false);
  const QImage stroked = picture();
  ASSERT_EQ(fromRuns.size(), stroked.size());

  // Inside the plot area: pixels of a line, those that differ, and those
  // whose colour the other picture has nowhere within a pixel of the plot
  // of them (what a reader could tell apart).
  const QRect area(plot->axisRect()->rect().topLeft() * c.ratio,
                   plot->axisRect()->rect().size() * c.ratio);
  const int reach = static_cast<int>(c.ratio);
  const auto near = [&](const QImage& image, int x, int y, QRgb colour) {
    for (int dy = -reach; dy <= reach; ++dy)
      for (int dx = -reach; dx <= reach; ++dx)
        if (area.contains(x + dx, y + dy) && image.pixel(x + dx, y + dy) == colour) return true;
    return false;
  };
  long lineful = 0;
  long differ = 0;
  long apart = 0;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x) {
      const QRgb a = fromRuns.pixel(x, y);
      const QRgb b = stroked.pixel(x, y);
      if (b != qRgb(255, 255, 255)) ++lineful;
      if (a == b) continue;
      ++differ;
      if (!near(stroked, x, y, a) || !near(fromRuns, x, y, b)) ++apart;
    }
  ASSERT_GT(lineful, area.width() * area.height() / 4) << "the lines fill much of the area";
  // Where a line crosses into the next column, the stroke's rows there may
  // differ by one. Drawn twice the size, QCustomPlot's pen of two pixels
  // stands a pixel to the left of the runs.
  EXPECT_LT(static_cast<double>(differ) / static_cast<double>(lineful), c.differing)
      << differ << " of " << lineful;
  EXPECT_LT(static_cast<double>(apart) / static_cast<double>(lineful), 0.01)
      << apart << " of " << lineful;
}

INSTANTIATE_TEST_SUITE_P(Sizes, DenseChartTest,
                         ::testing::Values(PictureCase{"window", {873, 321}, 1.0, 0.02},
                                           PictureCase{"larger", {1500, 700}, 1.0, 0.02},
                                           PictureCase{"twice the size", {600, 300}, 2.0, 0.6}),
                         caseName<PictureCase>);

// Drawn before the lines, it leaves the vector registers' upper halves dirty
// as Qt's image fills and font look-ups do.
class StateDirtier : public QCPLayerable {
 public:
  explicit StateDirtier(QCustomPlot* plot) : QCPLayerable(plot, QStringLiteral("main")) {}

 protected:
  void applyDefaultAntialiasingHint(QCPPainter*) const override {}
  void draw(QCPPainter*) override { test::dirtyUpperHalves(); }
};

// Notes whether the upper halves were dirty once QCustomPlot has computed
// the line's pixels from its points.
class UpperStateProbeGraph : public DenseLineGraph {
 public:
  using DenseLineGraph::DenseLineGraph;
  // Counted in a const function of QCustomPlot's.
  mutable int draws = 0;
  mutable int dirtyDraws = 0;

 protected:
  void drawLinePlot(QCPPainter* painter, const QVector<QPointF>& lines) const override {
    ++draws;
    if (test::upperHalvesDirty()) ++dirtyDraws;
    DenseLineGraph::drawLinePlot(painter, lines);
  }
};

// Every SSE instruction pays on Intel processors while the upper halves are
// dirty: a line's pixels are computed with them clean, on the screen and in
// an image alike.
TEST(DenseLineGraph, ComputesItsLineWithTheUpperHalvesClean) {
  if (!test::upperStateWatchable()) GTEST_SKIP() << "no AVX, or no record of the state in use";
  QCustomPlot plot;
  plot.resize(400, 300);
  new StateDirtier(&plot);
  auto* graph = new UpperStateProbeGraph(plot.xAxis, plot.yAxis);
  for (int i = 0; i < 1000; ++i) graph->addData(i, std::sin(i / 50.0));
  plot.rescaleAxes();
  plot.replot(QCustomPlot::rpImmediateRefresh);
  EXPECT_FALSE(plot.toPixmap(400, 300).isNull());
  EXPECT_EQ(graph->draws, 2);
  EXPECT_EQ(graph->dirtyDraws, 0);
}

}  // namespace
}  // namespace kwel
