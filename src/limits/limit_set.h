// SPDX-License-Identifier: GPL-3.0-or-later
// The yellow and red limits of the parameters, and where a decoded value
// stands against them. A missing limit is an infinite one, so that every
// row is checked the same way without a branch for "no limit".
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>

#include "decode/parameter_columns.h"
#include "decode/parameter_table.h"

namespace kwel {

enum class LimitLevel : std::uint8_t { None, Yellow, Red };
enum class LimitSide : std::uint8_t { Low, High };

inline constexpr double kNoLowLimit = -std::numeric_limits<double>::infinity();
inline constexpr double kNoHighLimit = std::numeric_limits<double>::infinity();

// The four limits of one parameter in file order; finite, or infinite for none.
struct ParameterLimits {
  double redLow = kNoLowLimit;
  double yellowLow = kNoLowLimit;
  double yellowHigh = kNoHighLimit;
  double redHigh = kNoHighLimit;

  bool any() const {
    return redLow != kNoLowLimit || yellowLow != kNoLowLimit || yellowHigh != kNoHighLimit ||
           redHigh != kNoHighLimit;
  }
  bool operator==(const ParameterLimits&) const = default;
};

// The four limits in file order by their names in the file's header.
inline constexpr std::array<std::string_view, 4> kLimitNames = {"red_low", "yellow_low",
                                                                "yellow_high", "red_high"};

// Limit k (0 to 3) of the four in file order, as kLimitNames names them.
inline double& limitAt(ParameterLimits& limits, std::size_t k) {
  static constexpr std::array<double ParameterLimits::*, 4> kMembers = {
      &ParameterLimits::redLow, &ParameterLimits::yellowLow, &ParameterLimits::yellowHigh,
      &ParameterLimits::redHigh};
  return limits.*kMembers.at(k);
}
inline const double& limitAt(const ParameterLimits& limits, std::size_t k) {
  return limitAt(const_cast<ParameterLimits&>(limits), k);
}

struct LimitCheck {
  LimitLevel level = LimitLevel::None;
  LimitSide side = LimitSide::Low;
  bool operator==(const LimitCheck&) const = default;
};

// Red below redLow or above redHigh, else yellow below yellowLow or above
// yellowHigh; a value equal to a limit is within it, and a value that is
// not a number is beyond none.
inline LimitCheck checkValue(const ParameterLimits& limits, double value) {
  if (value < limits.redLow) return {LimitLevel::Red, LimitSide::Low};
  if (value > limits.redHigh) return {LimitLevel::Red, LimitSide::High};
  if (value < limits.yellowLow) return {LimitLevel::Yellow, LimitSide::Low};
  if (value > limits.yellowHigh) return {LimitLevel::Yellow, LimitSide::High};
  return {};
}

// The limit a check found crossed (for "red high: 0.91 > 0.90"); infinite
// for LimitLevel::None.
double crossedLimit(const ParameterLimits& limits, LimitCheck check);

// What is wrong with four limits, or nothing: a low limit above its high
// one, red inside yellow, or a limit that is not finite.
std::optional<std::string_view> limitsProblem(const ParameterLimits& limits);

// Call rows hold callsigns, which have no limits.
constexpr bool mayHaveLimits(int row) {
  return row >= 0 && row < kParameterCount &&
         kParameterTable[static_cast<std::size_t>(row)].textField == TextField::None;
}

class LimitSet {
 public:
  const ParameterLimits& of(int row) const { return limits_[static_cast<std::size_t>(row)]; }
  bool has(int row) const { return of(row).any(); }
  // False, and nothing changed, for a call row or limits with a problem.
  bool set(int row, const ParameterLimits& limits);
  void clear(int row) { limits_[static_cast<std::size_t>(row)] = {}; }
  bool empty() const;
  // How many parameters have limits.
  int count() const;

  LimitCheck check(int row, double value) const { return checkValue(of(row), value); }

  bool operator==(const LimitSet&) const = default;

 private:
  std::array<ParameterLimits, kParameterCount> limits_{};
};

}  // namespace kwel
