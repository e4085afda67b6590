// SPDX-License-Identifier: GPL-3.0-or-later
// A load of capture files and its outputs, written only from what was read:
// after Ctrl+C nothing more is written, and a file made from nothing would
// only replace a good one.
#include "cli/run.h"

#include <optional>
#include <variant>

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QLocale>
#include <QStringList>

#include "cli/checked_output.h"
#include "cli/console.h"
#include "cli/limits_check.h"
#include "cli/message_printer.h"
#include "cli/network_hand_off.h"
#include "cli/options.h"
#include "cli/orbit_run.h"
#include "cli/outlets.h"
#include "cli/output_plan.h"
#include "kwel/version.h"
#include "model/csv_export.h"
#include "model/display_formats.h"
#include "model/file_names.h"
#include "model/load_session.h"
#include "model/parameter_panel.h"
#include "model/tlm_export.h"

namespace kwel {
namespace {

int runCaptures(const Options& options, const NetworkParts* network) {
  const std::optional<QString> csvFile = csvOutput(options);
  const bool writeCsv = csvFile.has_value();
  const QString csvPath = csvFile.value_or(QString());

  const std::variant<std::optional<OrbitContext>, int> orbit = readOrbitOptions(options.orbit);
  if (const int* orbitExit = std::get_if<int>(&orbit)) return *orbitExit;
  std::optional<AlarmList> alarms;
  if (options.checkLimits) {
    const std::variant<LimitSet, int> limits = readCheckedLimits(options);
    if (const int* limitsExit = std::get_if<int>(&limits)) return *limitsExit;
    alarms.emplace(std::get<LimitSet>(limits));
  }

  int exitCode = kExitOk;
  LoadSession session;
  session.setOrbit(std::get<std::optional<OrbitContext>>(orbit));
  session.replaceSelection(options.captures);
  MessagePrinter printer(options.messages);
  OutletRecordings recordings;
  if (options.outlets.pcapPath) {
    recordings.pcap.emplace(*options.outlets.pcapPath);
    printer.recordFramesInto(&*recordings.pcap);
  }
  if (alarms) printer.checkBeaconsWith(&*alarms);
  const LoadOutcome& outcome = session.load(printer);
  const RecordStore& store = session.store();
  if (!outcome.unreadable.isEmpty()) exitCode = kExitFailure;
  const bool messagesPrinted = printer.finish();
  if (interrupted()) {
    printError(QStringLiteral("interrupted; nothing was written"));
    return 128 + interruptSignal();
  }
  if (!messagesPrinted) exitCode = kExitFailure;
  // Plain numbers: the tool's messages are read by scripts too.
  for (const QString& problem : session.problemTexts(QLocale::c())) printError(problem);
  if (options.tlmPath && options.record > store.recordCount()) {
    const QString missing = QStringLiteral("beacon %1 is not in this load, which has %2")
                                .arg(options.record)
                                .arg(store.recordCount());
    // An unreadable capture is the cause then, not the arguments.
    if (exitCode == kExitFailure) {
      printError(missing);
      return kExitFailure;
    }
    return usageError(missing);
  }

  // Names, units and texts come from a panel, exactly as the window shows them.
  ParameterPanel panel;
  panel.resetParameterPanel();

  const auto mayWrite = [&](const QString& path, bool besideLastCapture) {
    if (interrupted()) return false;
    if (path == kStandardOutput) return true;
    if (outcome.filesRead == 0 || (besideLastCapture && !outcome.lastFileRead)) {
      printError(QStringLiteral("%1 was not written: %2")
                     .arg(QDir::toNativeSeparators(path),
                          outcome.filesRead == 0
                              ? QStringLiteral("no capture could be read")
                              : QStringLiteral("its capture could not be read")));
      return false;
    }
    // Nor is the default output beside the capture made from a load without beacons.
    if (besideLastCapture && outcome.counts.beacons == 0) {
      printError(QStringLiteral("%1 was not written: no beacons were found")
                     .arg(QDir::toNativeSeparators(path)));
      return false;
    }
    return true;
  };
  bool anyWritten = false;
  const auto write = [&anyWritten](const QString& path, const QByteArray& bytes) {
    const bool written = writeOutput(path, bytes);
    anyWritten = anyWritten || written;
    return written;
  };
  if (writeCsv && mayWrite(csvPath, !options.csvPath)) {
    const QStringList names = panelNames(panel);
    const char separator = decimalSeparator(panel.locale());
    // On standard output the CSV goes in pieces: no need to hold it whole.
    const bool written = csvPath == kStandardOutput
                             ? writeStandardOutputInPieces([&](const PieceWriter& piece) {
                                 return writeCsvPieces(names, store, separator, piece);
                               })
                             : write(csvPath, csvText(names, store, separator));
    anyWritten = anyWritten || written;
    if (!written) exitCode = kExitFailure;
  }
  if (options.tlmPath && mayWrite(*options.tlmPath, false)) {
    panel.showRecord(store, options.record);
    if (!write(*options.tlmPath, tlmText(tlmRows(panel), tlmBeacon(store, options.record))))
      exitCode = kExitFailure;
  }
  if (!writeOutlets(
          options.outlets, store, recordings, outcome.filesRead > 0,
          [&](const QString& path) { return mayWrite(path, false); }, write, network))
    exitCode = kExitFailure;
  if (alarms && !interrupted()) {
    if (outcome.filesRead == 0) {
      printError(QStringLiteral("limits were not checked: no capture could be read"));
    } else {
      const bool written = writeStandardOutput(alarmLines(*alarms));
      anyWritten = anyWritten || written;
      // A failure is not hidden behind the limits' verdict.
      if (!written) exitCode = kExitFailure;
      if (exitCode == kExitOk) exitCode = alarmExitCode(*alarms);
    }
  }
  if (interrupted()) {
    anyWritten = anyWritten || (recordings.pcap && recordings.pcap->written());
    printError(anyWritten ? QStringLiteral("interrupted; nothing more was written")
                          : QStringLiteral("interrupted; nothing was written"));
    return 128 + interruptSignal();
  }
  return exitCode;
}

int run(const QCoreApplication& app, const QStringList& arguments, char** argv,
        const NetworkParts* network) {
  const std::variant<Options, int> parsed = parseArguments(app, arguments);
  if (const int* exitCode = std::get_if<int>(&parsed)) return *exitCode;
  const Options& options = std::get<Options>(parsed);
  if (options.needsNetwork() && network == nullptr) return handOffToNetworkProgram(argv);
  if (const std::optional<QString> clash = outputClash(plannedOutputs(options), readFiles(options)))
    return usageError(*clash);
  if (options.orbit.passes) return runPasses(options);
  if (options.live) return network->runLive(options);
  return runCaptures(options, network);
}

}  // namespace

int runDecoder(int argc, char** argv, const NetworkParts* network) {
  QCoreApplication app(argc, argv);
  // Both programs are kwel-decode to the people and scripts reading them.
  QCoreApplication::setApplicationName(QStringLiteral("kwel-decode"));
  QCoreApplication::setApplicationVersion(QLatin1StringView(kwel::build::kVersion));
  // From argv, not app.arguments(): file names keep bytes that are not UTF-8.
  QStringList arguments;
  for (int i = 0; i < argc; ++i) arguments.append(decodeFileName(QByteArray(argv[i])));
  catchInterrupts();
  return run(app, arguments, argv, network);
}

}  // namespace kwel
