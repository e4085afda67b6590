// SPDX-License-Identifier: GPL-3.0-or-later
// The chart window: a frame around a chart, sized to the screen it opens on.
#include "viewer/chart_window.h"

#include <QCloseEvent>
#include <QScreen>
#include <QVBoxLayout>

#include "viewer/app_icon.h"
#include "viewer/history_chart.h"
#include "viewer/window_layout.h"

namespace kwel {

namespace {

// The first size, before the user chose one: wider than the main window's
// chart, and not beyond most of the screen.
constexpr QSize kFirstSize(1100, 620);
constexpr double kMostOfScreen = 0.9;

}  // namespace

ChartWindow::ChartWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
  setObjectName(QLatin1StringView(kObjectName));
  setWindowIcon(appIcon());
  setFont(layout::windowFont());
  QPalette grey = palette();
  grey.setColor(QPalette::Window, layout::kWindowGrey);
  setPalette(grey);
  setAutoFillBackground(true);
  auto* box = new QVBoxLayout(this);
  box->setContentsMargins(4, 4, 4, 4);
  chart_ = new HistoryChart(this);
  chart_->setObjectName(QStringLiteral("ChartWindowChart"));
  box->addWidget(chart_);
  showLoadName({});

  QSize size = kFirstSize;
  if (const QScreen* shownOn = screen())
    size = size.boundedTo(shownOn->availableGeometry().size() * kMostOfScreen);
  resize(size);
}

void ChartWindow::showLoadName(const QString& name) {
  setWindowTitle(name.isEmpty() ? QStringLiteral("Chart") : QStringLiteral("Chart - ") + name);
}

void ChartWindow::closeEvent(QCloseEvent* event) {
  event->accept();
  Q_EMIT closed();
}

}  // namespace kwel
