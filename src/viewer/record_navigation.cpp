// Stepping through the records with the scroll bar, and the steps that bring
// the window up to date at the end of every file.
#include "viewer/form1.h"

#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>

#include "viewer/history_chart.h"
#include "viewer/parameter_grid.h"

namespace kwel {

QString counterText(int position, int recordCount, const QLocale& locale) {
  QLocale plain = locale;
  plain.setNumberOptions(QLocale::OmitGroupSeparator);
  return QStringLiteral("#%1 / %2").arg(plain.toString(position), plain.toString(recordCount));
}

void Form1::HScroll1_Change() {
  const int position = hscroll1_->value();
  text2_->setText(counterText(position, store_.recordCount(), locale_));
  // A slot above the record count shows an empty panel.
  panel_.showRecord(store_, position);
  grid_->showValues(panel_);
  label3_->setText(panel_.stampText());
  hexDumpText_ = panel_.hexDumpText();
  chart_->setCursorBeacon(position);
}

// The end-of-file steps, in their order.
void Form1::onFileFinished() {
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

void Form1::showLoadedRecords() {
  showPendingLoadTexts();
  Option1_Click(kDefaultChartedRow);
  grid_->setMark(kDefaultChartedRow);
  HScroll1_Change();
  drawPending_ = false;
  sinceDrawn_.start();
}

}  // namespace kwel
