// SPDX-License-Identifier: GPL-3.0-or-later
// The limits check of kwel-decode, from files and live.
#include "cli/limits_check.h"

#include <QDir>
#include <QFileInfo>

#include "cli/console.h"
#include "decode/value_text.h"
#include "limits/limit_file.h"
#include "model/configuration.h"
#include "model/file_names.h"
#include "model/limit_watch.h"

namespace kwel {

std::variant<LimitSet, int> readCheckedLimits(const Options& options) {
  const QString path = options.limitsPath.value_or(defaultLimitsPath());
  const QString shown = QDir::toNativeSeparators(path);
  if (!options.limitsPath && !QFileInfo::exists(path)) {
    printError(QStringLiteral("no limits to check with: %1 does not exist, and no --limits PATH "
                              "names another file")
                   .arg(shown));
    return kExitFailure;
  }
  const LimitReading reading = readLimitFile(toFilesystemPath(path));
  if (!reading.ok()) {
    printError(QStringLiteral("%1: %2").arg(shown, QString::fromStdString(reading.error)));
    return kExitFailure;
  }
  for (const QString& text : badLimitLineTexts(shown, reading)) printError(text);
  // A file whose every line was wrong would otherwise pass every beacon.
  if (reading.limits.empty()) {
    printError(QStringLiteral("%1 holds no limits to check with").arg(shown));
    return kExitFailure;
  }
  return reading.limits;
}

QByteArray alarmLine(const AlarmRow& alarm) {
  const ParameterDef& def = kParameterTable[static_cast<std::size_t>(alarm.row)];
  QByteArray line(def.name.data(), static_cast<qsizetype>(def.name.size()));
  line += alarm.level == LimitLevel::Red ? "\tred" : "\tyellow";
  line += alarm.side == LimitSide::Low ? "\tlow\t" : "\thigh\t";
  line += QByteArray::number(alarm.count) + '\t' + QByteArray::number(alarm.firstBeacon) + '\t' +
          QByteArray::number(alarm.lastBeacon) + '\t';
  char worst[kShortestLength];
  line.append(worst, putRowValue(worst, def, alarm.worst) - worst);
  line += '\n';
  return line;
}

QByteArray alarmLines(const AlarmList& alarms) {
  QByteArray lines;
  alarms.forEachAlarm([&lines](const AlarmRow& alarm) { lines += alarmLine(alarm); });
  return lines;
}

int alarmExitCode(const AlarmList& alarms) {
  switch (alarms.worstLevel()) {
    case LimitLevel::Red: return kExitRed;
    case LimitLevel::Yellow: return kExitYellow;
    case LimitLevel::None: break;
  }
  return kExitOk;
}

}  // namespace kwel
