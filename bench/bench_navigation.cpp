// SPDX-License-Identifier: GPL-3.0-or-later
// Finding one's way through a full load in the main window: a step to the
// next beacon (the key through the window's own path, then the panel and the
// chart painted as the event loop paints them) with one and with six charted
// series, without and with limits on every row, and "Go to beacon" by time.
#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include "capture_generator.h"
#include "model/go_to_beacon.h"
#include "viewer/main_window.h"

namespace {

// A stress capture long enough to fill the store's 10,000 beacons.
QString writeFullCapture(const QTemporaryDir& dir) {
  kwel::generator::CaptureOptions options;
  options.preset = kwel::generator::CapturePreset::Stress;
  options.frames = 30000;
  const kwel::generator::GeneratedCapture capture = kwel::generator::generateCapture(options);
  const QString path = dir.filePath(QStringLiteral("full.kss"));
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return {};
  file.write(reinterpret_cast<const char*>(capture.bytes.data()),
             static_cast<qint64>(capture.bytes.size()));
  return path;
}

// Limits on every row that can have them, around the middle of the values
// the generator draws, so that each step has values beyond a yellow and a
// red limit on either side and boxes changing colour.
kwel::LimitSet limitsOnEveryRow() {
  kwel::LimitSet limits;
  for (int row = 0; row < kwel::kParameterCount; ++row)
    if (row % 2 == 0)
      limits.set(row, {-1e9, 0, 100, 1e9});
    else
      limits.set(row, {1, 5, 50, 200});
  return limits;
}

// Steps through a full load with the Right key; withLimits: every value
// checked and its box marked.
void stepToNextBeacon(benchmark::State& state, bool withLimits) {
  QTemporaryDir dir;
  const QString capture = writeFullCapture(dir);
  kwel::MainWindow form(QLocale::c());
  form.startUp(QCoreApplication::applicationDirPath());
  form.show();
  form.loadFiles({capture});
  if (withLimits) form.applyLimits(limitsOnEveryRow());
  QCoreApplication::processEvents();
  QScrollBar* bar = form.beaconScrollBar();
  if (form.store().recordCount() != kwel::RecordStore::kCapacity) {
    state.SkipWithError("the capture did not fill the store");
    return;
  }
  if (state.range(0) > 1) {
    kwel::ChartRequest request = form.chartRequest();
    request.rows = {19, 22, 20, 100, 102, 21};
    form.showChart(request);
    QCoreApplication::processEvents();
  }
  for (auto _ : state) {
    if (bar->value() == bar->maximum()) {
      state.PauseTiming();
      bar->setValue(1);
      QCoreApplication::processEvents();
      state.ResumeTiming();
    }
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
    QCoreApplication::sendEvent(bar, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Right, Qt::NoModifier);
    QCoreApplication::sendEvent(bar, &release);
    // The panel, the counter and the chart's mark painted.
    QCoreApplication::processEvents();
  }
  state.counters["beacons"] = form.store().recordCount();
  state.counters["alarms"] = form.limitWatch().alarms().alarmCount();
}

void BM_StepToNextBeacon(benchmark::State& state) {
  stepToNextBeacon(state, false);
}
BENCHMARK(BM_StepToNextBeacon)
    ->ArgName("series")
    ->Arg(1)
    ->Arg(6)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_StepToNextBeaconWithLimits(benchmark::State& state) {
  stepToNextBeacon(state, true);
}
BENCHMARK(BM_StepToNextBeaconWithLimits)->Unit(benchmark::kMillisecond)->UseRealTime();

// The nearest of 10,000 beacons to a typed time.
void BM_GoToBeaconByTime(benchmark::State& state) {
  kwel::RecordStore store;
  for (int i = 0; i < kwel::RecordStore::kCapacity; ++i) {
    const int seconds = 8 * 3600 + i * 7;
    char stamp[40];
    std::snprintf(stamp, sizeof stamp, "2014-01-19 %02d:%02d:%02d.000 UTC", seconds / 3600 % 24,
                  seconds / 60 % 60, seconds % 60);
    store.appendRecord()->utcStamp = stamp;
  }
  for (auto _ : state)
    benchmark::DoNotOptimize(kwel::goToBeacon(QStringLiteral("12:34:56"), store, 1));
}
BENCHMARK(BM_GoToBeaconByTime)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
