// SPDX-License-Identifier: GPL-3.0-or-later
// Choosing the charted parameter with its option mark, and the "B" box that
// switches between bars and a line.
#include "viewer/main_window.h"

#include <QCheckBox>
#include <QGroupBox>

#include "viewer/history_chart.h"
#include "viewer/parameter_grid.h"

namespace kwel {

QString frameCaption(const ParameterPanel::Row& row) {
  return nameWithUnit(row.name, row.unit.value_or(QString()));
}

void MainWindow::chartParameter(int index) {
  if (index < 0 || index >= kParameterCount) return;
  selectedParameter_ = index;
  chartFrame_->setTitle(frameCaption(panel_.row(index)));
  grid_->highlightRow(index);
  updateFrameWindow();
  drawChart();
  rememberChart();
}

void MainWindow::chartStyleChanged() {
  drawChart();
  rememberChart();
}

void MainWindow::drawChart() {
  drawHistoryChart(*chart_, store_, selectedParameter_, barsCheck_->isChecked());
}

}  // namespace kwel
