// SPDX-License-Identifier: GPL-3.0-or-later
// The window's remembered choices, read once and written as they change.
#include "model/remembered_choices.h"

#include <QFileInfo>

#include "model/recent_loads.h"

namespace kwel {

void RememberedChoices::use(std::unique_ptr<QSettings> settings,
                            const std::function<bool(int row)>& chartable) {
  settings_ = std::move(settings);
  if (!settings_) return;
  recentLoads_ = readRecentLoads(*settings_);
  openFolder_ = readOpenFolder(*settings_);
  const ChartChoice chart = readChartChoice(*settings_);
  bars_ = chart.bars;
  if (chart.row && chartable(*chart.row)) row_ = *chart.row;
}

void RememberedChoices::rememberChart(int row, bool bars) {
  if (!settings_) return;
  // The chart drawn again at the end of every file brings no new choice.
  if (row == row_ && bars == bars_) return;
  row_ = row;
  bars_ = bars;
  writeChartChoice(*settings_, row, bars);
}

void RememberedChoices::rememberLoad(const QStringList& paths) {
  if (paths.isEmpty()) return;
  recentLoads_ = withRecentLoad(recentLoads_, paths);
  openFolder_ = QFileInfo(paths.last()).absolutePath();
  if (settings_) writeOpenFolder(*settings_, openFolder_);
  storeRecentLoads();
}

QStringList RememberedChoices::dropGoneLoads() {
  QStringList gone;
  for (qsizetype k = recentLoads_.size() - 1; k >= 0; --k) {
    const QString missing = missingFileOf(recentLoads_[k]);
    if (missing.isEmpty()) continue;
    gone.prepend(missing);
    recentLoads_.removeAt(k);
  }
  if (!gone.isEmpty()) storeRecentLoads();
  return gone;
}

void RememberedChoices::dropLoad(qsizetype index) {
  recentLoads_.removeAt(index);
  storeRecentLoads();
}

void RememberedChoices::storeRecentLoads() {
  if (settings_) writeRecentLoads(*settings_, recentLoads_);
}

}  // namespace kwel
