// Opens the main window on the display it is started on and prints where it
// stands, for test_small_screen: one "name x y width height" line each for
// the screen's available area, the window's frame and its menu bar, then
// whether the client area scrolls and the client area's size.
#include <cstdio>

#include <QApplication>
#include <QMenuBar>
#include <QScreen>
#include <QScrollArea>
#include <QTest>

#include "viewer/form1.h"

namespace {

void print(const char* name, const QRect& rect) {
  std::printf("%s %d %d %d %d\n", name, rect.x(), rect.y(), rect.width(), rect.height());
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  kwel::Form1 form(QLocale::c());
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
  std::printf("scrolls %d\n", form.clientScrollArea() ? 1 : 0);
  print("client", QRect(QPoint(0, 0), client->size()));
  std::fflush(stdout);
  return 0;
}
