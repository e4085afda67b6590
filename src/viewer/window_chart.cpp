// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's two charts: the one in its frame and the one in the
// chart window. Both are drawn from the window's one request, mark the
// beacon it shows and show the same keys: a zoom or pan in one moves the
// other. The chart window's place, size and whether it was open are
// remembered.
#include <utility>

#include <QAction>
#include <QKeyEvent>
#include <QScrollBar>
#include <QSignalBlocker>

#include "viewer/chart_window.h"
#include "viewer/custom_plot.h"
#include "viewer/history_chart.h"
#include "viewer/main_window.h"

namespace kwel {

void MainWindow::connectChart(HistoryChart& chart) {
  // A click on the chart goes where the scroll bar goes, and so does all
  // that follows it.
  connect(&chart, &HistoryChart::beaconClicked, this,
          [this](int beacon) { beaconScrollBar_->setValue(beacon); });
  connect(&chart, &HistoryChart::statusChanged, this, &MainWindow::showStatus);
  connect(&chart, &HistoryChart::requestChanged, this,
          [this, &chart](const ChartRequest& request) { chartMenuChanged(chart, request); });
  // The other is moved without telling: it does not send the range back.
  connect(&chart, &HistoryChart::viewChanged, this, [this, &chart](const QCPRange& keys) {
    if (HistoryChart* other = otherChart(chart)) other->showKeyRange(keys);
  });
  chart.setLoadInputs([this] { return loadInputs(); });
  chart.setLoadName([this] { return loadName(); });
  // Named after what it shows, so that a second chart does not replace the
  // first: "a.minus_z_solar_volt_v.png".
  chart.setImagePathSuggestion([this] {
    return exports_.pathBesideInput(u'.' + chartFileStem(chartRequest_) + QStringLiteral(".png"));
  });
}

// The x axis and normalising chosen in one chart's menu: the other chart
// follows, and the choice is remembered.
void MainWindow::chartMenuChanged(const HistoryChart& from, const ChartRequest& request) {
  chartRequest_ = request;
  rememberChart();
  HistoryChart* other = otherChart(from);
  if (!other) return;
  // Its series stay; only a parameter put on x is read from the store.
  if (request.against())
    other->setAgainst(request.xRow);
  else
    other->setTimeAxis(request.axis);
  other->setNormalise(request.normalise);
}

HistoryChart* MainWindow::otherChart(const HistoryChart& chart) const {
  if (&chart != chart_) return chart_;
  return chartWindow_ ? &chartWindow_->chart() : nullptr;
}

void MainWindow::drawChart(ChartView view) {
  chartRequest_.style = barsCheck_->isChecked() ? ChartStyle::Bars : ChartStyle::Line;
  // Read once for both charts: what the first lets go of (an axis, normalising)
  // changes nothing that is read.
  ChartDrawing drawing = chartDrawing(store_, chartRequest_);
  chart_->draw(store_, chartRequest_, chartWindow_ ? drawing : std::move(drawing), view);
  chartRequest_ = chart_->request();
  if (chartWindow_) {
    chartWindow_->chart().draw(store_, chartRequest_, std::move(drawing), view);
    chartWindow_->showLoadName(loadName());
  }
}

ChartWindow* MainWindow::chartWindow() const {
  return chartWindow_;
}

void MainWindow::setChartWindowShown(bool shown) {
  {
    const QSignalBlocker quiet(menus_.chartWindowAction);
    menus_.chartWindowAction->setChecked(shown);
  }
  if (!shown) {
    if (chartWindow_) chartWindow_->close();
    return;
  }
  if (chartWindow_) {
    chartWindow_->raise();
    chartWindow_->activateWindow();
    return;
  }
  chartWindow_ = new ChartWindow(this);
  chartWindow_->setAttribute(Qt::WA_DeleteOnClose);
  // Ctrl+K closes it from there too.
  chartWindow_->addAction(menus_.chartWindowAction);
  chartWindow_->installEventFilter(this);
  HistoryChart& chart = chartWindow_->chart();
  connectChart(chart);
  connect(chartWindow_, &ChartWindow::closed, this, [this] {
    rememberChartWindow(false);
    const QSignalBlocker quiet(menus_.chartWindowAction);
    menus_.chartWindowAction->setChecked(false);
  });
  chart.setLimits(limitWatch_.limits());
  chart.draw(store_, chartRequest_);
  chart.setCursorBeacon(beaconScrollBar_->value());
  // It opens on what the main chart shows.
  chart.showKeyRange(chart_->plot()->xAxis->range());
  chartWindow_->showLoadName(loadName());
  // Where it was left, kept on a screen that is there now (restoreGeometry
  // sees to that); its first size otherwise.
  chartWindow_->restoreGeometry(memory_.chartWindowGeometry());
  chartWindow_->show();
  rememberChartWindow(true);
}

void MainWindow::reopenChartWindow() {
  if (!memory_.chartWindowOpen()) return;
  // Hidden when the main window was closed.
  if (chartWindow_)
    chartWindow_->show();
  else
    setChartWindowShown(true);
}

void MainWindow::rememberChartWindow(bool open) {
  if (chartWindow_) memory_.rememberChartWindow(open, chartWindow_->saveGeometry());
}

bool MainWindow::isBeaconStepKey(const QEvent& event) const {
  if (event.type() != QEvent::KeyPress || !beaconScrollBar_->isEnabled()) return false;
  switch (static_cast<const QKeyEvent&>(event).key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End: return true;
    default: return false;
  }
}

}  // namespace kwel
