// SPDX-License-Identifier: GPL-3.0-or-later
// Choosing the charted parameters with their option marks (a click for one,
// Ctrl+click to add or take away), and the "B" box that switches between
// bars and lines.
#include <QCheckBox>
#include <QFileInfo>
#include <QGroupBox>

#include "viewer/history_chart.h"
#include "viewer/main_window.h"
#include "viewer/parameter_grid.h"

namespace kwel {

QString frameCaption(const ParameterPanel::Row& row) {
  return nameWithUnit(row.name, row.unit.value_or(QString()));
}

void MainWindow::chartParameter(int index) {
  if (index < 0 || index >= kParameterCount) return;
  ChartRequest request = chartRequest_;
  request.rows = {index};
  selectedParameter_ = index;
  showChart(request);
}

void MainWindow::toggleChartedParameter(int index) {
  if (index < 0 || index >= kParameterCount) return;
  ChartRequest request = chartRequest_;
  switch (toggleSeries(request.rows, index)) {
    case SeriesToggle::Full:
      showStatus(QStringLiteral("At most %1 parameters can be charted together: Ctrl+click a "
                                "charted one to take it away")
                     .arg(kMostChartSeries));
      break;
    case SeriesToggle::OnlyOne:
    case SeriesToggle::Added:
    case SeriesToggle::Removed: break;
  }
  if (request == chartRequest_) {
    // The click changed the marks: they are set again as charted, and the
    // chart keeps its drawing and zoom.
    grid_->highlightRows(chartRequest_.rows);
    return;
  }
  showChart(request);
}

void MainWindow::showChart(const ChartRequest& request) {
  chartRequest_ = request;
  if (chartRequest_.rows.empty()) chartRequest_.rows = {selectedParameter_};
  const std::vector<int>& rows = chartRequest_.rows;
  if (std::find(rows.begin(), rows.end(), selectedParameter_) == rows.end())
    selectedParameter_ = rows.front();
  if (rows.size() == 1) {
    chartFrame_->setTitle(frameCaption(panel_.row(rows.front())));
  } else {
    QStringList names;
    for (const int row : rows) names << panel_.row(row).name;
    chartFrame_->setTitle(names.join(QStringLiteral(", ")));
  }
  grid_->highlightRows(rows);
  updateFrameWindow();
  drawChart();
  rememberChart();
}

void MainWindow::chartStyleChanged() {
  drawChart();
  rememberChart();
}

QString MainWindow::loadName() const {
  if (!showingLoad_) return liveSourceName_;
  return session_.selection().isEmpty() ? QString()
                                        : QFileInfo(session_.selection().first()).fileName();
}

}  // namespace kwel
