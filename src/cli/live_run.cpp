// SPDX-License-Identifier: GPL-3.0-or-later
// The live session with its outputs: the CSV lines, the messages, the
// recording, the InfluxDB points and the limits check, each failing on its own.
#include "cli/live_run.h"

#include <cerrno>
#include <cstdio>
#include <optional>
#include <variant>

#include <QCoreApplication>
#include <QDir>
#include <QLocale>
#include <QTimer>

#include "cli/checked_output.h"
#include "cli/console.h"
#include "cli/influx_outlet.h"
#include "cli/limits_check.h"
#include "cli/live_printer.h"
#include "cli/orbit_run.h"
#include "cli/output_plan.h"
#include "model/csv_export.h"
#include "model/display_formats.h"
#include "model/file_names.h"
#include "model/parameter_panel.h"
#include "sources/capture_recording.h"
#include "sources/live_session.h"

namespace kwel {
namespace {

// After the Ctrl+C that ends a live session, the last points still have this
// long to reach InfluxDB.
constexpr int kLiveGraceMs = 500;

}  // namespace

int runLive(const Options& options) {
  const std::variant<std::optional<OrbitContext>, int> orbit = readOrbitOptions(options.orbit);
  if (const int* orbitExit = std::get_if<int>(&orbit)) return *orbitExit;
  std::optional<LiveLimitCheck> limits;
  if (options.checkLimits) {
    const std::variant<LimitSet, int> read = readCheckedLimits(options);
    if (const int* limitsExit = std::get_if<int>(&read)) return *limitsExit;
    limits.emplace(std::get<LimitSet>(read));
  }
  const QString csvPath = csvOutput(options).value_or(QString());
  if (!csvPath.isEmpty() && csvPath != kStandardOutput && isNonEmptyFile(csvPath))
    return usageError(QStringLiteral("%1 already holds data; a live CSV is written as beacons "
                                     "arrive and would replace it")
                          .arg(QDir::toNativeSeparators(csvPath)));
  if (options.savePath) {
    const CaptureRecording probe(*options.savePath);
    if (!probe.opened()) {
      printError(QStringLiteral("%1 could not be opened for recording: %2")
                     .arg(QDir::toNativeSeparators(*options.savePath), probe.error()));
      return kExitFailure;
    }
  }

  std::FILE* csvFile = nullptr;
  if (csvPath == kStandardOutput) {
    csvFile = stdout;
  } else if (!csvPath.isEmpty()) {
    csvFile = std::fopen(encodeFileName(csvPath).constData(), "wb");
    if (csvFile == nullptr) {
      printError(writeFailureText(QDir::toNativeSeparators(csvPath), errno));
      return kExitFailure;
    }
  }
  const QString standardOutput = QStringLiteral("standard output");
  LiveOutput csv(csvFile,
                 csvPath == kStandardOutput ? standardOutput : QDir::toNativeSeparators(csvPath));
  LiveOutput messages(stdout, standardOutput);

  ParameterPanel panel;
  panel.resetParameterPanel();
  RecordStore store;
  LivePrinter printer(store, csvFile != nullptr ? &csv : nullptr,
                      options.messages ? &messages : nullptr, decimalSeparator(panel.locale()));
  csv.write(csvHeader(panelNames(panel)));
  std::optional<InfluxSender> influx;
  if (options.outlets.influxUrl) {
    influx.emplace(*options.outlets.influxUrl);
    printer.sendPointsTo(&*influx);
  }
  if (limits) printer.checkLimitsWith(&*limits);

  LiveSession session(*options.live, store, printer);
  session.setLocale(QLocale::c());  // plain numbers: scripts read these lines too
  session.setReconnect(options.reconnect);
  session.setOrbit(std::get<std::optional<OrbitContext>>(orbit));
  if (options.savePath) session.setRecordingPath(*options.savePath);
  bool recordingFailed = false;
  QObject::connect(&session, &LiveSession::linkChanged, &session,
                   [](const QString& text) { printNote(text); });
  QObject::connect(&session, &LiveSession::recordingStopped, &session, [&](const QString& reason) {
    recordingFailed = true;
    printError(QStringLiteral("recording stopped: %1 could not be written: %2")
                   .arg(QDir::toNativeSeparators(*options.savePath), reason));
  });
  QObject::connect(&session, &LiveSession::finished, &session, &QCoreApplication::quit);
  // Ctrl+C: what has arrived is decoded, the recording is complete.
  QTimer interruptWatch;
  QObject::connect(&interruptWatch, &QTimer::timeout, &session, [&session] {
    if (interrupted()) session.stop();
  });
  interruptWatch.start(50);
  QTimer::singleShot(0, &session, &LiveSession::start);
  QCoreApplication::exec();
  if (const OrbitBeaconFill* fill = session.orbitFill())
    for (const QString& problem : orbitBeaconProblems(fill->summary(), QLocale::c()))
      printError(problem);
  bool influxFailed = false;
  if (influx)
    influxFailed = !reportInflux(*options.outlets.influxUrl, finishInflux(*influx, kLiveGraceMs),
                                 printer.beaconsWritten());

  // The last lines may reach the disk only at the close: a failure there is a
  // failed CSV too.
  bool closeFailed = false;
  if (csvFile != nullptr && csvFile != stdout && std::fclose(csvFile) != 0 && !csv.failed()) {
    closeFailed = true;
    printError(writeFailureText(QDir::toNativeSeparators(csvPath), errno));
  }
  if (session.failedToConnect() || session.connectionLost() || csv.failed() || closeFailed ||
      messages.failed() || recordingFailed || influxFailed || (limits && limits->failed()))
    return kExitFailure;
  return limits ? alarmExitCode(limits->alarms()) : kExitOk;
}

}  // namespace kwel
