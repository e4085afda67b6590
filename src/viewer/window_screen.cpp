// The main window on a screen too small for it: it opens inside the
// screen's available area and its client area scrolls, keeping its layout.
#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>

#include "viewer/form1.h"
#include "viewer/window_layout.h"

namespace kwel {

void Form1::placeOnScreen() {
  const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
  if (!screen || clientScroll_) return;
  // Before the window is shown the window manager's frame is not known: a
  // title bar and a thin border are allowed for.
  QMargins frame(
      frameGeometry().left() - geometry().left(), frameGeometry().top() - geometry().top(),
      frameGeometry().right() - geometry().right(), frameGeometry().bottom() - geometry().bottom());
  if (frame.isNull() && !isVisible()) {
    const int border = style()->pixelMetric(QStyle::PM_DefaultFrameWidth);
    frame =
        QMargins(border, style()->pixelMetric(QStyle::PM_TitleBarHeight) + border, border, border);
  }
  const layout::ScreenPlacement placement =
      layout::placeWindow(size(), frame, screen->availableGeometry());
  if (!placement.scrolls) {
    // As before: centred by the frame the platform knows so far.
    layout::centreOnScreen(*this);
    return;
  }
  const QSize whole = size();
  QWidget* client = takeCentralWidget();
  clientScroll_ = new QScrollArea(this);
  clientScroll_->setObjectName(QStringLiteral("ClientScroll"));
  clientScroll_->setFrameShape(QFrame::NoFrame);
  // The keys stay with the window's elements; tabbing to one scrolls it
  // into view.
  clientScroll_->setFocusPolicy(Qt::NoFocus);
  clientScroll_->setWidget(client);
  setCentralWidget(clientScroll_);
  layout()->setSizeConstraint(QLayout::SetDefaultConstraint);
  setMinimumSize(0, 0);
  setMaximumSize(whole);
  resize(placement.windowSize);
  move(placement.frameTopLeft);
}

}  // namespace kwel
