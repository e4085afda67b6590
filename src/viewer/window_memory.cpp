// SPDX-License-Identifier: GPL-3.0-or-later
// What the main window remembers, shown: the settings file it is given,
// "Recent Files" and the chart's parameters, x axis and bars or line. What is kept
// is the remembered choices'.
#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QMenu>
#include <QSettings>

#include "model/recent_loads.h"
#include "model/settings_file.h"
#include "viewer/main_window.h"
#include "viewer/parameter_grid.h"

namespace kwel {

void MainWindow::useSettings(std::unique_ptr<QSettings> settings) {
  // Only a row with an option mark can have been chosen.
  memory_.use(std::move(settings), [this](int row) { return grid_->option(row) != nullptr; });
  if (!memory_.settings()) return;
  barsCheck_->setChecked(memory_.bars());
  fillRecentMenu();
  readRememberedOrbit();
  // Else when the window is first shown.
  if (isVisible()) reopenChartWindow();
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

void MainWindow::rememberChart() {
  memory_.rememberChart(chartRequest_);
}

void MainWindow::rememberLoad(const QStringList& paths) {
  if (paths.isEmpty()) return;
  memory_.rememberLoad(paths);
  fillRecentMenu();
}

void MainWindow::showRecentLoads() {
  const QStringList gone = memory_.dropGoneLoads();
  if (gone.isEmpty()) return;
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
  const QList<QStringList>& loads = memory_.recentLoads();
  for (int k = 0; k < loads.size(); ++k) {
    const QStringList& paths = loads[k];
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
  menu->setEnabled(!loads.isEmpty() && !isLoading());
}

void MainWindow::openRecentLoad(int index) {
  if (isLoading() || index < 0 || index >= memory_.recentLoads().size()) return;
  const QStringList paths = memory_.recentLoads()[index];
  const QString missing = missingFileOf(paths);
  if (!missing.isEmpty()) {
    memory_.dropLoad(index);
    fillRecentMenu();
    showStatus(QStringLiteral("%1 no longer exists: its load was taken off Recent Files")
                   .arg(QDir::toNativeSeparators(missing)));
    return;
  }
  loadFiles(paths);
}

}  // namespace kwel
