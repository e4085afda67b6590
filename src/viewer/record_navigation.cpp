// SPDX-License-Identifier: GPL-3.0-or-later
// Stepping through the records with the scroll bar and "Go to beacon".
#include "viewer/main_window.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>

#include "model/go_to_beacon.h"
#include "viewer/chart_window.h"
#include "viewer/go_to_dialog.h"
#include "viewer/history_chart.h"
#include "viewer/parameter_grid.h"
#include "viewer/window_layout.h"

namespace kwel {

QString counterText(int position, int recordCount, const QLocale& locale) {
  // "#1 / 0" would name a beacon that is not there.
  if (recordCount <= 0) return {};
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
  const QFontMetrics metrics(beaconCounter_->font());
  int textWidth = 0;
  for (int count : widest)
    for (int position : widest)
      if (position <= count)
        textWidth =
            std::max(textWidth, metrics.horizontalAdvance(counterText(position, count, locale_)));
  // A line edit draws its text whole only with a pixel to spare.
  const int needed = textWidth + 1 + (beaconCounter_->width() - layout::textRoom(*beaconCounter_));
  if (needed <= beaconCounter_->width()) return;
  // The counter grows to the left, into the status line's end.
  const int gap = beaconCounter_->x() - statusLine_->geometry().right() - 1;
  const int right = beaconCounter_->geometry().right();
  beaconCounter_->setGeometry(right + 1 - needed, beaconCounter_->y(), needed,
                              beaconCounter_->height());
  statusLine_->resize(std::max(0, beaconCounter_->x() - gap - statusLine_->x()),
                      statusLine_->height());
}

void MainWindow::showBeacon() {
  const int position = beaconScrollBar_->value();
  beaconCounter_->setText(counterText(position, store_.recordCount(), locale_));
  // A slot above the record count shows an empty panel.
  panel_.showRecord(store_, position);
  // Without limits the grid is shown exactly as before they existed.
  const bool marked = limitWatch_.active();
  if (marked) limitWatch_.marksOf(store_.recordAt(position), marks_);
  grid_->showValues(panel_, computedValuesTip(), marked ? &marks_ : nullptr);
  stampLabel_->setText(panel_.stampText());
  hexDumpText_ = panel_.hexDumpText();
  chart_->setCursorBeacon(position);
  if (chartWindow_) chartWindow_->chart().setCursorBeacon(position);
  updateFrameWindow();
}

GoToDialog* MainWindow::goToDialog() const {
  return goToDialog_.data();
}

void MainWindow::openGoToDialog() {
  if (goToDialog_) {
    goToDialog_->raise();
    goToDialog_->activateWindow();
    return;
  }
  auto resolve = [this](const QString& text) {
    const GoToResult result = goToBeacon(text, store_, beaconScrollBar_->value(), locale_);
    return std::pair{result.beacon, result.beacon > 0 ? result.note : result.message};
  };
  const QString current =
      store_.recordCount() > 0 ? locale_.toString(beaconScrollBar_->value()) : QString();
  goToDialog_ = new GoToDialog(resolve, current, this);
  goToDialog_->setAttribute(Qt::WA_DeleteOnClose);
  connect(goToDialog_, &GoToDialog::beaconChosen, this, [this](int beacon, const QString& note) {
    // The load may have shrunk while the dialog was open.
    if (beacon > beaconScrollBar_->maximum()) return;
    beaconScrollBar_->setValue(beacon);
    beaconScrollBar_->setFocus();
    // A time far from every beacon: which one was found, and how far.
    if (!note.isEmpty()) showStatus(note);
  });
  goToDialog_->open();
}

}  // namespace kwel
