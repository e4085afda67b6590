// Choosing the charted parameter with its option mark, and the "B" box that
// switches between bars and a line.
#include "viewer/main_window.h"

#include <QCheckBox>
#include <QGroupBox>

#include "viewer/history_chart.h"
#include "viewer/parameter_grid.h"

namespace kwel {

QString frameCaption(const ParameterPanel::Row& row) {
  if (row.unit && !row.unit->isEmpty()) return QStringLiteral("%1 (%2)").arg(row.name, *row.unit);
  return row.name;
}

void MainWindow::Option1_Click(int index) {
  if (index < 0 || index >= kParameterCount) return;
  selectedParameter_ = index;
  frame1_->setTitle(frameCaption(panel_.row(index)));
  grid_->highlightRow(index);
  updateFrameWindow();
  drawHistoryChart(*chart_, store_, index, check1_->isChecked());
  rememberChart();
}

void MainWindow::Check1_Click() {
  drawHistoryChart(*chart_, store_, selectedParameter_, check1_->isChecked());
  rememberChart();
}

}  // namespace kwel
