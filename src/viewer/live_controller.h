// SPDX-License-Identifier: GPL-3.0-or-later
// A live session in the main window: asks for the source, runs the session
// into the window's store, says whether the view follows the newest beacon,
// and paces the chart to a few redraws a second. What is shown is the
// window's.
#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QElapsedTimer>
#include <QLocale>
#include <QObject>
#include <QString>

#include "decode/decode_listener.h"
#include "decode/record_store.h"
#include "orbit/orbit_context.h"
#include "viewer/status_line.h"

class QSettings;
class QTimer;
class QWidget;

namespace kwel {

class LiveSession;
struct LiveChoice;

class LiveController : public QObject {
  Q_OBJECT

 public:
  // Asks for a live source and a recording, starting from the last choice:
  // the choice, or nothing when the dialog was cancelled.
  using ConnectDialogRunner =
      std::function<std::optional<LiveChoice>(QWidget* parent, const LiveChoice& last)>;
  // The live chart is redrawn at most this often.
  static constexpr int kChartRedrawMs = 200;

  // The session decodes into store and tells texts its stamps, messages and
  // links; shownBeacon is the beacon the window shows.
  LiveController(RecordStore& store, DecodeListener& texts, const QLocale& locale,
                 std::function<int()> shownBeacon, QObject* parent = nullptr);
  ~LiveController() override;

  void setConnectDialog(ConnectDialogRunner dialog) { connectDialog_ = std::move(dialog); }
  // The dialog, starting from the choice kept in settings (without them, a
  // fresh one with its recording beside lastCapture); the choice made is
  // kept there.
  std::optional<LiveChoice> askForChoice(QWidget* parent, QSettings* settings,
                                         const QString& lastCapture) const;

  // The orbit of the sessions from now on, and of the beacons a running one
  // brings from now on.
  void setOrbit(const std::optional<OrbitContext>& orbit);
  // When frames arrive, for the sessions from now on; none: the system's.
  void setClock(std::function<qint64()> clock) { clock_ = std::move(clock); }
  // Ends a running session first.
  void start(const LiveChoice& choice);
  void stop();
  // The window goes: the session ends without telling it.
  void shutDown();
  bool isLive() const;
  // The current or last session; nullptr before the first.
  const LiveSession* session() const { return session_.get(); }

 Q_SIGNALS:
  void statusChanged(const QString& text, StatusKind kind);
  // After every block of bytes taken, before beaconsArrived.
  void textsArrived();
  // The store holds count beacons now; follow: the view moves on to the
  // newest (it was there, or before the first).
  void beaconsArrived(int count, bool follow);
  void chartDue();
  void runningChanged(bool running);

 private:
  void takeBlock();
  void ended();
  void redrawChart();

  RecordStore& store_;
  DecodeListener& texts_;
  QLocale locale_;
  std::function<int()> shownBeacon_;
  ConnectDialogRunner connectDialog_;
  std::unique_ptr<LiveSession> session_;
  std::optional<OrbitContext> orbit_;
  std::function<qint64()> clock_;
  int shownCount_ = 0;
  QTimer* chartRedraw_ = nullptr;
  QElapsedTimer sinceChartRedraw_;
};

}  // namespace kwel
