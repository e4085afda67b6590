// Stepping through the records with the scroll bar and "Go to beacon", and
// the steps that bring the window up to date at the end of every file.
#include "viewer/main_window.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>

#include "model/go_to_beacon.h"
#include "viewer/go_to_dialog.h"
#include "viewer/history_chart.h"
#include "viewer/parameter_grid.h"
#include "viewer/window_layout.h"

namespace kwel {

QString counterText(int position, int recordCount, const QLocale& locale) {
  QLocale plain = locale;
  plain.setNumberOptions(QLocale::OmitGroupSeparator);
  return QStringLiteral("#%1 / %2").arg(plain.toString(position), plain.toString(recordCount));
}

void MainWindow::fitCounter() {
  // The widest text a load can bring: any position and count up to the
  // store's capacity, the widest digits of the locale's numbers in every
  // place (digits need not all be as wide as one another).
  QList<int> widest{RecordStore::kCapacity};
  for (int digit = 1; digit <= 9; ++digit) widest.append(1111 * digit);
  const QFontMetrics metrics(text2_->font());
  int textWidth = 0;
  for (int count : widest)
    for (int position : widest)
      if (position <= count)
        textWidth =
            std::max(textWidth, metrics.horizontalAdvance(counterText(position, count, locale_)));
  // A line edit draws its text whole only with a pixel to spare.
  const int needed = textWidth + 1 + (text2_->width() - layout::textRoom(*text2_));
  if (needed <= text2_->width()) return;
  // The counter grows to the left, into the status line's end.
  const int gap = text2_->x() - text4_->geometry().right() - 1;
  const int right = text2_->geometry().right();
  text2_->setGeometry(right + 1 - needed, text2_->y(), needed, text2_->height());
  text4_->resize(std::max(0, text2_->x() - gap - text4_->x()), text4_->height());
}

void MainWindow::HScroll1_Change() {
  const int position = hscroll1_->value();
  text2_->setText(counterText(position, store_.recordCount(), locale_));
  // A slot above the record count shows an empty panel.
  panel_.showRecord(store_, position);
  grid_->showValues(panel_);
  label3_->setText(panel_.stampText());
  hexDumpText_ = panel_.hexDumpText();
  chart_->setCursorBeacon(position);
  updateFrameWindow();
}

// The end-of-file steps, in their order.
void MainWindow::onFileFinished() {
  if (stopRequested_) {
    showPendingLoadTexts();
    setBusy(false);
    return;
  }
  hscroll1_->setEnabled(true);
  setBusy(false);
  text2_->setText(counterText(hscroll1_->value(), store_.recordCount(), locale_));
  // setRange rather than setMaximum: with no records the minimum stays 1 and
  // the position with it. A lowered position runs HScroll1_Change here.
  hscroll1_->setRange(1, store_.recordCount());
  // Drawing the chart and the panel (and the stamp and link texts) after
  // each of thousands of small files would take far longer than reading
  // them: between the files of a load they are drawn every
  // kRedrawIntervalMs, and after the last file always (loadSelection), which
  // leaves what drawing every time would.
  if (sinceDrawn_.isValid() && sinceDrawn_.elapsed() < kRedrawIntervalMs) {
    drawPending_ = true;
    return;
  }
  showLoadedRecords();
}

void MainWindow::showLoadedRecords() {
  showPendingLoadTexts();
  Option1_Click(chartedRowAfterLoad());
  grid_->setMark(selectedParameter_);
  HScroll1_Change();
  drawPending_ = false;
  sinceDrawn_.start();
}

GoToDialog* MainWindow::goToDialog() const {
  return goToDialog_.data();
}

void MainWindow::GoToBeacon() {
  if (goToDialog_) {
    goToDialog_->raise();
    goToDialog_->activateWindow();
    return;
  }
  auto resolve = [this](const QString& text) {
    const GoToResult result = goToBeacon(text, store_, hscroll1_->value(), locale_);
    return std::pair{result.beacon, result.message};
  };
  const QString current =
      store_.recordCount() > 0 ? locale_.toString(hscroll1_->value()) : QString();
  goToDialog_ = new GoToDialog(resolve, current, this);
  goToDialog_->setAttribute(Qt::WA_DeleteOnClose);
  connect(goToDialog_, &GoToDialog::beaconChosen, this, [this](int beacon) {
    // The load may have shrunk while the dialog was open.
    if (beacon > hscroll1_->maximum()) return;
    hscroll1_->setValue(beacon);
    hscroll1_->setFocus();
  });
  goToDialog_->open();
}

}  // namespace kwel
