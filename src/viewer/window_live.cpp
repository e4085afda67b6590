// SPDX-License-Identifier: GPL-3.0-or-later
// A live session in the main window: beacons appear as they are decoded, the
// view follows the newest unless the user has stepped back, and the status
// line says what the link does. The session and its pace are the live
// controller's.
#include <QAction>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTimer>

#include "model/export_file.h"
#include "model/file_identity.h"
#include "viewer/connect_dialog.h"
#include "viewer/live_controller.h"
#include "viewer/main_window.h"
#include "viewer/passes_window.h"

namespace kwel {

void MainWindow::connectLiveController() {
  live_ = std::make_unique<LiveController>(store_, texts_, locale_,
                                           [this] { return beaconScrollBar_->value(); });
  connect(live_.get(), &LiveController::statusChanged, this, &MainWindow::showLiveStatus);
  connect(live_.get(), &LiveController::textsArrived, this, &MainWindow::showPendingTexts);
  connect(live_.get(), &LiveController::beaconsArrived, this, &MainWindow::showLiveBeacons);
  // New beacons leave a zoomed view where the user put it.
  connect(live_.get(), &LiveController::chartDue, this, [this] { drawChart(ChartView::Kept); });
  connect(live_.get(), &LiveController::runningChanged, this, &MainWindow::showLiveRunning);
}

void MainWindow::connectToSource() {
  if (isLoading()) return;
  const std::optional<LiveChoice> choice =
      live_->askForChoice(this, memory_.settings(), session_.currentInputPath());
  if (choice) connectLive(*choice);
}

void MainWindow::disconnectLive() {
  live_->stop();
}

void MainWindow::connectLive(const LiveChoice& choice) {
  if (isLoading()) return;
  // A recording continues a capture, but never an element, limits or
  // settings file.
  if (!choice.recordingPath.isEmpty() && sameFileAmong(choice.recordingPath, otherInputs())) {
    showStatus(QStringLiteral("Not connected: %1 could not be recorded to: %2")
                   .arg(QDir::toNativeSeparators(choice.recordingPath), kOneOfTheFilesLoaded),
               StatusKind::Error);
    return;
  }
  live_->stop();
  beginInput();
  showingLoad_ = false;
  exports_.useLiveRecording(choice.recordingPath);
  beaconScrollBar_->setEnabled(true);
  beaconScrollBar_->setRange(1, 0);
  liveSourceName_ = choice.source.name();
  showChart(memory_.chartAfterLoad());
  showBeacon();
  silence_.reset();
  live_->start(choice);
  updatePassesWindow();
}

void MainWindow::showLiveBeacons(int count, bool follow) {
  silence_.beaconArrived(now());
  if (limitWatch_.catchUp(store_)) updateLimitViews();
  {
    const QSignalBlocker quiet(beaconScrollBar_);
    beaconScrollBar_->setRange(1, count);
    if (follow) beaconScrollBar_->setValue(count);
  }
  if (follow) {
    showBeacon();
  } else {
    beaconCounter_->setText(counterText(beaconScrollBar_->value(), count, locale_));
    // The frame window's caption counts the beacons too.
    updateFrameWindow();
  }
  if (passesWindow_ && passesWindow_->isVisible()) passesWindow_->catchUp();
}

void MainWindow::showLiveRunning(bool running) {
  // Told before the session runs: the hint goes at once.
  if (running)
    emptyHint_->hide();
  else
    updateEmptyHint();
  menus_.connectAction->setEnabled(!running);
  menus_.disconnectAction->setEnabled(running);
  if (running) {
    livePassTimer_->start();
    showLivePass();
  } else {
    livePassTimer_->stop();
    livePassText_.clear();
    silence_.disconnected();
  }
}

}  // namespace kwel
