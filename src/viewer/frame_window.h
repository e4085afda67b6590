// SPDX-License-Identifier: GPL-3.0-or-later
// "View" > "Frame": the frame of the beacon the main window shows, as a hex
// and Latin-1 dump with frame positions; the bytes of the parameter chosen
// with its round mark are marked. It follows the scroll bar.
#pragma once

#include <QColor>
#include <QLocale>
#include <QWidget>

#include "decode/telemetry_record.h"

class QLabel;
class QPlainTextEdit;

namespace kwel {

class ParameterPanel;

class FrameWindow : public QWidget {
  Q_OBJECT

 public:
  inline static const QColor kMarkedBytes{0xFF, 0xD8, 0x60};

  explicit FrameWindow(const QLocale& locale, QWidget* parent = nullptr);

  // Record `number` of recordCount, nullptr when that slot holds none; the
  // bytes of `parameter` (a row of the panel) are marked.
  void showFrame(const TelemetryRecord* record, int number, int recordCount, int parameter,
                 const ParameterPanel& panel);

  QPlainTextEdit* dump() const { return dump_; }
  QLabel* caption() const { return caption_; }
  QLabel* parameterLine() const { return parameter_; }
  // The marked stretches of the dump as they read, hex ones first.
  QStringList markedTexts() const;

 private:
  QLocale locale_;
  QLabel* caption_ = nullptr;
  QLabel* parameter_ = nullptr;
  QPlainTextEdit* dump_ = nullptr;
};

}  // namespace kwel
