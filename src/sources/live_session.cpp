// SPDX-License-Identifier: GPL-3.0-or-later
// A live session over TCP or a serial port.
#include "sources/live_session.h"

#include <QDateTime>
#include <QDir>
#include <QSerialPort>
#include <QTcpSocket>
#include <QTimeZone>

#include "model/counted_text.h"

namespace kwel {
namespace {

// Small enough that a turn's time bound is looked at often.
constexpr qint64 kBlockSize = 16 * 1024;

QString secondsText(qint64 seconds, const QLocale& locale) {
  if (seconds < 120) return QStringLiteral("%1 s").arg(locale.toString(seconds));
  return QStringLiteral("%1 min").arg(locale.toString(seconds / 60));
}

// Qt's texts for a serial port say "Unknown error" for an unplugged device.
QString serialProblem(QSerialPort::SerialPortError error) {
  switch (error) {
    case QSerialPort::DeviceNotFoundError: return QStringLiteral("no such device");
    case QSerialPort::PermissionError:
      return QStringLiteral("permission denied, or the device is in use");
    case QSerialPort::OpenError: return QStringLiteral("the device is already open");
    case QSerialPort::NotOpenError: return QStringLiteral("the device is not open");
    case QSerialPort::WriteError: return QStringLiteral("the device could not be written");
    // A line hung up reads as an error; an unplugged adapter as a resource
    // error.
    case QSerialPort::ReadError:
    case QSerialPort::ResourceError:
      return QStringLiteral("the device was removed or stopped responding");
    case QSerialPort::UnsupportedOperationError:
      return QStringLiteral("the device does not take these settings (baud rate?)");
    case QSerialPort::TimeoutError: return QStringLiteral("the device did not answer in time");
    case QSerialPort::NoError:
    case QSerialPort::UnknownError: break;
  }
  return QStringLiteral("the device failed for an unknown reason");
}

}  // namespace

LiveSession::LiveSession(const LiveSource& source, RecordStore& store, DecodeListener& listener,
                         QObject* parent)
    : QObject(parent),
      source_(source),
      stream_(store, listener),
      clock_([] { return QDateTime::currentMSecsSinceEpoch(); }) {
  tick_.setInterval(1000);
  connect(&tick_, &QTimer::timeout, this, &LiveSession::tick);
  block_.resize(kBlockSize);
}

LiveSession::~LiveSession() {
  if (isRunning()) stop();
}

void LiveSession::setOrbit(const std::optional<OrbitContext>& context) {
  stream_.setStationValueSource(nullptr);
  orbitFill_.reset();
  if (!context) return;
  orbitFill_.emplace(*context);
  stream_.setStationValueSource(&*orbitFill_);
}

void LiveSession::setRecordingPath(const QString& path) {
  recordingPath_ = path;
}

void LiveSession::start() {
  if (state_ != State::Idle) return;
  if (!recordingPath_.isEmpty()) {
    recording_ = std::make_unique<CaptureRecording>(recordingPath_);
    if (recording_->isRecording()) stream_.setSink(recording_.get());
  }
  stream_.start();
  tick_.start();
  openDevice();
}

void LiveSession::openDevice() {
  state_ = State::Connecting;
  everConnected_ = false;
  if (source_.kind == LiveSource::Kind::Tcp) {
    auto socket = std::make_unique<QTcpSocket>();
    QTcpSocket* raw = socket.get();
    device_ = std::move(socket);
    raw->setReadBufferSize(kReadBufferBytes);
    connect(raw, &QTcpSocket::connected, this, [this, raw] {
      endProbe_.watch(raw->socketDescriptor());
      onConnected();
    });
    connect(raw, &QTcpSocket::readyRead, this, &LiveSession::drain);
    connect(raw, &QTcpSocket::errorOccurred, this, [this, raw](QAbstractSocket::SocketError error) {
      if (error != QAbstractSocket::RemoteHostClosedError)
        onLinkDown(raw->errorString(), true);
      else if (endProbe_.peerReset())
        onLinkDown(QStringLiteral("reset by the peer"), true);
      else
        onLinkDown(raw->errorString(), false);
    });
    connect(raw, &QTcpSocket::disconnected, this, [this, raw] {
      const QAbstractSocket::SocketError error = raw->error();
      const bool closed = error == QAbstractSocket::UnknownSocketError ||
                          error == QAbstractSocket::RemoteHostClosedError;
      onLinkDown(closed ? QStringLiteral("the connection was closed") : raw->errorString(),
                 !closed);
    });
    updateStatus();
    announceLink();
    raw->connectToHost(source_.host, source_.port, QIODevice::ReadOnly);
    return;
  }
  auto port = std::make_unique<QSerialPort>();
  QSerialPort* raw = port.get();
  device_ = std::move(port);
  raw->setPortName(source_.device);
  raw->setReadBufferSize(kReadBufferBytes);
  connect(raw, &QSerialPort::readyRead, this, &LiveSession::drain);
  const bool opened =
      raw->open(QIODevice::ReadOnly) && raw->setBaudRate(source_.baudRate) &&
      raw->setDataBits(QSerialPort::Data8) && raw->setParity(QSerialPort::NoParity) &&
      raw->setStopBits(QSerialPort::OneStop) && raw->setFlowControl(QSerialPort::NoFlowControl);
  if (!opened) {
    onLinkDown(serialProblem(raw->error()), true);
    return;
  }
  // An unplugged device says so as a resource error.
  connect(raw, &QSerialPort::errorOccurred, this, [this](QSerialPort::SerialPortError error) {
    if (error != QSerialPort::NoError && error != QSerialPort::TimeoutError)
      onLinkDown(serialProblem(error), true);
  });
  onConnected();
}

void LiveSession::onConnected() {
  if (state_ != State::Connecting) return;
  state_ = State::Connected;
  everConnected_ = true;
  lostAtMs_.reset();
  framesAtConnect_ = stream_.framesReceived();
  sinceBytes_.start();
  updateStatus();
  announceLink();
  drain();
}

void LiveSession::onLinkDown(const QString& reason, bool lost) {
  if (state_ != State::Connecting && state_ != State::Connected) return;
  // What arrived before the end is decoded first.
  while (takeBlock(kBlockSize)) {
  }
  device_->disconnect(this);
  device_->close();
  device_.release()->deleteLater();
  endProbe_.release();
  reason_ = reason;
  if (!reconnect_) {
    failedToConnect_ = !everConnected_;
    connectionLost_ = everConnected_ && lost;
    end();
    return;
  }
  stream_.dropFrameInProgress();
  state_ = State::Waiting;
  if (everConnected_) {
    lostAtMs_ = clock_();
    lostReason_ = reason;
  }
  // A source that accepts and closes at once is not called every second.
  if (everConnected_ && stream_.framesReceived() > framesAtConnect_) retryDelay_ = 1;
  retryLeft_ = retryDelay_;
  retryDelay_ = nextRetryDelay(retryDelay_);
  updateStatus();
  announceLink();
}

bool LiveSession::takeBlock(qint64 limit) {
  if (!device_ || stream_.stopped() || device_->bytesAvailable() <= 0) return false;
  const qint64 count = device_->read(block_.data(), std::min(limit, kBlockSize));
  if (count <= 0) return false;
  sinceBytes_.start();
  const qint64 arrival = clock_();
  const bool goOn = stream_.take(
      {reinterpret_cast<const std::uint8_t*>(block_.constData()), static_cast<std::size_t>(count)},
      arrival);
  // Not from here: a signal of the device may be on its way through this.
  if (!goOn && !stopQueued_) {
    stopQueued_ = true;
    QMetaObject::invokeMethod(this, &LiveSession::stop, Qt::QueuedConnection);
  }
  if (recording_ && recording_->failed() && stream_.hasSink()) {
    stream_.setSink(nullptr);
    Q_EMIT recordingStopped(recording_->error());
  }
  return true;
}

void LiveSession::drain() {
  drainQueued_ = false;
  if (state_ != State::Connected) return;
  QElapsedTimer turn;
  turn.start();
  qint64 taken = 0;
  bool any = false;
  while (taken < kBytesPerTurn && turn.elapsed() < kMsPerTurn && device_ &&
         device_->bytesAvailable() > 0) {
    const qint64 before = device_->bytesAvailable();
    if (!takeBlock(kBytesPerTurn - taken)) break;
    taken += before - device_->bytesAvailable();
    any = true;
  }
  if (any) {
    Q_EMIT bytesTaken();
    updateStatus();
  }
  if (device_ && device_->bytesAvailable() > 0 && !drainQueued_ && !stream_.stopped()) {
    drainQueued_ = true;
    QTimer::singleShot(0, this, &LiveSession::drain);
  }
}

void LiveSession::stop() {
  if (!isRunning()) return;
  if (device_) {
    // Also what the system holds and the device has not yet read, for a
    // while: a flood would keep this going for ever.
    device_->disconnect(this);
    QElapsedTimer spent;
    spent.start();
    do {
      while (takeBlock(kBlockSize) && spent.elapsed() < kStopDrainMs) {
      }
    } while (spent.elapsed() < kStopDrainMs && !stream_.stopped() && device_->isOpen() &&
             device_->waitForReadyRead(0));
    device_->close();
    device_.reset();
  }
  endProbe_.release();
  reason_.clear();
  end();
}

void LiveSession::end() {
  state_ = State::Ended;
  tick_.stop();
  stream_.finish();
  if (recording_) {
    recording_->close();  // the last writes pushed to the disk, or said why not
    if (recording_->failed() && stream_.hasSink()) Q_EMIT recordingStopped(recording_->error());
    stream_.setSink(nullptr);
  }
  updateStatus();
  announceLink();
  Q_EMIT finished();
}

void LiveSession::tick() {
  if (state_ == State::Waiting && --retryLeft_ <= 0) {
    openDevice();
    return;
  }
  updateStatus();
}

QString LiveSession::problemsText() const {
  QString text;
  if (recording_ && recording_->failed()) {
    text +=
        (!recording_->opened() ? QStringLiteral("; not recording: %1 could not be opened: %2")
                               : QStringLiteral("; recording stopped: %1 could not be written: %2"))
            .arg(QDir::toNativeSeparators(recording_->path()), recording_->error());
  }
  const LoadCounts& counts = stream_.counts();
  if (counts.badTimeStamps > 0)
    text +=
        QStringLiteral("; %1 passed over").arg(lateTimeStampsText(counts.badTimeStamps, locale_));
  if (counts.overlongFrames > 0)
    text += QStringLiteral("; %1 dropped").arg(overlongFramesText(counts.overlongFrames, locale_));
  if (stream_.framesCut() > 0)
    text += QStringLiteral("; %1 off at a connection's end")
                .arg(countedText(stream_.framesCut(), u"frame cut", u"frames cut", locale_));
  if (orbitFill_)
    for (const QString& problem : orbitBeaconProblems(orbitFill_->summary(), locale_))
      text += QStringLiteral("; ") + problem;
  return text;
}

namespace {

// "10:55:12 UTC"
QString clockText(qint64 unixMs) {
  return QDateTime::fromMSecsSinceEpoch(unixMs, QTimeZone::utc())
             .toString(QStringLiteral("HH:mm:ss")) +
         QStringLiteral(" UTC");
}

}  // namespace

QString LiveSession::receivedText(QStringView leadIn) const {
  const std::int64_t frames = stream_.framesReceived();
  if (frames == 0) return {};
  return QStringLiteral("%1%2, %3 received")
      .arg(leadIn, countedText(frames, u"frame", u"frames", locale_),
           countedText(stream_.counts().beacons, u"beacon", u"beacons", locale_));
}

// The time and the counts come first and last, where a status line that
// shortens a long text in the middle keeps them; the reasons lie between.
QString LiveSession::lossText() const {
  QString detail = lostReason_;
  if (state_ == State::Waiting && !everConnected_)
    detail += QStringLiteral("; could not connect again: ") + reason_;
  return QStringLiteral("Connection lost at %1 (%2)").arg(clockText(lostAtMs_.value_or(0)), detail);
}

QString LiveSession::statusText() const {
  const QString name = source_.name();
  QString text;
  switch (state_) {
    case State::Idle: return {};
    case State::Connecting:
      text = lostAtMs_ ? QStringLiteral("%1; connecting to %2 again%3")
                             .arg(lossText(), name, receivedText(u"; "))
                       : QStringLiteral("Connecting to %1").arg(name);
      break;
    case State::Connected: {
      text = QStringLiteral("Connected to %1").arg(name);
      const QString received = receivedText(u": ");
      text += received.isEmpty() ? QStringLiteral(", waiting for frames") : received;
      const qint64 quiet = sinceBytes_.elapsed() / 1000;
      if (quiet >= quietSeconds_)
        text +=
            QStringLiteral("; waiting, nothing received for %1").arg(secondsText(quiet, locale_));
      break;
    }
    case State::Waiting:
      // The loss and the counts of the session stay in view while it waits.
      if (lostAtMs_)
        text = QStringLiteral("%1; trying again in %2 s%3")
                   .arg(lossText(), locale_.toString(retryLeft_), receivedText(u"; "));
      else
        text = QStringLiteral("Could not connect to %1: %2; trying again in %3 s")
                   .arg(name, reason_, locale_.toString(retryLeft_));
      break;
    case State::Ended:
      if (failedToConnect_)
        text = QStringLiteral("Could not connect to %1: %2").arg(name, reason_);
      else if (connectionLost_)
        text = QStringLiteral("Connection lost: %1").arg(reason_);
      else
        text = QStringLiteral("Disconnected");
      break;
  }
  return text + problemsText();
}

bool LiveSession::statusIsError() const {
  if (recording_ && recording_->failed()) return true;
  // Connecting again after a loss still tells of the loss.
  return state_ == State::Waiting || (state_ == State::Connecting && lostAtMs_) ||
         (state_ == State::Ended && (failedToConnect_ || connectionLost_));
}

void LiveSession::announceLink() {
  Q_EMIT linkChanged(statusText());
}

void LiveSession::updateStatus() {
  const QString text = statusText();
  if (text == lastStatus_) return;
  lastStatus_ = text;
  Q_EMIT statusChanged(text);
}

}  // namespace kwel
