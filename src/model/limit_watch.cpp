// SPDX-License-Identifier: GPL-3.0-or-later
// The window's limits: the marks of one beacon and the alarms of all.
#include "model/limit_watch.h"

#include "limits/limit_file.h"

namespace kwel {

QString levelName(LimitLevel level) {
  return level == LimitLevel::Red ? QStringLiteral("red") : QStringLiteral("yellow");
}

QString sideName(LimitSide side) {
  return side == LimitSide::Low ? QStringLiteral("low") : QStringLiteral("high");
}

QString limitValueText(int row, double value) {
  return QString::fromStdString(limitCellText(row, value));
}

QString limitTip(int row, const ParameterLimits& limits, double value, LimitCheck check) {
  if (check.level == LimitLevel::None) return {};
  return QStringLiteral("%1 %2: %3 %4 %5")
      .arg(levelName(check.level), sideName(check.side), limitValueText(row, value),
           check.side == LimitSide::Low ? QStringLiteral("<") : QStringLiteral(">"),
           limitValueText(row, crossedLimit(limits, check)));
}

QStringList badLimitLineTexts(const QString& shownPath, const LimitReading& reading) {
  QStringList texts;
  for (const BadLimitLine& bad : reading.badLines)
    texts << QStringLiteral("%1:%2: %3 (line left out)")
                 .arg(shownPath)
                 .arg(bad.line)
                 .arg(QString::fromStdString(bad.reason));
  if (reading.leftOut > 0)
    texts << QStringLiteral("%1: %2 of its lines left out").arg(shownPath).arg(reading.leftOut);
  return texts;
}

namespace {

double limitCrossed(const LimitSet& limits, const AlarmRow& alarm) {
  return crossedLimit(limits.of(alarm.row), LimitCheck{alarm.level, alarm.side});
}

}  // namespace

void LimitWatch::setLimits(const LimitSet& limits, const RecordStore& store) {
  for (std::optional<Acknowledgement>& acknowledged : acknowledged_)
    if (acknowledged && limitCrossed(limits, acknowledged->alarm) != acknowledged->limit)
      acknowledged.reset();
  alarms_.setLimits(limits);
  counted_ = 0;
  catchUp(store);
}

void LimitWatch::forgetBeacons() {
  alarms_.clear();
  acknowledged_ = {};
  counted_ = 0;
}

bool LimitWatch::catchUp(const RecordStore& store) {
  // A store emptied under the watch starts the count again.
  if (store.recordCount() < counted_) forgetBeacons();
  if (!active()) {
    counted_ = store.recordCount();
    return false;
  }
  const std::int64_t before = alarms_.countSum();
  for (; counted_ < store.recordCount(); ++counted_)
    alarms_.addBeacon(counted_ + 1, checkedValues(*store.recordAt(counted_ + 1)));
  return alarms_.countSum() != before;
}

void LimitWatch::marksOf(const TelemetryRecord* record, ValueMarks& marks) const {
  for (ValueMark& mark : marks) mark = {};
  if (!record || !active()) return;
  const std::array<double, kParameterCount> values = checkedValues(*record);
  for (int row = 0; row < kParameterCount; ++row) {
    if (!limits().has(row)) continue;
    const double value = values[static_cast<std::size_t>(row)];
    ValueMark& mark = marks[static_cast<std::size_t>(row)];
    mark.check = limits().check(row, value);
    mark.tip = limitTip(row, limits().of(row), value, mark.check);
  }
}

void LimitWatch::acknowledge(int slot) {
  const AlarmRow& alarm = alarms_.slot(slot);
  if (alarm.count > 0)
    acknowledged_[static_cast<std::size_t>(slot)] = {alarm, limitCrossed(limits(), alarm)};
}

bool LimitWatch::isAcknowledged(int slot) const {
  const std::optional<Acknowledgement>& acknowledged =
      acknowledged_[static_cast<std::size_t>(slot)];
  const AlarmRow& now = alarms_.slot(slot);
  if (!acknowledged || now.count == 0) return false;
  const AlarmRow& then = acknowledged->alarm;
  const bool worseValue =
      now.side == LimitSide::Low ? now.worst < then.worst : now.worst > then.worst;
  return now.count <= then.count && now.lastBeacon <= then.lastBeacon && !worseValue;
}

}  // namespace kwel
