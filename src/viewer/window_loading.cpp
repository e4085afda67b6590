// Opening capture files in the main window, and the window as the reader's
// listener while they are decoded.
#include "viewer/form1.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>

#include "viewer/parameter_grid.h"

namespace kwel {

namespace {

QString latin1(std::string_view text) {
  return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

std::optional<QStringList> chooseCaptureFiles(QWidget* parent) {
  const QStringList paths = QFileDialog::getOpenFileNames(
      parent, QString(), QString(),
      QStringLiteral("Log Files (*.kss);;Text Files (*.txt);;All Files (*)"));
  if (paths.isEmpty()) return std::nullopt;
  return paths;
}

}  // namespace

void Form1::beginOpen() {
  endLiveSession();
  liveInput_ = false;
  loading_ = true;
  menus_.menuFileOpen->setEnabled(false);
  panel_.resetParameterPanel();
  panel_.clearPanelValues();
  store_.resetRecords();
  grid_->showNamesAndUnits(panel_);
  grid_->showValues(panel_);
}

void Form1::MenuFileOpen() {
  if (loading_) return;
  beginOpen();
  const OpenDialog& dialog = openDialog_ ? openDialog_ : OpenDialog(chooseCaptureFiles);
  // A cancelled dialog keeps the selection, which is then decoded again.
  if (const std::optional<QStringList> chosen = dialog(this)) session_.replaceSelection(*chosen);
  loadSelection();
}

void Form1::loadFiles(const QStringList& paths) {
  if (loading_ || paths.isEmpty()) return;
  beginOpen();
  session_.replaceSelection(paths);
  loadSelection();
}

void Form1::loadSelection() {
  stopRequested_ = false;
  const LoadOutcome& outcome = session_.load(*this, [this](const QString& path) {
    // Shown as the system writes paths; the dialog gives them with "/".
    text4_->setText(QDir::toNativeSeparators(path));
    QCoreApplication::processEvents();
    sinceYield_.start();
    return !stopRequested_;
  });
  loading_ = false;
  menus_.menuFileOpen->setEnabled(true);
  if (!outcome.stopped) reportLoadOutcome();
}

void Form1::reportLoadOutcome() {
  const QStringList problems = session_.problemTexts(locale_);
  if (!problems.isEmpty()) text4_->setText(problems.join(u"; "));
}

void Form1::setBusy(bool busy) {
  if (busy == busyCursor_) return;
  busyCursor_ = busy;
  if (busy)
    QApplication::setOverrideCursor(Qt::WaitCursor);
  else
    QApplication::restoreOverrideCursor();
}

void Form1::onFileStarted() {
  setBusy(true);
}

bool Form1::onFrameDone() {
  if (stopRequested_) return false;
  if (!sinceYield_.isValid()) sinceYield_.start();
  // Yielding after every frame would cost more than the decoding itself.
  if (sinceYield_.elapsed() < kYieldIntervalMs) return true;
  showPendingLoadTexts();
  QCoreApplication::processEvents();
  sinceYield_.start();
  return !stopRequested_;
}

void Form1::onStationStamp(std::string_view stampText) {
  panel_.setStampText(latin1(stampText));
  stampPending_ = true;
}

void Form1::onTextMessage(std::string_view text) {
  textMessages_.append(latin1(text));
}

void Form1::onLinkSummary(std::string_view summary) {
  pendingLinkSummary_ = latin1(summary);
  linkPending_ = true;
}

// The labels are written when the window next gets to paint, not at every
// frame: nobody sees the texts in between.
void Form1::showPendingLoadTexts() {
  if (stampPending_) label3_->setText(panel_.stampText());
  if (linkPending_) label4_->setText(pendingLinkSummary_);
  stampPending_ = false;
  linkPending_ = false;
}

}  // namespace kwel
