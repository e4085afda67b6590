// SPDX-License-Identifier: GPL-3.0-or-later
// Opening capture files in the main window, and what the load driver has it
// show while they are decoded.
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>

#include "viewer/main_window.h"
#include "viewer/parameter_grid.h"
#include "viewer/status_line.h"

namespace kwel {

namespace {

std::optional<QStringList> chooseCaptureFiles(QWidget* parent, const QString& folder) {
  const QStringList paths = QFileDialog::getOpenFileNames(
      parent, QString(), folder,
      QStringLiteral("Log Files (*.kss);;Text Files (*.txt);;JSON Files (*.json);;All Files (*)"));
  if (paths.isEmpty()) return std::nullopt;
  return paths;
}

}  // namespace

void MainWindow::beginInput() {
  panel_.resetParameterPanel();
  panel_.clearPanelValues();
  store_.resetRecords();
  grid_->showNamesAndUnits(panel_);
  grid_->showValues(panel_);
  messages_.beginLoad();
  catchUpMessages();
  limitWatch_.forgetBeacons();
  updateLimitViews();
  // The link of an earlier input says nothing about this one.
  texts_.forgetLinkSummary();
  linkLabel_->clear();
  emptyHint_->hide();
}

void MainWindow::beginOpen() {
  live_->stop();
  exports_.useLoadedFiles();
  loader_.begin();
  enableCommandsAfterLoad(false);
  beginInput();
}

void MainWindow::openCaptureFiles() {
  if (isLoading()) return;
  beginOpen();
  const OpenDialog dialog = openDialog_ ? openDialog_ : OpenDialog([this](QWidget* parent) {
    return chooseCaptureFiles(parent, memory_.openFolder());
  });
  // A cancelled dialog keeps the selection, which is then decoded again.
  if (const std::optional<QStringList> chosen = dialog(this)) session_.replaceSelection(*chosen);
  loadSelection();
}

void MainWindow::loadFiles(const QStringList& paths) {
  if (isLoading() || paths.isEmpty()) return;
  beginOpen();
  session_.replaceSelection(paths);
  loadSelection();
}

void MainWindow::loadSelection() {
  const LoadOutcome& outcome = loader_.run(session_);
  enableCommandsAfterLoad(true);
  updateEmptyHint();
  showingLoad_ = true;
  updatePassesWindow();
  if (outcome.stopped) return;
  rememberLoad(session_.selection());
  reportLoadOutcome();
  // Left and Right step beacons at once, whatever had the focus before.
  if (beaconScrollBar_->isEnabled()) beaconScrollBar_->setFocus();
}

// The exports and the screenshot wait for the load's end: a half-read load
// would be written as if it were the whole. Stepping goes on over what has
// been read; the counter says how much that is.
void MainWindow::enableCommandsAfterLoad(bool enabled) {
  menus_.openAction->setEnabled(enabled);
  menus_.orbitAction->setEnabled(enabled);
  menus_.recentFilesMenu->setEnabled(enabled && !memory_.recentLoads().isEmpty());
  menus_.writeCsvAction->setEnabled(enabled);
  menus_.writeTlmAction->setEnabled(enabled);
  menus_.writeTableAction->setEnabled(enabled);
  screenshotButton_->setEnabled(enabled);
}

// The files that could not be read come first, and make the line an
// error; then a load without a beacon says so.
void MainWindow::reportLoadOutcome() {
  QStringList problems = session_.problemTexts(locale_);
  problems.append(orbitWarnings_);
  const qsizetype unreadable = session_.outcome().unreadable.size();
  const QStringList read = session_.filesRead();
  if (store_.recordCount() == 0 && !read.isEmpty())
    problems.insert(unreadable, noBeaconsText(read, locale_));
  if (messages_.leftOut() > 0)
    problems.append(leftOutText(messages_.leftOut(), LeftOut::Messages, locale_));
  if (problems.isEmpty()) {
    if (const OrbitBeaconSummary* summary = session_.orbitSummary())
      if (const QString done = orbitBeaconDoneText(*summary, *session_.orbit(), locale_);
          !done.isEmpty())
        showStatus(done);
    return;
  }
  lastStatus_.clear();
  showStatusProblems(*statusLine_, problems,
                     unreadable > 0 ? StatusKind::Error : StatusKind::Notice, locale_);
}

void MainWindow::setBusy(bool busy) {
  if (busy == busyCursor_) return;
  busyCursor_ = busy;
  if (busy)
    QApplication::setOverrideCursor(Qt::WaitCursor);
  else
    QApplication::restoreOverrideCursor();
}

void MainWindow::showFileStarting(const QString& path) {
  // Shown as the system writes paths; the dialog gives them with "/".
  showStatus(QDir::toNativeSeparators(path));
}

// The texts are written when the window next gets to paint, not at every
// frame: nobody sees the texts in between, and nothing reads the panel's
// stamp before then.
void MainWindow::showPendingTexts() {
  if (const std::optional<QString> stamp = texts_.takeStamp()) {
    panel_.setStampText(*stamp);
    stampLabel_->setText(panel_.stampText());
  }
  if (const std::optional<QString> link = texts_.takeLinkSummary()) linkLabel_->setText(*link);
  catchUpMessages();
}

void MainWindow::showRecordCount() {
  beaconScrollBar_->setEnabled(true);
  beaconCounter_->setText(counterText(beaconScrollBar_->value(), store_.recordCount(), locale_));
  // setRange rather than setMaximum: with no records the minimum stays 1 and
  // the position with it. A lowered position runs showBeacon here.
  beaconScrollBar_->setRange(1, store_.recordCount());
  if (limitWatch_.catchUp(store_)) updateLimitViews();
}

// The end-of-file steps that draw: the chart of the charted row, its mark
// and the record at the scroll position.
void MainWindow::showLoadedRecords() {
  showPendingTexts();
  if (limitWatch_.catchUp(store_)) updateLimitViews();
  showChart(memory_.chartAfterLoad());
  showBeacon();
}

}  // namespace kwel
