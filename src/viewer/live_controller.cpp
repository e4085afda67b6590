// SPDX-License-Identifier: GPL-3.0-or-later
// The live session of the main window and the pace of its drawing.
#include "viewer/live_controller.h"

#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QTimer>

#include "sources/live_session.h"
#include "viewer/connect_dialog.h"

namespace kwel {

namespace {

std::optional<LiveChoice> askForLiveSource(QWidget* parent, const LiveChoice& last) {
  ConnectDialog dialog(last, parent);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return dialog.choice();
}

}  // namespace

LiveController::LiveController(RecordStore& store, DecodeListener& texts, const QLocale& locale,
                               std::function<int()> shownBeacon, QObject* parent)
    : QObject(parent),
      store_(store),
      texts_(texts),
      locale_(locale),
      shownBeacon_(std::move(shownBeacon)),
      chartRedraw_(new QTimer(this)) {
  chartRedraw_->setSingleShot(true);
  connect(chartRedraw_, &QTimer::timeout, this, &LiveController::redrawChart);
}

LiveController::~LiveController() {
  shutDown();
}

std::optional<LiveChoice> LiveController::askForChoice(QWidget* parent, QSettings* settings,
                                                       const QString& lastCapture) const {
  const QString folder =
      lastCapture.isEmpty() ? QDir::homePath() : QFileInfo(lastCapture).absolutePath();
  const LiveChoice last =
      settings ? rememberedLiveChoice(*settings, folder) : freshLiveChoice(folder);
  const ConnectDialogRunner& dialog =
      connectDialog_ ? connectDialog_ : ConnectDialogRunner(askForLiveSource);
  std::optional<LiveChoice> choice = dialog(parent, last);
  if (choice && settings) rememberLiveChoice(*settings, *choice);
  return choice;
}

bool LiveController::isLive() const {
  return session_ && session_->isRunning();
}

void LiveController::stop() {
  if (isLive()) session_->stop();
}

void LiveController::shutDown() {
  if (session_) session_->disconnect(this);
  stop();
}

void LiveController::setOrbit(const std::optional<OrbitContext>& orbit) {
  orbit_ = orbit;
  if (isLive()) session_->setOrbit(orbit_);
}

void LiveController::start(const LiveChoice& choice) {
  stop();
  shownCount_ = 0;
  if (session_) session_->disconnect(this);
  session_ = std::make_unique<LiveSession>(choice.source, store_, texts_);
  session_->setLocale(locale_);
  session_->setReconnect(true);
  session_->setRecordingPath(choice.recordingPath);
  session_->setOrbit(orbit_);
  if (clock_) session_->setClock(clock_);
  connect(session_.get(), &LiveSession::statusChanged, this, [this](const QString& text) {
    Q_EMIT statusChanged(text, session_->statusIsError() ? StatusKind::Error : StatusKind::Notice);
  });
  connect(session_.get(), &LiveSession::bytesTaken, this, &LiveController::takeBlock);
  connect(session_.get(), &LiveSession::finished, this, &LiveController::ended);
  Q_EMIT runningChanged(true);
  session_->start();
}

void LiveController::takeBlock() {
  Q_EMIT textsArrived();
  const int count = store_.recordCount();
  if (count == shownCount_) return;
  // At the newest beacon (or before the first): the view moves on with the
  // stream; stepped back, it stays where the user left it.
  const bool following = shownCount_ == 0 || shownBeacon_() >= shownCount_;
  shownCount_ = count;
  Q_EMIT beaconsArrived(count, following);
  if (chartRedraw_->isActive()) return;
  const qint64 since =
      sinceChartRedraw_.isValid() ? sinceChartRedraw_.elapsed() : qint64{kChartRedrawMs};
  chartRedraw_->start(static_cast<int>(std::max<qint64>(0, kChartRedrawMs - since)));
}

void LiveController::redrawChart() {
  sinceChartRedraw_.start();
  Q_EMIT chartDue();
}

void LiveController::ended() {
  takeBlock();
  if (chartRedraw_->isActive()) {
    chartRedraw_->stop();
    redrawChart();
  }
  Q_EMIT runningChanged(false);
}

}  // namespace kwel
