// SPDX-License-Identifier: GPL-3.0-or-later
// Benchmark main for the benchmarks that need widgets: one QApplication,
// off-screen unless a platform is named.
#include <QApplication>
#include <QTemporaryFile>

#include <benchmark/benchmark.h>

int main(int argc, char** argv) {
  // The off-screen platform's own screen (800 x 600) cannot hold the main
  // window, which would then scroll and paint only part of itself; the
  // benchmarks get a screen that holds it, as a desktop's does.
  QTemporaryFile screens;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && screens.open()) {
    screens.write(R"({"screens": [{"name": "OffscreenScreen", "x": 0, "y": 0, "width": 1920,
                   "height": 1080, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
    screens.flush();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + screens.fileName().toLocal8Bit());
  }
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
