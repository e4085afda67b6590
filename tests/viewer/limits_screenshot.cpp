// SPDX-License-Identifier: GPL-3.0-or-later
// Renders the README's picture of limits off-screen from the real windows:
// the one-pass sample with the example limits and two of the picture's own,
// a beacon with a red value shown, and the Alarms window beside it.
// Usage: kwel_limits_screenshot OUTPUT.png
#include <cstdio>

#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QPixmap>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include "limits/limit_file.h"
#include "viewer/alarms_window.h"
#include "viewer/main_window.h"
#include "viewer/parameter_grid.h"

int main(int argc, char** argv) {
  // A screen that holds the whole main window, as the tests' does.
  qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" KWEL_OFFSCREEN_SCREEN);
  QApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: kwel_limits_screenshot OUTPUT.png\n");
    return 2;
  }
  kwel::MainWindow form(QLocale::c());
  form.show();
  kwel::LimitReading reading = kwel::readLimitFile(KWEL_DATA_DIR "/limits.example.csv");
  if (!reading.ok()) return 1;
  // Tighter than the example's, so that the short sample crosses them.
  reading.limits.set(kwel::parameterRowNamed("-Z SolarVolt"), {0.9, 1.0, 6.0, 7.0});
  reading.limits.set(kwel::parameterRowNamed("El"), {0, 10, 80, 90});
  // Relative, so that the status line shows no folder of this machine.
  QDir::setCurrent(QStringLiteral(KWEL_SAMPLES_DIR "/.."));
  form.loadFiles({QStringLiteral("samples/one-pass.kss")});
  form.applyLimits(reading.limits);
  // The first beacon with a red value.
  int shown = 1;
  for (int n = 1; n <= form.store().recordCount(); ++n) {
    form.beaconScrollBar()->setValue(n);
    bool red = false;
    for (int row = 0; row < kwel::kParameterCount; ++row)
      red = red || form.grid().limitLevel(row) == kwel::LimitLevel::Red;
    if (red) {
      shown = n;
      break;
    }
  }
  form.beaconScrollBar()->setValue(shown);
  form.showAlarmsWindow();
  kwel::AlarmsWindow& alarms = *form.alarmsWindow();
  alarms.resize(alarms.width(), form.height());
  if (!QTest::qWaitForWindowExposed(&form) || !QTest::qWaitForWindowExposed(&alarms)) return 1;
  QTest::qWait(100);

  const QPixmap main = form.grab();
  const QPixmap list = alarms.grab();
  QPixmap picture(main.width() + 8 + list.width(), std::max(main.height(), list.height()));
  picture.fill(Qt::white);
  QPainter painter(&picture);
  painter.drawPixmap(0, 0, main);
  painter.drawPixmap(main.width() + 8, 0, list);
  painter.end();
  std::printf("beacon %d shown\n", shown);
  return picture.save(QString::fromLocal8Bit(argv[1])) ? 0 : 1;
}
