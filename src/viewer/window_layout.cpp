// SPDX-License-Identifier: GPL-3.0-or-later
// Twips to pixels and the window font: the one place where the layout tables
// meet the screen.
#include "viewer/window_layout.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>
#include <QStyle>
#include <QWidget>

namespace kwel::layout {

QRect pixelRect(const TwipRect& rect) {
  return {rect.x / kTwipsPerPixel, rect.y / kTwipsPerPixel, rect.width / kTwipsPerPixel,
          rect.height / kTwipsPerPixel};
}

QSize pixelSize(int widthTwips, int heightTwips) {
  return {widthTwips / kTwipsPerPixel, heightTwips / kTwipsPerPixel};
}

void centreOnScreen(QWidget& window) {
  const QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
  if (!screen) return;
  QRect frame = window.frameGeometry();
  frame.moveCenter(screen->availableGeometry().center());
  window.move(frame.topLeft());
}

ScreenPlacement placeWindow(const QSize& windowSize, const QMargins& frame, const QRect& available,
                            int scrollBarExtent) {
  const QSize frameSize = windowSize.grownBy(frame);
  ScreenPlacement placement;
  placement.largest = windowSize;
  if (frameSize.width() <= available.width() && frameSize.height() <= available.height()) {
    QRect centred({}, frameSize);
    centred.moveCenter(available.center());
    placement.frameTopLeft = centred.topLeft();
    placement.windowSize = windowSize;
    return placement;
  }
  const QSize room = available.size().shrunkBy(frame);
  placement.scrolls = true;
  placement.frameTopLeft = available.topLeft();
  if (room.height() < windowSize.height()) placement.largest.rwidth() += scrollBarExtent;
  if (room.width() < windowSize.width()) placement.largest.rheight() += scrollBarExtent;
  placement.windowSize = placement.largest.boundedTo(room);
  return placement;
}

int textRoom(const QLineEdit& box) {
  constexpr int kLineEditMargin = 2;
  const int frame =
      box.hasFrame() ? box.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, &box) : 0;
  return box.width() - 2 * (frame + kLineEditMargin);
}

namespace {
const QString kDesignFamily = QStringLiteral("MS Sans Serif");
}

QFont windowFont(double pointSize, bool bold) {
  QFont font(QFontDatabase::hasFamily(kDesignFamily)
                 ? kDesignFamily
                 : QFontDatabase::systemFont(QFontDatabase::GeneralFont).family());
  font.setPointSizeF(pointSize);
  font.setBold(bold);
  return font;
}

QFont narrowWindowFont(double pointSize, bool bold) {
  QFont font = windowFont(pointSize, bold);
  if (font.family() != kDesignFamily) font.setStretch(QFont::Condensed);
  return font;
}

}  // namespace kwel::layout
