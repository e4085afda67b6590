// SPDX-License-Identifier: GPL-3.0-or-later
// How long the history chart takes to redraw a full load: a draw of one or
// six series and one immediate replot at the window's chart size and at
// that of a chart window maximised on a 1920 x 1080 screen, bars and line;
// with limits, their lines and the points beyond red drawn too.
#include <cstdio>
#include <vector>

#include <QApplication>

#include <benchmark/benchmark.h>

#include "viewer/custom_plot.h"
#include "viewer/history_chart.h"

namespace {

constexpr int kChartWidth = 873;
constexpr int kChartHeight = 321;
// The chart in a chart window maximised on 1920 x 1080 (its frame, title
// bar and margins aside).
constexpr int kMaximisedWidth = 1912;
constexpr int kMaximisedHeight = 1040;

// A full store: stamps a few seconds apart, values that wander like a
// solar-panel voltage.
void fillStore(kwel::RecordStore& store) {
  store.resetRecords();
  for (int i = 0; i < kwel::RecordStore::kCapacity; ++i) {
    kwel::TelemetryRecord* record = store.appendRecord();
    const int seconds = 8 * 3600 + i * 7;
    char stamp[40];
    std::snprintf(stamp, sizeof stamp, "2014-01-19 %02d:%02d:%02d.%03d UTC", seconds / 3600 % 24,
                  seconds / 60 % 60, seconds % 60, i % 1000);
    record->utcStamp = stamp;
    for (int row = 0; row < kwel::kParameterCount; ++row)
      record->values[static_cast<std::size_t>(row)] = (i * 37 + row * 11) % 160 / 32.0;
  }
}

// Two voltages, a current, the station's azimuth and illumination and a
// temperature: four units, the right axis in use.
const std::vector<int> kSixRows{19, 22, 20, 100, 102, 21};

// Limits on every charted row: about one value in ten beyond each red
// limit, as many again beyond each yellow one.
kwel::LimitSet chartedLimits() {
  kwel::LimitSet limits;
  for (const int row : kSixRows) limits.set(row, {0.5, 1.0, 4.0, 4.5});
  return limits;
}

void BM_DrawHistoryChart(benchmark::State& state) {
  const bool bars = state.range(0) != 0;
  kwel::ChartRequest request;
  request.rows.assign(kSixRows.begin(), kSixRows.begin() + state.range(1));
  request.style = bars ? kwel::ChartStyle::Bars : kwel::ChartStyle::Line;
  kwel::RecordStore store;
  fillStore(store);
  kwel::HistoryChart chart;
  if (state.range(2) != 0)
    chart.resize(kMaximisedWidth, kMaximisedHeight);
  else
    chart.resize(kChartWidth, kChartHeight);
  if (state.range(3) != 0) chart.setLimits(chartedLimits());
  chart.show();
  QCoreApplication::processEvents();
  for (auto _ : state) {
    chart.draw(store, request);
    chart.plot()->replot(QCustomPlot::rpImmediateRefresh);
    // The chart also queues a replot of its own; let it run outside the clock.
    state.PauseTiming();
    QCoreApplication::processEvents();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * store.recordCount());
}
BENCHMARK(BM_DrawHistoryChart)
    ->ArgNames({"bars", "series", "maximised", "limits"})
    ->Args({1, 1, 0, 0})
    ->Args({0, 1, 0, 0})
    ->Args({1, 6, 0, 0})
    ->Args({0, 6, 0, 0})
    ->Args({1, 6, 0, 1})
    ->Args({0, 6, 0, 1})
    ->Args({1, 6, 1, 0})
    ->Args({0, 6, 1, 0})
    ->Args({1, 6, 1, 1})
    ->Args({0, 6, 1, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
