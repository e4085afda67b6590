// SPDX-License-Identifier: GPL-3.0-or-later
// One Open of the window driven through the reader: the window's listener
// while files are decoded. It yields to the event loop every
// kYieldIntervalMs, paces the drawing between files and stops when asked;
// what is drawn is the window's.
#pragma once

#include <QElapsedTimer>
#include <QString>

#include "decode/decode_listener.h"
#include "model/load_session.h"
#include "model/pending_texts.h"

namespace kwel {

// What the load has the window show; the driver says when.
class LoadView {
 public:
  virtual ~LoadView() = default;
  // The pointer is busy while a file is read.
  virtual void setBusy(bool busy) = 0;
  // The path of the file about to be read.
  virtual void showFileStarting(const QString& path) = 0;
  // The stamp, the link and the messages the reader has reported so far.
  virtual void showPendingTexts() = 0;
  // After every file: the counter and the range of the scroll bar.
  virtual void showRecordCount() = 0;
  // The chart and the panel: far dearer than the count.
  virtual void showLoadedRecords() = 0;
};

class LoadDriver : public DecodeListener {
 public:
  // Pending events are processed during a load at most this often, so that
  // the window stays responsive without slowing the reader down.
  static constexpr int kYieldIntervalMs = 16;
  // Between the files of a load, the chart and the panel are drawn again at
  // most this often: a chart of 10,000 bars takes about as long to paint as
  // the yield interval.
  static constexpr int kRedrawIntervalMs = 250;

  LoadDriver(PendingTexts& texts, LoadView& view) : texts_(texts), view_(view) {}

  // The first step of an Open, before its dialog: no second load from now on.
  void begin();
  // Decodes the session's selection as one load, regular files only; the
  // load is over when this returns.
  const LoadOutcome& run(LoadSession& session);
  bool isRunning() const { return running_; }
  // The program is closing: the load stops at its next frame.
  void requestStop() { stopRequested_ = true; }

  void onFileStarted() override;
  bool onFrameDone() override;
  bool onBlockDone() override;
  void onStationStamp(std::string_view stampText) override { texts_.onStationStamp(stampText); }
  void onTextMessage(std::string_view text, std::string_view stampText,
                     std::string_view sent) override {
    texts_.onTextMessage(text, stampText, sent);
  }
  void onLinkSummary(std::string_view summary) override { texts_.onLinkSummary(summary); }
  void onFileFinished() override;

 private:
  void drawLoadedRecords();

  PendingTexts& texts_;
  LoadView& view_;
  bool running_ = false;
  bool stopRequested_ = false;
  QElapsedTimer sinceYield_;
  QElapsedTimer sinceDrawn_;
  bool drawPending_ = false;
};

}  // namespace kwel
