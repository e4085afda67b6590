// SPDX-License-Identifier: GPL-3.0-or-later
// Limits of the parameters and the names they are found by.
#include "limits/limit_set.h"

#include <algorithm>
#include <cmath>

#include "decode/parameter_columns.h"

namespace kwel {

double crossedLimit(const ParameterLimits& limits, LimitCheck check) {
  switch (check.level) {
    case LimitLevel::Red: return check.side == LimitSide::Low ? limits.redLow : limits.redHigh;
    case LimitLevel::Yellow:
      return check.side == LimitSide::Low ? limits.yellowLow : limits.yellowHigh;
    case LimitLevel::None: break;
  }
  return kNoHighLimit;
}

std::optional<std::string_view> limitsProblem(const ParameterLimits& limits) {
  for (const double low : {limits.redLow, limits.yellowLow})
    if (std::isnan(low) || low == kNoHighLimit) return "a low limit is not a finite number";
  for (const double high : {limits.yellowHigh, limits.redHigh})
    if (std::isnan(high) || high == kNoLowLimit) return "a high limit is not a finite number";
  // A missing limit is infinite: only two given limits are compared.
  if (limits.yellowLow != kNoLowLimit && limits.redLow > limits.yellowLow)
    return "red_low is above yellow_low";
  if (limits.yellowHigh != kNoHighLimit && limits.yellowHigh > limits.redHigh)
    return "yellow_high is above red_high";
  // A value could be too low and too high at once.
  if (std::max(limits.redLow, limits.yellowLow) > std::min(limits.yellowHigh, limits.redHigh))
    return "a low limit is above a high limit";
  return std::nullopt;
}

bool LimitSet::set(int row, const ParameterLimits& limits) {
  if (!mayHaveLimits(row) || limitsProblem(limits)) return false;
  limits_[static_cast<std::size_t>(row)] = limits;
  return true;
}

bool LimitSet::empty() const {
  return count() == 0;
}

int LimitSet::count() const {
  return static_cast<int>(std::ranges::count_if(limits_, &ParameterLimits::any));
}

}  // namespace kwel
