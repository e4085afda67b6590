// What the main window remembers: the Open dialog's folder, "Recent Files"
// and the charted parameter with bars or line, kept in the settings the
// program gives it.
#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QSettings>

#include "model/recent_loads.h"
#include "model/settings_file.h"
#include "viewer/main_window.h"
#include "viewer/parameter_grid.h"

namespace kwel {

void MainWindow::useSettings(std::unique_ptr<QSettings> settings) {
  settings_ = std::move(settings);
  if (!settings_) return;
  recentLoads_ = readRecentLoads(*settings_);
  openFolder_ = readOpenFolder(*settings_);
  const ChartChoice chart = readChartChoice(*settings_);
  barsCheck_->setChecked(chart.bars);
  rememberedBars_ = chart.bars;
  // Only a row with an option mark can have been chosen.
  if (chart.row && grid_->option(*chart.row)) rememberedRow_ = *chart.row;
  fillRecentMenu();
}

void MainWindow::useSettingsFile(const QString& path) {
  const SettingsFileCheck check = setAsideLargeSettings(path);
  const QString text = settingsFileText(path, check);
  if (check.tooLarge && check.setAsidePath.isEmpty()) {
    // Still there: reading it is what must not happen.
    useSettings(nullptr);
    showStatus(text, StatusKind::Error);
    return;
  }
  useSettings(std::make_unique<QSettings>(path, QSettings::IniFormat));
  if (!text.isEmpty()) showStatus(text, StatusKind::Notice);
}

int MainWindow::chartedRowAfterLoad() const {
  return settings_ ? rememberedRow_ : kDefaultChartedRow;
}

void MainWindow::rememberChart() {
  if (!settings_) return;
  const bool bars = barsCheck_->isChecked();
  // The chart drawn again at the end of every file brings no new choice.
  if (selectedParameter_ == rememberedRow_ && bars == rememberedBars_) return;
  rememberedRow_ = selectedParameter_;
  rememberedBars_ = bars;
  writeChartChoice(*settings_, selectedParameter_, bars);
}

void MainWindow::rememberLoad(const QStringList& paths) {
  if (paths.isEmpty()) return;
  recentLoads_ = withRecentLoad(recentLoads_, paths);
  openFolder_ = QFileInfo(paths.last()).absolutePath();
  if (settings_) writeOpenFolder(*settings_, openFolder_);
  storeRecentLoads();
  fillRecentMenu();
}

void MainWindow::storeRecentLoads() {
  if (settings_) writeRecentLoads(*settings_, recentLoads_);
}

void MainWindow::showRecentLoads() {
  QStringList gone;
  for (qsizetype k = recentLoads_.size() - 1; k >= 0; --k) {
    const QString missing = missingFileOf(recentLoads_[k]);
    if (missing.isEmpty()) continue;
    gone.prepend(missing);
    recentLoads_.removeAt(k);
  }
  if (gone.isEmpty()) return;
  storeRecentLoads();
  fillRecentMenu();
  showStatus(gone.size() == 1
                 ? QStringLiteral("%1 no longer exists: its load was taken off Recent Files")
                       .arg(QDir::toNativeSeparators(gone.first()))
                 : QStringLiteral("%1 loads were taken off Recent Files: their files no longer "
                                  "exist (%2, ...)")
                       .arg(locale_.toString(gone.size()), QDir::toNativeSeparators(gone.first())));
}

void MainWindow::fillRecentMenu() {
  QMenu* menu = menus_.recentFilesMenu;
  menu->clear();
  for (int k = 0; k < recentLoads_.size(); ++k) {
    const QStringList& paths = recentLoads_[k];
    QString text = recentLoadText(paths);
    text.replace(u'&', QStringLiteral("&&"));
    QAction* action = menu->addAction(QStringLiteral("&%1 %2").arg(k + 1).arg(text));
    QStringList shown;
    for (const QString& path : paths.mid(0, kRecentLoadCount))
      shown.append(QDir::toNativeSeparators(path));
    if (paths.size() > kRecentLoadCount) shown.append(QStringLiteral("..."));
    action->setToolTip(shown.join(u'\n'));
    connect(action, &QAction::triggered, this, [this, k] { openRecentLoad(k); });
  }
  menu->setToolTipsVisible(true);
  menu->setEnabled(!recentLoads_.isEmpty() && !isLoading());
}

void MainWindow::openRecentLoad(int index) {
  if (isLoading() || index < 0 || index >= recentLoads_.size()) return;
  const QStringList paths = recentLoads_[index];
  const QString missing = missingFileOf(paths);
  if (!missing.isEmpty()) {
    recentLoads_.removeAt(index);
    storeRecentLoads();
    fillRecentMenu();
    showStatus(QStringLiteral("%1 no longer exists: its load was taken off Recent Files")
                   .arg(QDir::toNativeSeparators(missing)));
    return;
  }
  loadFiles(paths);
}

}  // namespace kwel
