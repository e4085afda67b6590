// SPDX-License-Identifier: GPL-3.0-or-later
// kwel-window-load: loads the capture files named on the command line into
// the main window (off-screen unless a platform is named) as the viewer's
// command line would, paints it, prints the time the load took (wall and
// CPU) and exits.
// For measuring a large load with the process's peak memory
// (bench/window_load_1gb.sh); not installed, not part of the viewer.
#include <cstdio>
#include <ctime>

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>

#include "viewer/main_window.h"

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QStringList files;
  for (const QString& file : QCoreApplication::arguments().mid(1))
    files.append(QFileInfo(file).absoluteFilePath());
  if (files.isEmpty()) {
    std::fputs("Usage: kwel-window-load CAPTURE...\n", stderr);
    return 2;
  }
  kwel::MainWindow form(QLocale::c());
  form.startUp(QCoreApplication::applicationDirPath());
  form.show();
  QCoreApplication::processEvents();

  QElapsedTimer timer;
  timer.start();
  const std::clock_t cpuStart = std::clock();
  form.loadFiles(files);
  form.repaint();
  QCoreApplication::processEvents();
  const qint64 elapsed = timer.elapsed();
  const auto cpuMs = static_cast<long long>((std::clock() - cpuStart) * 1000 / CLOCKS_PER_SEC);
  std::printf("%lld ms, %lld ms CPU, %d records, %d left out\n", static_cast<long long>(elapsed),
              cpuMs, form.store().recordCount(), form.store().droppedCount());
  return 0;
}
