// SPDX-License-Identifier: GPL-3.0-or-later
// The window's load: when it yields, when it draws, when it stops.
#include "model/load_driver.h"

#include <QCoreApplication>

namespace kwel {

void LoadDriver::begin() {
  running_ = true;
  sinceDrawn_.invalidate();
  drawPending_ = false;
}

const LoadOutcome& LoadDriver::run(LoadSession& session) {
  running_ = true;
  stopRequested_ = false;
  // Pipes and devices are never opened here: a FIFO would hang the window in
  // open(), /dev/zero would never end.
  const LoadOutcome& outcome = session.load(
      *this,
      [this](const QString& path) {
        view_.showFileStarting(path);
        QCoreApplication::processEvents();
        sinceYield_.start();
        return !stopRequested_;
      },
      FileKinds::RegularOnly);
  // The last file's end may have left its drawing to be done.
  if (drawPending_ && !outcome.stopped) drawLoadedRecords();
  running_ = false;
  return outcome;
}

void LoadDriver::onFileStarted() {
  view_.setBusy(true);
}

bool LoadDriver::onFrameDone() {
  return !stopRequested_;
}

// The window yields here, after every block read, rather than after every
// frame: a block takes far less than the interval to decode, and input
// without frames (zeros, a run of FENDs) yields as often as any other.
bool LoadDriver::onBlockDone() {
  if (stopRequested_) return false;
  if (!sinceYield_.isValid()) sinceYield_.start();
  // Yielding after every block would cost more than the decoding itself.
  if (sinceYield_.elapsed() < kYieldIntervalMs) return true;
  view_.showPendingTexts();
  QCoreApplication::processEvents();
  sinceYield_.start();
  return !stopRequested_;
}

// The end-of-file steps, in their order.
void LoadDriver::onFileFinished() {
  if (stopRequested_) {
    view_.showPendingTexts();
    view_.setBusy(false);
    return;
  }
  view_.setBusy(false);
  view_.showRecordCount();
  // Drawing the chart and the panel (and the stamp and link texts) after
  // each of thousands of small files would take far longer than reading
  // them: between the files of a load they are drawn every
  // kRedrawIntervalMs, and after the last file always (run), which leaves
  // what drawing every time would.
  if (sinceDrawn_.isValid() && sinceDrawn_.elapsed() < kRedrawIntervalMs) {
    drawPending_ = true;
    return;
  }
  drawLoadedRecords();
}

void LoadDriver::drawLoadedRecords() {
  view_.showLoadedRecords();
  drawPending_ = false;
  sinceDrawn_.start();
}

}  // namespace kwel
