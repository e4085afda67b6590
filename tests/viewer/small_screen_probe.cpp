// SPDX-License-Identifier: GPL-3.0-or-later
// Opens the main window on the display it is started on and prints where it
// stands, for test_small_screen: one "name x y width height" line each for
// the screen's available area, the window's frame and its menu bar, then
// whether the client area scrolls (and sideways), the client area's size, and the size
// and a corner's colour of its picture.
#include <cstdio>

#include <QApplication>
#include <QMenuBar>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include "viewer/main_window.h"

namespace {

void print(const char* name, const QRect& rect) {
  std::printf("%s %d %d %d %d\n", name, rect.x(), rect.y(), rect.width(), rect.height());
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  kwel::MainWindow form(QLocale::c());
  form.show();
  if (!QTest::qWaitForWindowExposed(&form)) return 3;
  // The X server settles the geometry after the first exposure.
  QTest::qWait(300);
  print("available", form.screen()->availableGeometry());
  print("frame", form.frameGeometry());
  const QMenuBar* bar = form.menuBar();
  print("menu", QRect(bar->mapToGlobal(QPoint(0, 0)), bar->size()));
  QWidget* client = form.findChild<QWidget*>(QStringLiteral("ClientArea"));
  if (!client) return 4;
  const QScrollArea* scroll = form.clientScrollArea();
  std::printf("scrolls %d\n", scroll ? 1 : 0);
  std::printf("sideways %d\n", scroll && scroll->horizontalScrollBar()->isVisible() ? 1 : 0);
  print("client", QRect(QPoint(0, 0), client->size()));
  // As "S" takes it: the whole client area, the part scrolled away included.
  const QImage picture = client->grab().toImage();
  const QSizeF pictureSize = picture.deviceIndependentSize();
  print("picture", QRect(0, 0, qRound(pictureSize.width()), qRound(pictureSize.height())));
  // The window's grey in the bottom-right corner, below the scroll bar.
  const QPoint corner(qRound((client->width() - 3) * picture.devicePixelRatio()),
                      qRound((client->height() - 3) * picture.devicePixelRatio()));
  std::printf("corner %s\n", qPrintable(picture.pixelColor(corner).name()));
  std::fflush(stdout);
  return 0;
}
