// How long the main window takes to load a large capture as an Open would:
// decoding with the window yielding to its events, the end-of-file steps,
// and the panel and the chart painted at the end. The capture is named by
// KWEL_BENCH_CAPTURE (bench/run-benchmarks makes a 100,000-frame one).
#include <QApplication>
#include <QFile>

#include <benchmark/benchmark.h>

#include "viewer/form1.h"

namespace {

void BM_WindowLoad(benchmark::State& state) {
  const QString capture = qEnvironmentVariable("KWEL_BENCH_CAPTURE");
  if (capture.isEmpty() || !QFile::exists(capture)) {
    state.SkipWithError("KWEL_BENCH_CAPTURE names no capture file");
    return;
  }
  kwel::Form1 form(QLocale::c());
  form.startUp(QCoreApplication::applicationDirPath());
  form.show();
  QCoreApplication::processEvents();
  for (auto _ : state) {
    form.loadFiles({capture});
    // What the user sees at the end: the window painted, the chart included.
    form.repaint();
    QCoreApplication::processEvents();
  }
  state.counters["records"] = form.store().recordCount();
  state.counters["left_out"] = form.store().droppedCount();
}
BENCHMARK(BM_WindowLoad)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
