// SPDX-License-Identifier: GPL-3.0-or-later
// The "Connect..." dialog: a TNC on a TCP port or a serial line, and the
// capture file the session is recorded to; the choices are remembered.
#pragma once

#include <optional>

#include <QDateTime>
#include <QDialog>
#include <QSettings>
#include <QString>

#include "sources/live_session.h"

class QButtonGroup;
class QComboBox;
class QLineEdit;
class QRadioButton;
class QSpinBox;

namespace kwel {

struct LiveChoice {
  LiveSource source;
  QString recordingPath;  // empty: no recording
};

// "kwel-live-YYYYMMDD-HHMMSS.kss" in folder, at local time `when`.
QString defaultRecordingPath(const QString& folder, const QDateTime& when);

// The last choice from settings, or a software TNC on 127.0.0.1:8001 and a
// recording in fallbackFolder (the folder of the last capture opened).
LiveChoice rememberedLiveChoice(QSettings& settings, const QString& fallbackFolder);
// The same for a window without settings: every field its default.
LiveChoice freshLiveChoice(const QString& fallbackFolder);
void rememberLiveChoice(QSettings& settings, const LiveChoice& choice);

class ConnectDialog : public QDialog {
  Q_OBJECT

 public:
  ConnectDialog(const LiveChoice& initial, QWidget* parent = nullptr);

  // What the fields say; nothing, with the reason, when a field is wrong.
  std::optional<LiveChoice> choice(QString* error = nullptr) const;

  QRadioButton* tcpButton() const { return tcp_; }
  QRadioButton* serialButton() const { return serial_; }
  QLineEdit* hostEdit() const { return host_; }
  QSpinBox* portBox() const { return port_; }
  QComboBox* deviceBox() const { return device_; }
  QComboBox* baudBox() const { return baud_; }
  QLineEdit* recordingEdit() const { return recording_; }

  void accept() override;

 private:
  void updateEnabled();
  void fitRecordingPath();

  QRadioButton* tcp_ = nullptr;
  QRadioButton* serial_ = nullptr;
  QLineEdit* host_ = nullptr;
  QSpinBox* port_ = nullptr;
  QComboBox* device_ = nullptr;
  QComboBox* baud_ = nullptr;
  QLineEdit* recording_ = nullptr;
  QLineEdit* problem_ = nullptr;
};

}  // namespace kwel
