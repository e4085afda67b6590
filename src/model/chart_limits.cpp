// SPDX-License-Identifier: GPL-3.0-or-later
// The chart's limit lines and its points beyond red.
#include "model/chart_limits.h"

#include <cmath>

#include "limits/alarm_list.h"

namespace kwel {

std::vector<LimitLine> limitLines(const ParameterLimits& limits) {
  const LimitLine all[] = {{limits.redLow, LimitLevel::Red, LimitSide::Low},
                           {limits.yellowLow, LimitLevel::Yellow, LimitSide::Low},
                           {limits.yellowHigh, LimitLevel::Yellow, LimitSide::High},
                           {limits.redHigh, LimitLevel::Red, LimitSide::High}};
  std::vector<LimitLine> lines;
  for (const LimitLine& line : all)
    if (std::isfinite(line.value)) lines.push_back(line);
  return lines;
}

std::vector<bool> beaconsBeyondRed(const RecordStore& store, int row, const LimitSet& limits) {
  if (!mayHaveLimits(row)) return {};
  const ParameterLimits& of = limits.of(row);
  if (of.redLow == kNoLowLimit && of.redHigh == kNoHighLimit) return {};
  std::vector<bool> beyond(static_cast<std::size_t>(store.recordCount()));
  for (int beacon = 1; beacon <= store.recordCount(); ++beacon)
    beyond[static_cast<std::size_t>(beacon - 1)] =
        limits.check(row, checkedValue(*store.recordAt(beacon), row)).level == LimitLevel::Red;
  return beyond;
}

RedPoints redPoints(const PlacedSeries& placed, const ChartSeries& series,
                    const std::vector<bool>& beyondRed) {
  RedPoints red;
  for (std::size_t i = 0; i < placed.keys.size(); ++i) {
    const auto index = static_cast<std::size_t>(placed.beacons[i] - 1);
    if (index >= beyondRed.size() || !beyondRed[index] || index >= series.values.size()) continue;
    const double value = series.values[index];
    if (!charted(value)) continue;
    red.keys.push_back(placed.keys[i]);
    red.values.push_back(value);
    red.beacons.push_back(placed.beacons[i]);
  }
  return red;
}

void leaveOutRed(std::vector<double>& keys, std::vector<double>& values, const RedPoints& red) {
  std::size_t kept = 0;
  std::size_t next = 0;
  for (std::size_t i = 0; i < keys.size() && i < values.size(); ++i) {
    // Both in key order: a drawn point is red when it is the next red one.
    if (next < red.keys.size() && keys[i] == red.keys[next] && values[i] == red.values[next]) {
      ++next;
      continue;
    }
    keys[kept] = keys[i];
    values[kept] = values[i];
    ++kept;
  }
  keys.resize(kept);
  values.resize(kept);
}

}  // namespace kwel
