// SPDX-License-Identifier: GPL-3.0-or-later
// The main window on a screen too small for it: it opens inside the
// screen's available area and its client area scrolls, keeping its layout.
#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>

#include "viewer/main_window.h"
#include "viewer/window_layout.h"

namespace kwel {

void MainWindow::placeOnScreen() {
  const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
  if (!screen || clientScroll_) return;
  // Before the window is shown the window manager's frame is not known:
  // room is left for the tallest title bar of the common desktops (about 37
  // pixels) and a border, at the cost of a few pixels on a small screen.
  constexpr QMargins kLikelyFrame(8, 40, 8, 8);
  QMargins frame(
      geometry().left() - frameGeometry().left(), geometry().top() - frameGeometry().top(),
      frameGeometry().right() - geometry().right(), frameGeometry().bottom() - geometry().bottom());
  if (frame.isNull() && !isVisible()) frame = kLikelyFrame;
  const layout::ScreenPlacement placement = layout::placeWindow(
      size(), frame, screen->availableGeometry(), style()->pixelMetric(QStyle::PM_ScrollBarExtent));
  if (!placement.scrolls) {
    // As before: centred by the frame the platform knows so far.
    layout::centreOnScreen(*this);
    return;
  }
  QWidget* client = takeCentralWidget();
  clientScroll_ = new QScrollArea(this);
  clientScroll_->setObjectName(QLatin1StringView(ObjectNames::clientScroll));
  clientScroll_->setFrameShape(QFrame::NoFrame);
  // The keys stay with the window's elements; tabbing to one scrolls it
  // into view.
  clientScroll_->setFocusPolicy(Qt::NoFocus);
  clientScroll_->setWidget(client);
  setCentralWidget(clientScroll_);
  layout()->setSizeConstraint(QLayout::SetDefaultConstraint);
  setMinimumSize(0, 0);
  setMaximumSize(placement.largest);
  resize(placement.windowSize);
  move(placement.frameTopLeft);
}

}  // namespace kwel
