// SPDX-License-Identifier: GPL-3.0-or-later
// What the window remembers across runs, kept in the settings the program
// gives it: the Open folder, the recent loads, the chart's request (its
// parameters, x axis, bars or line), the chart window's place and whether it
// was open, the orbit's elements and station, the passes' span and minimum
// elevation, the limits file and the live silence's warning time. Without
// settings they last as long as the window.
#pragma once

#include <functional>
#include <memory>

#include <QByteArray>
#include <QList>
#include <QSettings>
#include <QString>
#include <QStringList>

#include "decode/parameter_table.h"
#include "model/chart_request.h"
#include "model/live_silence.h"
#include "model/orbit_choice.h"

namespace kwel {

inline constexpr double kDefaultPassDays = 3;
inline constexpr double kLongestPassDays = 30;

class RememberedChoices {
 public:
  // Reads what the settings hold; a charted row counts only where
  // chartable says it can have been chosen.
  void use(std::unique_ptr<QSettings> settings, const std::function<bool(int row)>& chartable);
  QSettings* settings() const { return settings_.get(); }

  const QString& openFolder() const { return openFolder_; }
  // The most recent load first, at most kRecentLoadCount.
  const QList<QStringList>& recentLoads() const { return recentLoads_; }
  // Bars (or a line), as last chosen.
  bool bars() const { return chart_.style == ChartStyle::Bars; }
  // What a load charts at its end: the user's last choice; without
  // settings the default row on the last axis.
  ChartRequest chartAfterLoad() const;

  // The chart window's place and size as QWidget::saveGeometry() gives
  // them (empty: none kept), and whether it was open when last left.
  const QByteArray& chartWindowGeometry() const { return chartWindowGeometry_; }
  bool chartWindowOpen() const { return chartWindowOpen_; }

  // The elements and the station last applied; no element path: none.
  const OrbitChoice& orbitChoice() const { return orbitChoice_; }
  // The days of passes listed from now, and the lowest AOS elevation.
  double passDays() const { return passDays_; }
  double minElevationDeg() const { return minElevationDeg_; }
  // The limits file last chosen in the window; empty: the default file.
  const QString& limitsPath() const { return limitsPath_; }
  // A live session warns after this long without a beacon.
  double silentMinutes() const { return silentMinutes_; }

  void rememberChart(const ChartRequest& request);
  void rememberChartWindow(bool open, const QByteArray& geometry);
  void rememberOrbitChoice(const OrbitChoice& choice);
  void rememberMinElevation(double degrees);
  void rememberLimitsPath(const QString& path);
  void rememberLoad(const QStringList& paths);
  // Takes the loads whose files are gone off the list: the first missing
  // file of each, in the list's order.
  QStringList dropGoneLoads();
  // The load at index, its files gone.
  void dropLoad(qsizetype index);

 private:
  void storeRecentLoads();

  std::unique_ptr<QSettings> settings_;
  QString openFolder_;
  QList<QStringList> recentLoads_;
  ChartRequest chart_;
  QByteArray chartWindowGeometry_;
  bool chartWindowOpen_ = false;
  OrbitChoice orbitChoice_;
  double passDays_ = kDefaultPassDays;
  double minElevationDeg_ = 0;
  QString limitsPath_;
  double silentMinutes_ = kDefaultSilentMinutes;
};

}  // namespace kwel
