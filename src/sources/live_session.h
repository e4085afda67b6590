// SPDX-License-Identifier: GPL-3.0-or-later
// A live session: a TCP client or a serial port whose bytes are decoded as
// they arrive and recorded, with reconnection and a status for people.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include <QByteArray>
#include <QElapsedTimer>
#include <QLocale>
#include <QObject>
#include <QString>
#include <QTimer>

#include "decode/decode_listener.h"
#include "decode/live_stream.h"
#include "decode/record_store.h"
#include "model/live_source.h"
#include "model/orbit_beacons.h"
#include "sources/capture_recording.h"
#include "sources/tcp_end_probe.h"

class QIODevice;

namespace kwel {

class LiveSession : public QObject {
  Q_OBJECT

 public:
  // Waits between attempts: 1, 2, 4 ... seconds, never more than this.
  static constexpr int kMaxRetrySeconds = 30;
  // After this long without a byte the status says so.
  static constexpr int kQuietSeconds = 10;
  // Bytes and milliseconds spent in one turn of the event loop at most; the
  // rest in the next turns, so that a flood keeps the window responsive and
  // Ctrl+C heard.
  static constexpr qint64 kBytesPerTurn = 1 << 20;
  static constexpr int kMsPerTurn = 20;
  // What the socket may hold unread: beyond it the source is held back.
  static constexpr qint64 kReadBufferBytes = 256 * 1024;
  // At stop(), what has already arrived is decoded for this long at most: a
  // flood never stops arriving.
  static constexpr int kStopDrainMs = 200;

  // The wait after one of `seconds`: twice as long, up to kMaxRetrySeconds.
  // It grows after every attempt that brought no frame, refused or not; a
  // connection that brought one starts again at 1 s.
  static int nextRetryDelay(int seconds) { return std::min(seconds * 2, kMaxRetrySeconds); }

  // Milliseconds since 1970, UTC: when a frame arrived.
  using Clock = std::function<qint64()>;

  LiveSession(const LiveSource& source, RecordStore& store, DecodeListener& listener,
              QObject* parent = nullptr);
  ~LiveSession() override;

  // Before start(). A recording that cannot be opened is said in the status
  // and the session goes on without it.
  void setRecordingPath(const QString& path);
  void setReconnect(bool reconnect) { reconnect_ = reconnect; }
  void setClock(Clock clock) { clock_ = std::move(clock); }
  void setLocale(const QLocale& locale) { locale_ = locale; }
  void setQuietSeconds(int seconds) { quietSeconds_ = seconds; }
  // Beacons without station frame values get theirs from the orbit, and the
  // status tells what that met (orbitBeaconProblems). Set during a session,
  // it applies to the beacons that arrive afterwards.
  void setOrbit(const std::optional<OrbitContext>& context);
  // The orbit's source of values and its summary; nullptr without an orbit.
  const OrbitBeaconFill* orbitFill() const { return orbitFill_ ? &*orbitFill_ : nullptr; }

  void start();
  // Ends the session: what has arrived is decoded, a frame left open is
  // dropped as a cut one, the recording is closed complete. The listener
  // asking to stop (onFrameDone or onBlockDone false) ends it the same way,
  // without decoding more.
  void stop();

  bool isRunning() const { return state_ != State::Idle && state_ != State::Ended; }
  bool isConnected() const { return state_ == State::Connected; }
  // True when the session ended because the source could not be reached.
  bool failedToConnect() const { return failedToConnect_; }
  // True when the session ended because the connection was lost: reset by
  // the peer, a device gone, an error; not when the source closed it.
  bool connectionLost() const { return connectionLost_; }
  const LiveSource& source() const { return source_; }
  const LiveStream& stream() const { return stream_; }
  const CaptureRecording* recording() const { return recording_.get(); }
  // What the status line shows.
  QString statusText() const;
  // The status tells of a fault: the source cannot be reached or was lost,
  // or the recording failed.
  bool statusIsError() const;

 Q_SIGNALS:
  void statusChanged(const QString& text);
  // Only when the link changes (connecting, connected, lost, ended), with
  // the status of that moment: for a log.
  void linkChanged(const QString& text);
  // After every block of bytes taken.
  void bytesTaken();
  // The recording failed; the session goes on.
  void recordingStopped(const QString& reason);
  // The session is over: stop(), or the source went away and no new
  // attempt follows.
  void finished();

 private:
  enum class State : std::uint8_t { Idle, Connecting, Connected, Waiting, Ended };

  void openDevice();
  void onConnected();
  // lost: an error or a reset, not a close by the source.
  void onLinkDown(const QString& reason, bool lost);
  void drain();
  bool takeBlock(qint64 limit);
  void end();
  void tick();
  void updateStatus();
  void announceLink();
  QString problemsText() const;
  // "<leadIn>12 frames, 5 beacons received" once any arrived; empty before.
  QString receivedText(QStringView leadIn) const;
  // "Connection lost at 10:55:12 UTC (<reasons>)", while connecting again.
  QString lossText() const;

  LiveSource source_;
  std::optional<OrbitBeaconFill> orbitFill_;
  LiveStream stream_;
  std::unique_ptr<CaptureRecording> recording_;
  QString recordingPath_;
  std::unique_ptr<QIODevice> device_;
  Clock clock_;
  QLocale locale_;
  bool reconnect_ = false;
  int quietSeconds_ = kQuietSeconds;

  State state_ = State::Idle;
  bool everConnected_ = false;  // the current attempt got through
  bool failedToConnect_ = false;
  bool connectionLost_ = false;
  bool drainQueued_ = false;
  bool stopQueued_ = false;
  std::int64_t framesAtConnect_ = 0;
  TcpEndProbe endProbe_;
  QString reason_;
  // The last lost connection, until a new one is made: its time and reason
  // stay in the status through every attempt, so that it can be read.
  std::optional<qint64> lostAtMs_;
  QString lostReason_;
  int retryDelay_ = 1;
  int retryLeft_ = 0;
  QTimer tick_;
  QElapsedTimer sinceBytes_;
  QByteArray block_;
  QString lastStatus_;
};

}  // namespace kwel
