// Opening capture files in the main window, and the window as the reader's
// listener while they are decoded.
#include "viewer/main_window.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>

#include "viewer/parameter_grid.h"
#include "viewer/status_line.h"

namespace kwel {

namespace {

QString latin1(std::string_view text) {
  return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

// "1 beacon beyond the first 10000 was left out", "25 beacons ... were ...".
std::optional<QStringList> chooseCaptureFiles(QWidget* parent, const QString& folder) {
  const QStringList paths = QFileDialog::getOpenFileNames(
      parent, QString(), folder,
      QStringLiteral("Log Files (*.kss);;Text Files (*.txt);;JSON Files (*.json);;All Files (*)"));
  if (paths.isEmpty()) return std::nullopt;
  return paths;
}

}  // namespace

void MainWindow::beginOpen() {
  endLiveSession();
  liveInput_ = false;
  loading_ = true;
  messages_.beginLoad();
  catchUpMessages();
  sinceDrawn_.invalidate();
  drawPending_ = false;
  enableCommandsAfterLoad(false);
  panel_.resetParameterPanel();
  panel_.clearPanelValues();
  store_.resetRecords();
  grid_->showNamesAndUnits(panel_);
  grid_->showValues(panel_);
  // The link of an earlier load says nothing about this one.
  linkPending_ = false;
  label4_->clear();
}

void MainWindow::MenuFileOpen() {
  if (loading_) return;
  beginOpen();
  const OpenDialog dialog = openDialog_ ? openDialog_ : OpenDialog([this](QWidget* parent) {
    return chooseCaptureFiles(parent, openFolder_);
  });
  // A cancelled dialog keeps the selection, which is then decoded again.
  if (const std::optional<QStringList> chosen = dialog(this)) session_.replaceSelection(*chosen);
  loadSelection();
}

void MainWindow::loadFiles(const QStringList& paths) {
  if (loading_ || paths.isEmpty()) return;
  beginOpen();
  session_.replaceSelection(paths);
  loadSelection();
}

void MainWindow::loadSelection() {
  stopRequested_ = false;
  // Pipes and devices are never opened here: a FIFO would hang the window in
  // open(), /dev/zero would never end.
  const LoadOutcome& outcome = session_.load(
      *this,
      [this](const QString& path) {
        // Shown as the system writes paths; the dialog gives them with "/".
        showStatus(QDir::toNativeSeparators(path));
        QCoreApplication::processEvents();
        sinceYield_.start();
        return !stopRequested_;
      },
      FileKinds::RegularOnly);
  // The last file's end may have left its drawing to be done.
  if (drawPending_ && !outcome.stopped) showLoadedRecords();
  loading_ = false;
  enableCommandsAfterLoad(true);
  if (outcome.stopped) return;
  rememberLoad(session_.selection());
  reportLoadOutcome();
  // Left and Right step beacons at once, whatever had the focus before.
  if (hscroll1_->isEnabled()) hscroll1_->setFocus();
}

// The exports and the screenshot wait for the load's end: a half-read load
// would be written as if it were the whole. Stepping goes on over what has
// been read; the counter says how much that is.
void MainWindow::enableCommandsAfterLoad(bool enabled) {
  menus_.menuFileOpen->setEnabled(enabled);
  menus_.mnuRecentFiles->setEnabled(enabled && !recentLoads_.isEmpty());
  menus_.writeCsvFile->setEnabled(enabled);
  menus_.writeTlmFile->setEnabled(enabled);
  menus_.writeTableFile->setEnabled(enabled);
  command1_->setEnabled(enabled);
}

// The files that could not be read come first, and make the line an
// error; then a load without a beacon says so.
void MainWindow::reportLoadOutcome() {
  QStringList problems = session_.problemTexts(locale_);
  const qsizetype unreadable = session_.outcome().unreadable.size();
  const QStringList read = session_.filesRead();
  if (store_.recordCount() == 0 && !read.isEmpty())
    problems.insert(unreadable, noBeaconsText(read, locale_));
  if (messages_.leftOut() > 0)
    problems.append(leftOutText(messages_.leftOut(), LeftOut::Messages, locale_));
  if (problems.isEmpty()) return;
  showStatusProblems(*text4_, problems, unreadable > 0 ? StatusKind::Error : StatusKind::Notice,
                     locale_);
}

void MainWindow::showStatus(const QString& text, StatusKind kind) {
  showStatusText(*text4_, text, kind);
}

// "no input file" is a notice: nothing went wrong, there is nothing to write.
void MainWindow::showExportStatus(const ExportResult& result) {
  const bool error = !result.ok && !currentInputPath().isEmpty();
  showStatus(result.status, error ? StatusKind::Error : StatusKind::Notice);
}

void MainWindow::setBusy(bool busy) {
  if (busy == busyCursor_) return;
  busyCursor_ = busy;
  if (busy)
    QApplication::setOverrideCursor(Qt::WaitCursor);
  else
    QApplication::restoreOverrideCursor();
}

void MainWindow::onFileStarted() {
  setBusy(true);
}

bool MainWindow::onFrameDone() {
  return !stopRequested_;
}

// The window yields here, after every block read, rather than after every
// frame: a block takes far less than the interval to decode, and input
// without frames (zeros, a run of FENDs) yields as often as any other.
bool MainWindow::onBlockDone() {
  if (stopRequested_) return false;
  if (!sinceYield_.isValid()) sinceYield_.start();
  // Yielding after every block would cost more than the decoding itself.
  if (sinceYield_.elapsed() < kYieldIntervalMs) return true;
  showPendingLoadTexts();
  QCoreApplication::processEvents();
  sinceYield_.start();
  return !stopRequested_;
}

void MainWindow::onStationStamp(std::string_view stampText) {
  pendingStamp_.assign(stampText);
  stampPending_ = true;
}

void MainWindow::onTextMessage(std::string_view text, std::string_view stampText) {
  messages_.append(stampText, text);
}

void MainWindow::onLinkSummary(std::string_view summary) {
  pendingLinkSummary_.assign(summary);
  linkPending_ = true;
}

// The texts are written when the window next gets to paint, not at every
// frame: nobody sees the texts in between, and nothing reads the panel's
// stamp before then.
void MainWindow::showPendingLoadTexts() {
  if (stampPending_) {
    panel_.setStampText(latin1(pendingStamp_));
    label3_->setText(panel_.stampText());
  }
  if (linkPending_) label4_->setText(latin1(pendingLinkSummary_));
  stampPending_ = false;
  linkPending_ = false;
  catchUpMessages();
}

}  // namespace kwel
