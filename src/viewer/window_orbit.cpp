// SPDX-License-Identifier: GPL-3.0-or-later
// The orbit in the main window: the station and orbit dialog, the load read
// again with the orbit, the live countdown to the next pass and the Passes
// window.
#include <QAction>
#include <QDateTime>
#include <QDir>
#include <QLineEdit>
#include <QScrollBar>
#include <QTimer>

#include "sources/live_session.h"
#include "viewer/main_window.h"
#include "viewer/orbit_dialog.h"
#include "viewer/passes_window.h"

namespace kwel {

namespace {

std::optional<OrbitChoice> askForOrbit(QWidget* parent, const OrbitChoice& current) {
  OrbitDialog dialog(current, parent);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return dialog.choice();
}

QString orbitNotSetText(const OrbitReading& reading) {
  const QString& error =
      reading.stationError.isEmpty() ? reading.elementError : reading.stationError;
  return QStringLiteral("No orbit set: %1").arg(error);
}

}  // namespace

void MainWindow::setClock(Clock clock) {
  clock_ = std::move(clock);
  live_->setClock(clock_);
  if (passesWindow_) passesWindow_->setClock(clock_);
}

std::int64_t MainWindow::now() const {
  return clock_ ? clock_() : QDateTime::currentMSecsSinceEpoch();
}

void MainWindow::openOrbitDialog() {
  if (isLoading()) return;
  const OrbitDialogRunner& dialog = orbitDialog_ ? orbitDialog_ : OrbitDialogRunner(askForOrbit);
  if (const std::optional<OrbitChoice> choice = dialog(this, memory_.orbitChoice()))
    applyOrbitChoice(*choice);
}

bool MainWindow::applyOrbitChoice(const OrbitChoice& choice) {
  if (isLoading()) return false;
  if (choice.elementPath.isEmpty()) {
    orbit_.reset();
    orbitWarnings_.clear();
  } else {
    OrbitReading reading = readOrbitChoice(choice);
    if (!reading.ok()) {
      showStatus(orbitNotSetText(reading), StatusKind::Error);
      return false;
    }
    orbit_ = std::move(reading.context);
    orbitWarnings_ = reading.warnings;
  }
  memory_.rememberOrbitChoice(choice);
  useOrbit();

  // The load in view is read again, so that every beacon without station
  // frame values gets them; the beacon shown stays in view.
  if (showingLoad_ && !session_.selection().isEmpty()) {
    const int shown = beaconScrollBar_->value();
    loadFiles(session_.selection());
    if (shown <= store_.recordCount()) beaconScrollBar_->setValue(shown);
  } else if (!orbitWarnings_.isEmpty()) {
    showStatusProblems(*statusLine_, orbitWarnings_, StatusKind::Notice, locale_);
    lastStatus_.clear();
  }
  return true;
}

void MainWindow::readRememberedOrbit() {
  const OrbitChoice& choice = memory_.orbitChoice();
  if (choice.elementPath.isEmpty()) return;
  OrbitReading reading = readOrbitChoice(choice);
  if (!reading.ok()) {
    // A file gone since the last run is told, not asked about.
    orbit_.reset();
    showStatus(orbitNotSetText(reading), StatusKind::Error);
  } else {
    orbit_ = std::move(reading.context);
    orbitWarnings_ = reading.warnings;
    if (!orbitWarnings_.isEmpty())
      showStatusProblems(*statusLine_, orbitWarnings_, StatusKind::Notice, locale_);
  }
  useOrbit();
}

void MainWindow::useOrbit() {
  session_.setOrbit(orbit_);
  live_->setOrbit(orbit_);
  livePass_.reset();
  livePassText_.clear();
  if (orbit_) livePass_.emplace(*orbit_, memory_.minElevationDeg(), [this] { showLivePass(); });
  if (isLive())
    livePassTimer_->start();
  else
    livePassTimer_->stop();
  showLivePass();
  updatePassesWindow();
}

QString MainWindow::computedValuesTip() const {
  // The orbit the shown beacons were worked out with: the load's, or the
  // live session's.
  const OrbitContext* context = nullptr;
  if (showingLoad_)
    context = session_.orbit();
  else if (const LiveSession* live = liveSession(); live && live->orbitFill())
    context = &live->orbitFill()->context();
  if (!context) return {};
  return QStringLiteral("computed from the elements of %1").arg(epochText(*context));
}

void MainWindow::showLiveStatus(const QString& text, StatusKind kind) {
  liveStatus_ = text;
  liveStatusKind_ = kind;
  const LiveSession* session = liveSession();
  if (session && session->isConnected())
    silence_.connected(now());
  else
    silence_.disconnected();
  QString shown = text;
  if (isLive()) {
    bool warning = false;
    const QString silence = silenceText(warning);
    if (!silence.isEmpty()) shown += QStringLiteral("; ") + silence;
    if (warning) kind = StatusKind::Error;
    if (!livePassText_.isEmpty()) shown += QStringLiteral("; ") + livePassText_;
  }
  showStatus(shown, kind);
  shownLiveStatus_ = shown;
}

QString MainWindow::silenceText(bool& warning) const {
  // Right after a beacon its age says nothing: it is told once it is this old.
  constexpr std::int64_t kShownAfterMs = 10 * 1000;
  const std::int64_t at = now();
  // With an orbit, silence is only expected while the satellite is up.
  bool up = true;
  if (orbit_) {
    const SkyAnswer sky = orbit_->at(at);
    up = sky.ok() && sky.position.elevationDeg >= memory_.minElevationDeg();
  }
  const LiveSilence::Status status = silence_.at(at, up);
  warning = status.warning;
  // Counted from a reconnection the silence is shorter than the beacon's age.
  if (status.warning)
    return QStringLiteral("no beacon for %1%2")
        .arg(passDurationText(status.silentMs), status.sinceBeaconMs == status.silentMs
                                                    ? QString()
                                                    : QStringLiteral(" since connecting"));
  if (status.sinceBeaconMs && *status.sinceBeaconMs >= kShownAfterMs)
    return QStringLiteral("last beacon %1 ago").arg(passDurationText(*status.sinceBeaconMs));
  return {};
}

// Once a second: the pass is kept until its LOS, so this costs nothing.
void MainWindow::showLivePass() {
  if (!isLive()) {
    livePassText_.clear();
    return;
  }
  livePassText_ = livePass_ ? livePass_->textAt(now()) : QString();
  // An export's or another notice stays until the session says more, or
  // until it has been read and a silence needs warning of.
  constexpr std::int64_t kNoticeReadMs = 10 * 1000;
  bool warning = false;
  silenceText(warning);
  const bool covered = lastStatus_ != shownLiveStatus_;
  if (!covered || !warning)
    warningCoveredSinceMs_.reset();
  else if (!warningCoveredSinceMs_)
    warningCoveredSinceMs_ = now();
  if (!covered || (warningCoveredSinceMs_ && now() - *warningCoveredSinceMs_ >= kNoticeReadMs))
    showLiveStatus(liveStatus_, liveStatusKind_);
  if (passesWindow_ && passesWindow_->isVisible()) passesWindow_->catchUp();
}

PassesWindow* MainWindow::passesWindow() const {
  return passesWindow_;
}

void MainWindow::showPassesWindow() {
  if (!passesWindow_) {
    passesWindow_ = new PassesWindow(store_, locale_, this);
    passesWindow_->setClock(clock_);
    passesWindow_->setPassDays(memory_.passDays());
    passesWindow_->setMinElevation(memory_.minElevationDeg());
    passesWindow_->setLoadInputs([this] { return loadInputs(); });
    passesWindow_->setImagePathSuggestion(
        [this] { return exports_.pathBesideInput(QStringLiteral(".sky.png")); });
    connect(passesWindow_, &PassesWindow::statusChanged, this, &MainWindow::showStatus);
    connect(passesWindow_, &PassesWindow::orbitDialogRequested, this, &MainWindow::openOrbitDialog);
    connect(passesWindow_, &PassesWindow::beaconClicked, this, [this](int beacon) {
      if (beacon <= beaconScrollBar_->maximum()) beaconScrollBar_->setValue(beacon);
    });
    connect(passesWindow_, &PassesWindow::minElevationChanged, this, [this](double degrees) {
      memory_.rememberMinElevation(degrees);
      if (orbit_) livePass_.emplace(*orbit_, degrees, [this] { showLivePass(); });
    });
    updatePassesWindow();
  }
  passesWindow_->show();
  passesWindow_->raise();
  passesWindow_->activateWindow();
}

void MainWindow::updatePassesWindow() {
  if (passesWindow_) passesWindow_->showOrbit(orbit(), showingLoad_ && store_.recordCount() > 0);
}

}  // namespace kwel
