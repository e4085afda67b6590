// SPDX-License-Identifier: GPL-3.0-or-later
// The limits on the chart, apart from drawing them: the lines of a series'
// limits, and which of its points lie beyond a red limit, judged as the
// value boxes judge a beacon.
#pragma once

#include <vector>

#include "decode/record_store.h"
#include "limits/limit_set.h"
#include "model/chart_values.h"

namespace kwel {

struct LimitLine {
  double value = 0;
  LimitLevel level = LimitLevel::Yellow;
  LimitSide side = LimitSide::Low;
  bool operator==(const LimitLine&) const = default;
};

// The finite limits in file order: red low, yellow low, yellow high, red
// high.
std::vector<LimitLine> limitLines(const ParameterLimits& limits);

// Whether each beacon's value of the row is beyond a red limit (index 0 is
// beacon 1); empty when the row has no red limit or does not exist.
std::vector<bool> beaconsBeyondRed(const RecordStore& store, int row, const LimitSet& limits);

// Points of a placed series, in key order, with their beacons.
struct RedPoints {
  std::vector<double> keys;
  std::vector<double> values;
  std::vector<int> beacons;
  bool empty() const { return keys.empty(); }
};

// The points of a placed series whose beacons are beyond red; those it
// cannot draw left out.
RedPoints redPoints(const PlacedSeries& placed, const ChartSeries& series,
                    const std::vector<bool>& beyondRed);

// Drawn points of bars or a scatter (in key order, no gaps) less the red
// ones: what is drawn in the series' own colour.
void leaveOutRed(std::vector<double>& keys, std::vector<double>& values, const RedPoints& red);

}  // namespace kwel
