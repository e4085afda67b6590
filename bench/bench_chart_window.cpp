// SPDX-License-Identifier: GPL-3.0-or-later
// The chart in the main window with a full load of 10,000 beacons (the
// capture named by KWEL_BENCH_CAPTURE, as bench/run-benchmarks makes it): a
// click on the chart to its beacon shown, a change of the charted parameter,
// a redraw of the chart on its time axis, and a redraw of six series in the
// chart window maximised on a 1920 x 1080 screen. Each until the window has
// painted what changed. (A step to the next beacon is in bench_navigation.)
#include <memory>

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QMouseEvent>
#include <QScrollBar>

#include <benchmark/benchmark.h>

#include "viewer/chart_window.h"
#include "viewer/custom_plot.h"
#include "viewer/history_chart.h"
#include "viewer/main_window.h"

namespace {

// A window with the capture loaded and shown, or nothing (the state says why).
std::unique_ptr<kwel::MainWindow> loadedWindow(benchmark::State& state) {
  const QString capture = qEnvironmentVariable("KWEL_BENCH_CAPTURE");
  if (capture.isEmpty() || !QFile::exists(capture)) {
    state.SkipWithError("KWEL_BENCH_CAPTURE names no capture file");
    return nullptr;
  }
  auto form = std::make_unique<kwel::MainWindow>(QLocale::c());
  form->startUp(QCoreApplication::applicationDirPath());
  form->show();
  form->loadFiles({capture});
  form->repaint();
  QCoreApplication::processEvents();
  if (form->store().recordCount() != kwel::RecordStore::kCapacity) {
    state.SkipWithError("the capture holds fewer than 10,000 beacons");
    return nullptr;
  }
  return form;
}

// Everything the event loop has to do, painting included.
void settle() {
  QCoreApplication::processEvents();
}

void click(QWidget* widget, const QPoint& at) {
  const QPointF global = widget->mapToGlobal(QPointF(at));
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), global, Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QApplication::sendEvent(widget, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at), global, Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
  QApplication::sendEvent(widget, &release);
}

void BM_ChartClickToBeacon(benchmark::State& state) {
  const std::unique_ptr<kwel::MainWindow> form = loadedWindow(state);
  if (!form) return;
  kwel::HistoryChart& chart = form->chart();
  QCustomPlot* plot = chart.plot();
  const int y = plot->axisRect()->rect().center().y();
  const QPoint places[] = {QPoint(plot->axisRect()->left() + 100, y),
                           QPoint(plot->axisRect()->right() - 100, y)};
  int turn = 0;
  for (auto _ : state) {
    click(plot, places[turn++ % 2]);
    settle();
  }
  state.counters["beacon"] = form->beaconScrollBar()->value();
}
BENCHMARK(BM_ChartClickToBeacon)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ChangeChartedParameter(benchmark::State& state) {
  const std::unique_ptr<kwel::MainWindow> form = loadedWindow(state);
  if (!form) return;
  int turn = 0;
  for (auto _ : state) {
    // Two solar-panel rows in turn, each a new chart of 10,000 bars.
    form->chartParameter(turn++ % 2 == 0 ? 20 : 19);
    settle();
  }
}
BENCHMARK(BM_ChangeChartedParameter)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_TimeAxisRedraw(benchmark::State& state) {
  const std::unique_ptr<kwel::MainWindow> form = loadedWindow(state);
  if (!form) return;
  if (state.range(0) == 0) {
    form->barsCheck()->click();
    settle();
  }
  kwel::HistoryChart& chart = form->chart();
  chart.setTimeAxis(kwel::HistoryChart::TimeAxis::ByReceptionTime);
  settle();
  for (auto _ : state) chart.plot()->replot(QCustomPlot::rpImmediateRefresh);
  state.counters["left_out"] = chart.unstampedCount();
}
BENCHMARK(BM_TimeAxisRedraw)
    ->ArgName("bars")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_MaximisedChartWindowRedraw(benchmark::State& state) {
  const std::unique_ptr<kwel::MainWindow> form = loadedWindow(state);
  if (!form) return;
  if (state.range(0) == 0) form->barsCheck()->click();
  // Two voltages, a current, the station's azimuth and illumination and a
  // temperature: four units, the right axis in use.
  kwel::ChartRequest request = form->chartRequest();
  request.rows = {19, 22, 20, 100, 102, 21};
  form->showChart(request);
  form->setChartWindowShown(true);
  kwel::ChartWindow* window = form->chartWindow();
  window->showMaximized();
  settle();
  if (!window->isMaximized()) {
    state.SkipWithError("the chart window could not be maximised");
    return;
  }
  kwel::HistoryChart& chart = window->chart();
  for (auto _ : state) {
    chart.draw(form->store(), form->chartRequest());
    chart.plot()->replot(QCustomPlot::rpImmediateRefresh);
    // The chart also queues a replot of its own; let it run outside the clock.
    state.PauseTiming();
    settle();
    state.ResumeTiming();
  }
  state.counters["width"] = chart.plot()->width();
  state.counters["height"] = chart.plot()->height();
}
BENCHMARK(BM_MaximisedChartWindowRedraw)
    ->ArgName("bars")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
