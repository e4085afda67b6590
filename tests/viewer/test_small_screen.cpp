// SPDX-License-Identifier: GPL-3.0-or-later
// The main window on screens of several sizes: each case starts its own X
// server (Xvfb) and opens the window there in a probe process.
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "viewer/window_layout.h"

namespace kwel::test {
namespace {

// A virtual X server on a display it chose itself, stopped by its pid.
class VirtualScreen {
 public:
  explicit VirtualScreen(const QString& size) {
    // -displayfd 1: the server writes the display number it took to stdout.
    server_.start(QStringLiteral("Xvfb"),
                  {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                   QStringLiteral("0"), size, QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    if (!server_.waitForStarted(5000)) {
      failure_ = QStringLiteral("Xvfb could not start: ") + server_.errorString();
      return;
    }
    QByteArray out;
    while (!out.contains('\n') && server_.waitForReadyRead(10000))
      out += server_.readAllStandardOutput();
    bool ok = false;
    const int number = out.trimmed().toInt(&ok);
    if (!ok) {
      failure_ = QStringLiteral("Xvfb gave no display number: ") +
                 QString::fromLocal8Bit(server_.readAllStandardError());
      return;
    }
    display_ = QStringLiteral(":%1").arg(number);
  }
  ~VirtualScreen() {
    if (server_.state() == QProcess::NotRunning) return;
    server_.terminate();
    if (!server_.waitForFinished(5000)) {
      server_.kill();
      server_.waitForFinished(5000);
    }
  }
  VirtualScreen(const VirtualScreen&) = delete;
  VirtualScreen& operator=(const VirtualScreen&) = delete;

  const QString& failure() const { return failure_; }
  const QString& display() const { return display_; }

 private:
  QProcess server_;
  QString failure_;
  QString display_;
};

struct Placement {
  QRect available, frame, menu, client, picture;
  bool scrolls = false;
  bool sideways = false;
  QByteArray corner;
};

Placement readPlacement(const QByteArray& out) {
  Placement p;
  for (const QByteArray& line : out.split('\n')) {
    const QList<QByteArray> f = line.split(' ');
    if (f.size() == 2 && f[0] == "scrolls") p.scrolls = f[1] == "1";
    if (f.size() == 2 && f[0] == "corner") p.corner = f[1];
    if (f.size() == 2 && f[0] == "sideways") p.sideways = f[1] == "1";
    if (f.size() != 5) continue;
    const QRect rect(f[1].toInt(), f[2].toInt(), f[3].toInt(), f[4].toInt());
    if (f[0] == "available") p.available = rect;
    if (f[0] == "frame") p.frame = rect;
    if (f[0] == "menu") p.menu = rect;
    if (f[0] == "client") p.client = rect;
    if (f[0] == "picture") p.picture = rect;
  }
  return p;
}

TEST(SmallScreen, TheWindowOpensInsideTheAvailableArea) {
  struct Case {
    const char* screen;
    const char* scale;  // QT_SCALE_FACTOR, none when empty
    bool scrolls;
    bool sideways;
  };
  const Case cases[] = {
      // Wide enough for the layout and the vertical scroll bar beside it.
      {"1366x768x24", "", true, false},
      // 800 x 600 to the window.
      {"1600x1200x24", "2", true, true},
      // A screen that holds the window: centred, nothing scrolls.
      {"1920x1080x24", "", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.screen) + " scale " + c.scale);
    VirtualScreen screen{QString::fromLatin1(c.screen)};
    if (!screen.failure().isEmpty()) GTEST_SKIP() << screen.failure().toStdString();

    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), screen.display());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.remove(QStringLiteral("QT_SCALE_FACTOR"));
    if (*c.scale) environment.insert(QStringLiteral("QT_SCALE_FACTOR"), QLatin1StringView(c.scale));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path());
    environment.insert(QStringLiteral("LSAN_OPTIONS"),
                       QStringLiteral("suppressions=" KWEL_LSAN_SUPPRESSIONS));
    QProcess probe;
    probe.setProcessEnvironment(environment);
    probe.start(QStringLiteral(KWEL_SMALL_SCREEN_PROBE), {});
    ASSERT_TRUE(probe.waitForFinished(60000));
    const QByteArray out = probe.readAllStandardOutput();
    ASSERT_EQ(probe.exitCode(), 0) << probe.readAllStandardError().toStdString();
    const Placement p = readPlacement(out);
    SCOPED_TRACE(out.toStdString());

    ASSERT_FALSE(p.available.isEmpty());
    EXPECT_TRUE(p.available.contains(p.frame)) << "the frame lies outside the available area";
    EXPECT_TRUE(p.available.contains(p.menu)) << "the menu bar lies outside the available area";
    EXPECT_EQ(p.scrolls, c.scrolls);
    EXPECT_EQ(p.sideways, c.sideways);
    // The layout itself never changes.
    EXPECT_EQ(p.client.size(), layout::pixelSize(layout::kClientWidth, layout::kClientHeight));
    // A screenshot is of the whole client area, scrolled or not.
    EXPECT_EQ(p.picture.size(), p.client.size());
    EXPECT_EQ(p.corner, "#f0f0f0");
    if (c.scrolls) {
      EXPECT_EQ(p.frame.topLeft(), p.available.topLeft());
    } else {
      EXPECT_LE(std::abs(p.frame.center().x() - p.available.center().x()), 1);
      EXPECT_LE(std::abs(p.frame.center().y() - p.available.center().y()), 1);
    }
  }
}

// Where the window goes, for windows of several sizes; scroll bars 15 wide.
TEST(SmallScreen, PlacementInTheAvailableArea) {
  const QMargins frame(4, 30, 4, 4);
  const QRect available(0, 24, 1366, 744);  // a panel above
  struct Case {
    QSize window;
    bool scrolls;
    QPoint topLeft;
    QSize size;
  };
  // clang-format off
  const Case cases[] = {
      // Taller than the area: a vertical scroll bar beside the content.
      {{903, 896}, true, {0, 24}, {918, 710}},
      {{903, 711}, true, {0, 24}, {918, 710}},
      // Just fits: centred.
      {{903, 710}, false, {227, 24}, {903, 710}},
      {{903, 700}, false, {227, 29}, {903, 700}},
      // Too wide and too tall: as large as the area.
      {{1400, 896}, true, {0, 24}, {1358, 710}},
      // Only too wide: a horizontal scroll bar below the content.
      {{1400, 600}, true, {0, 24}, {1358, 615}},
      {{1400, 700}, true, {0, 24}, {1358, 710}},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.window.width() << " x " << c.window.height());
    const layout::ScreenPlacement p = layout::placeWindow(c.window, frame, available, 15);
    EXPECT_EQ(p.scrolls, c.scrolls);
    EXPECT_EQ(p.frameTopLeft, c.topLeft);
    EXPECT_EQ(p.windowSize, c.size);
    EXPECT_TRUE(available.contains(QRect(p.frameTopLeft, p.windowSize.grownBy(frame))));
  }
}

}  // namespace
}  // namespace kwel::test
