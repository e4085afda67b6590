// SPDX-License-Identifier: GPL-3.0-or-later
// The "Connect..." dialog, built in code: two small groups and a file field.
#include "viewer/connect_dialog.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSerialPortInfo>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

#include "viewer/window_layout.h"

namespace kwel {
namespace {

const QString kKind = QStringLiteral("live/kind");
const QString kHost = QStringLiteral("live/host");
const QString kPort = QStringLiteral("live/port");
const QString kDevice = QStringLiteral("live/device");
const QString kBaud = QStringLiteral("live/baud");
const QString kFolder = QStringLiteral("live/recordingFolder");
const QString kRecord = QStringLiteral("live/record");

constexpr quint16 kSoftwareTncPort = 8001;

}  // namespace

QString defaultRecordingPath(const QString& folder, const QDateTime& when) {
  const QString name =
      QStringLiteral("kwel-live-%1.kss").arg(when.toString(QStringLiteral("yyyyMMdd-HHmmss")));
  return folder.isEmpty() ? name : QDir(folder).filePath(name);
}

namespace {

// Without settings every field has its default.
LiveChoice liveChoiceFrom(const QSettings* settings, const QString& fallbackFolder) {
  auto value = [settings](const QString& key, const QVariant& fallback) {
    return settings ? settings->value(key, fallback) : fallback;
  };
  LiveChoice choice;
  LiveSource& source = choice.source;
  source.kind = value(kKind, {}).toString() == QStringLiteral("serial") ? LiveSource::Kind::Serial
                                                                        : LiveSource::Kind::Tcp;
  source.host = value(kHost, QStringLiteral("127.0.0.1")).toString();
  source.port = static_cast<quint16>(value(kPort, kSoftwareTncPort).toUInt());
  source.device = value(kDevice, {}).toString();
  source.baudRate = value(kBaud, LiveSource::kDefaultBaudRate).toInt();
  if (value(kRecord, true).toBool()) {
    const QString folder = value(kFolder, fallbackFolder).toString();
    choice.recordingPath = defaultRecordingPath(folder, QDateTime::currentDateTime());
  }
  return choice;
}

}  // namespace

LiveChoice rememberedLiveChoice(QSettings& settings, const QString& fallbackFolder) {
  return liveChoiceFrom(&settings, fallbackFolder);
}

LiveChoice freshLiveChoice(const QString& fallbackFolder) {
  return liveChoiceFrom(nullptr, fallbackFolder);
}

void rememberLiveChoice(QSettings& settings, const LiveChoice& choice) {
  const LiveSource& source = choice.source;
  settings.setValue(kKind, source.kind == LiveSource::Kind::Serial ? QStringLiteral("serial")
                                                                   : QStringLiteral("tcp"));
  settings.setValue(kHost, source.host);
  settings.setValue(kPort, source.port);
  settings.setValue(kDevice, source.device);
  settings.setValue(kBaud, source.baudRate);
  settings.setValue(kRecord, !choice.recordingPath.isEmpty());
  if (!choice.recordingPath.isEmpty())
    settings.setValue(kFolder, QFileInfo(choice.recordingPath).absolutePath());
}

ConnectDialog::ConnectDialog(const LiveChoice& initial, QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("Connect"));
  auto* layout = new QVBoxLayout(this);

  auto* network = new QGroupBox(this);
  auto* networkForm = new QFormLayout(network);
  tcp_ = new QRadioButton(QStringLiteral("TNC or SDR decoder on a TCP port (KISS)"), network);
  host_ = new QLineEdit(initial.source.host, network);
  port_ = new QSpinBox(network);
  port_->setRange(1, 65535);
  port_->setValue(initial.source.port == 0 ? kSoftwareTncPort : initial.source.port);
  networkForm->addRow(tcp_);
  networkForm->addRow(QStringLiteral("Host:"), host_);
  networkForm->addRow(QStringLiteral("Port:"), port_);
  layout->addWidget(network);

  auto* line = new QGroupBox(this);
  auto* lineForm = new QFormLayout(line);
  serial_ = new QRadioButton(QStringLiteral("TNC on a serial port (KISS)"), line);
  device_ = new QComboBox(line);
  device_->setEditable(true);
  for (const QSerialPortInfo& port : QSerialPortInfo::availablePorts())
    device_->addItem(port.systemLocation());
  device_->setEditText(initial.source.device);
  baud_ = new QComboBox(line);
  baud_->setEditable(true);
  for (const int rate : {1200, 4800, 9600, 19200, 38400, 57600, 115200})
    baud_->addItem(QString::number(rate));
  baud_->setEditText(QString::number(initial.source.baudRate));
  lineForm->addRow(serial_);
  lineForm->addRow(QStringLiteral("Device:"), device_);
  lineForm->addRow(QStringLiteral("Baud rate:"), baud_);
  layout->addWidget(line);

  auto* recordRow = new QHBoxLayout;
  recording_ = new QLineEdit(initial.recordingPath, this);
  recording_->setPlaceholderText(QStringLiteral("no recording"));
  auto* browse = new QPushButton(QStringLiteral("..."), this);
  recordRow->addWidget(new QLabel(QStringLiteral("Record to:"), this));
  recordRow->addWidget(recording_, 1);
  recordRow->addWidget(browse);
  layout->addLayout(recordRow);

  problem_ = new QLineEdit(this);
  problem_->setReadOnly(true);
  problem_->setFrame(false);
  problem_->setVisible(false);
  layout->addWidget(problem_);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Connect"));
  layout->addWidget(buttons);

  // The two marks sit in different boxes; one group makes them exclusive.
  auto* kinds = new QButtonGroup(this);
  kinds->addButton(tcp_);
  kinds->addButton(serial_);
  (initial.source.kind == LiveSource::Kind::Serial ? serial_ : tcp_)->setChecked(true);
  connect(tcp_, &QRadioButton::toggled, this, &ConnectDialog::updateEnabled);
  connect(buttons, &QDialogButtonBox::accepted, this, &ConnectDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &ConnectDialog::reject);
  connect(recording_, &QLineEdit::textChanged, this, &ConnectDialog::fitRecordingPath);
  fitRecordingPath();
  connect(browse, &QPushButton::clicked, this, [this] {
    const QString path = QFileDialog::getSaveFileName(
        this, QString(), recording_->text(), QStringLiteral("Log Files (*.kss);;All Files (*)"),
        nullptr, QFileDialog::DontConfirmOverwrite);
    if (!path.isEmpty()) recording_->setText(path);
  });
  updateEnabled();
}

// The recording's path is read whole: the field grows with it, up to most of
// the screen's width, and its tool tip holds it in any case.
void ConnectDialog::fitRecordingPath() {
  const QString path = recording_->text();
  recording_->setToolTip(QDir::toNativeSeparators(path));
  const int margins = recording_->width() - layout::textRoom(*recording_);
  const int wanted = recording_->fontMetrics().horizontalAdvance(path) + margins + 1;
  const QScreen* shownOn = screen() ? screen() : QGuiApplication::primaryScreen();
  const int most = shownOn ? shownOn->availableGeometry().width() * 2 / 3 : 800;
  recording_->setMinimumWidth(std::min(wanted, most));
}

void ConnectDialog::updateEnabled() {
  const bool tcp = tcp_->isChecked();
  host_->setEnabled(tcp);
  port_->setEnabled(tcp);
  device_->setEnabled(!tcp);
  baud_->setEnabled(!tcp);
}

std::optional<LiveChoice> ConnectDialog::choice(QString* error) const {
  bool baudOk = false;
  const int baud = baud_->currentText().trimmed().toInt(&baudOk);
  LiveSource source;
  source.host = host_->text().trimmed();
  source.port = static_cast<quint16>(port_->value());
  source.device = device_->currentText().trimmed();
  if (baudOk && baud > 0) source.baudRate = baud;
  // Both sets of fields are kept, so that both are remembered.
  if (tcp_->isChecked()) {
    if (source.host.isEmpty()) {
      if (error != nullptr) *error = QStringLiteral("no host given");
      return std::nullopt;
    }
  } else {
    source.kind = LiveSource::Kind::Serial;
    if (source.device.isEmpty() || !baudOk || baud <= 0) {
      if (error != nullptr)
        *error = source.device.isEmpty()
                     ? QStringLiteral("no serial device given")
                     : QStringLiteral("'%1' is not a baud rate").arg(baud_->currentText());
      return std::nullopt;
    }
  }
  return LiveChoice{source, recording_->text().trimmed()};
}

void ConnectDialog::accept() {
  QString error;
  if (!choice(&error)) {
    problem_->setText(error);
    problem_->setVisible(true);
    return;
  }
  QDialog::accept();
}

}  // namespace kwel
