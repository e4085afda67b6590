// SPDX-License-Identifier: GPL-3.0-or-later
// Limits in the main window: the file read at start-up or chosen, the
// value boxes marked, the Alarms and Limits windows, and Save.
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QScrollBar>

#include "decode/input_file.h"
#include "limits/limit_file.h"
#include "model/configuration.h"
#include "model/export_file.h"
#include "model/file_names.h"
#include "viewer/alarms_window.h"
#include "viewer/chart_window.h"
#include "viewer/history_chart.h"
#include "viewer/limits_window.h"
#include "viewer/main_window.h"

namespace kwel {

namespace {

std::optional<QString> askLimitsFile(QWidget* parent, const QString& start) {
  const QString path =
      QFileDialog::getOpenFileName(parent, QStringLiteral("Open Limits"), start,
                                   QStringLiteral("Limits files (*.csv);;All Files (*)"));
  if (path.isEmpty()) return std::nullopt;
  return path;
}

void bringUp(QWidget& window) {
  window.show();
  window.raise();
  window.activateWindow();
}

}  // namespace

void MainWindow::readStartupLimits(const QString& userConfigFolder) {
  const QString chosen = memory_.limitsPath();
  const QString fallback = userConfigFolder.isEmpty() ? QString() : limitsPathIn(userConfigFolder);
  limitsPath_ = chosen.isEmpty() ? fallback : chosen;
  // Without a file of their own no limits apply; a chosen file gone since
  // the last run is told.
  if (limitsPath_.isEmpty()) return;
  const bool exists = QFileInfo::exists(limitsPath_);
  if (chosen.isEmpty() && !exists) return;
  if (const std::optional<LimitSet> limits = readLimits(limitsPath_, false)) {
    applyLimits(*limits);
  } else if (exists) {
    // Save would replace a file it could not read with the edits alone.
    limitsPath_.clear();
  }
}

std::optional<LimitSet> MainWindow::readLimits(const QString& path, bool tellRead) {
  const QString shown = QDir::toNativeSeparators(path);
  const LimitReading reading = readLimitFile(toFilesystemPath(path));
  if (!reading.ok()) {
    showStatus(QStringLiteral("No limits read from %1: %2")
                   .arg(shown, QString::fromStdString(reading.error)),
               StatusKind::Error);
    return std::nullopt;
  }
  if (reading.leftOut > 0) {
    QStringList lines;
    for (const BadLimitLine& bad : reading.badLines)
      lines.append(
          QStringLiteral("line %1: %2").arg(bad.line).arg(QString::fromStdString(bad.reason)));
    if (reading.leftOut > static_cast<int>(reading.badLines.size()))
      lines.append(
          QStringLiteral("and %1 more")
              .arg(locale_.toString(reading.leftOut - static_cast<int>(reading.badLines.size()))));
    lastStatus_.clear();
    showStatusWithTip(*statusLine_,
                      QStringLiteral("%1 of the lines of %2 left out: the rest of its limits apply")
                          .arg(locale_.toString(reading.leftOut), shown),
                      lines.join(u'\n'), StatusKind::Error);
  } else if (tellRead) {
    const int count = reading.limits.count();
    showStatus(QStringLiteral("Limits of %1 %2 in use, from %3")
                   .arg(locale_.toString(count),
                        count == 1 ? QStringLiteral("parameter") : QStringLiteral("parameters"),
                        shown));
  }
  return reading.limits;
}

bool MainWindow::useLimitsFile(const QString& path) {
  const std::optional<LimitSet> limits = readLimits(path, true);
  if (!limits) return false;
  limitsPath_ = path;
  memory_.rememberLimitsPath(path);
  applyLimits(*limits);
  return true;
}

void MainWindow::applyLimits(const LimitSet& limits) {
  limitWatch_.setLimits(limits, store_);
  chart_->setLimits(limits);
  if (chartWindow_) chartWindow_->chart().setLimits(limits);
  showBeacon();
  updateLimitViews();
}

void MainWindow::updateLimitViews() {
  // A hidden list is brought up to date when it is shown again.
  if (alarmsWindow_ && alarmsWindow_->isVisible()) alarmsWindow_->catchUp();
  if (limitsWindow_ &&
      (limitsWindow_->limits() != limitWatch_.limits() || limitsWindow_->path() != limitsPath_))
    limitsWindow_->showLimits(limitWatch_.limits(), limitsPath_);
}

AlarmsWindow* MainWindow::alarmsWindow() const {
  return alarmsWindow_;
}

LimitsWindow* MainWindow::limitsWindow() const {
  return limitsWindow_;
}

void MainWindow::showAlarmsWindow() {
  if (!alarmsWindow_) {
    alarmsWindow_ = new AlarmsWindow(limitWatch_, store_, locale_, this);
    connect(alarmsWindow_, &AlarmsWindow::beaconChosen, this, [this](int beacon) {
      if (beacon >= 1 && beacon <= beaconScrollBar_->maximum()) beaconScrollBar_->setValue(beacon);
    });
  }
  alarmsWindow_->catchUp();
  bringUp(*alarmsWindow_);
}

void MainWindow::showLimitsWindow() {
  if (!limitsWindow_) {
    limitsWindow_ = new LimitsWindow(this);
    connect(limitsWindow_, &LimitsWindow::limitsEdited, this, &MainWindow::applyLimits);
    connect(limitsWindow_, &LimitsWindow::saveRequested, this, &MainWindow::saveLimits);
    connect(limitsWindow_, &LimitsWindow::openRequested, this, &MainWindow::openLimitsFile);
  }
  limitsWindow_->showLimits(limitWatch_.limits(), limitsPath_);
  bringUp(*limitsWindow_);
}

ExportResult MainWindow::writeLimits() {
  const QString shown = QDir::toNativeSeparators(limitsPath_);
  const auto refused = [&shown](const QString& reason) {
    ExportResult result;
    result.status = QStringLiteral("The limits could not be saved: %1 %2").arg(shown, reason);
    return result;
  };
  // The file as it is now, for what a person wrote in it besides the
  // limits: its comments and the lines it left out stay.
  std::string before;
  if (QFileInfo::exists(limitsPath_)) {
    const SmallFile file = readSmallFile(toFilesystemPath(limitsPath_), kMaxLimitFileBytes);
    if (file.tooLarge)
      return refused(QStringLiteral("is too large for a limits file (more than 1 MiB)"));
    if (!file.ok())
      return refused(QStringLiteral("could not be read to keep its comments: %1")
                         .arg(QString::fromStdString(file.error)));
    before = file.bytes;
  }
  const std::string text = limitText(limitWatch_.limits(), before);
  if (text.size() > kMaxLimitFileBytes)
    return refused(QStringLiteral("would be too large for a limits file (more than 1 MiB)"));
  // The default file's folder may not exist yet.
  QDir().mkpath(QFileInfo(limitsPath_).absolutePath());
  // Its own file, and none of the others read.
  QStringList others = loadInputs();
  others.removeAll(limitsPath_);
  const ExportResult result =
      writeExportFile(limitsPath_, QByteArray::fromStdString(text), {others, {}});
  if (result.ok) memory_.rememberLimitsPath(limitsPath_);
  return result;
}

void MainWindow::saveLimits() {
  ExportResult result;
  if (limitsPath_.isEmpty()) {
    result.status = QStringLiteral("The limits could not be saved: no limits file; open one first");
  } else {
    result = writeLimits();
  }
  showStatus(result.status, result.ok ? StatusKind::Notice : StatusKind::Error);
  if (limitsWindow_) limitsWindow_->showNote(result.status, !result.ok);
}

void MainWindow::openLimitsFile() {
  const LimitsOpenDialog& dialog =
      limitsOpenDialog_ ? limitsOpenDialog_ : LimitsOpenDialog(askLimitsFile);
  const std::optional<QString> path =
      dialog(limitsWindow_ ? static_cast<QWidget*>(limitsWindow_.data()) : this,
             limitsPath_.isEmpty() ? QDir::homePath() : limitsPath_);
  if (!path) return;
  const bool read = useLimitsFile(*path);
  if (limitsWindow_) {
    limitsWindow_->showLimits(limitWatch_.limits(), limitsPath_);
    limitsWindow_->showNote(statusLine_->text(), !read);
  }
}

}  // namespace kwel
