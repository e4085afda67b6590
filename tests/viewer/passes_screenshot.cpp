// SPDX-License-Identifier: GPL-3.0-or-later
// Renders the README's picture of the Passes window off-screen from the
// real window: the bundled elements over JO62qm, the SDR pass loaded.
// Usage: kwel_passes_screenshot OUTPUT.png
#include <cstdio>

#include <QApplication>
#include <QPixmap>
#include <QTest>

#include "viewer/main_window.h"
#include "viewer/passes_window.h"

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: kwel_passes_screenshot OUTPUT.png\n");
    return 2;
  }
  kwel::MainWindow form(QLocale::c());
  form.show();
  if (!form.applyOrbitChoice(
          {QStringLiteral(KWEL_SAMPLES_DIR "/kwel.tle"), {}, QStringLiteral("JO62qm")}))
    return 1;
  form.loadFiles({QStringLiteral(KWEL_SAMPLES_DIR "/sdr-pass.kss")});
  form.showPassesWindow();
  kwel::PassesWindow& window = *form.passesWindow();
  window.resize(1400, 520);
  if (!QTest::qWaitForWindowExposed(&window)) return 1;
  if (!QTest::qWaitFor([&window] { return !window.isSearching(); }, 60000)) return 1;
  QTest::qWait(100);
  if (!window.grab().save(QString::fromLocal8Bit(argv[1]))) return 1;
  return 0;
}
